// Shared definitions of the interface kit: key codes and modifiers, the user interface colors
// and their tints, orientations, borders, layout spacing codes, and the desktop's click speed.
//
// ui_color() and tint_color() are plain functions of their arguments and may be called from any
// thread. modifiers() and get_click_speed() ask the display (opened on first use); without a
// display they answer 0 and the desktop default.
#ifndef _INTERFACE_DEFS_H
#define _INTERFACE_DEFS_H

#include <GraphicsDefs.h>
#include <SupportDefs.h>

// Bytes that KeyDown() receives for keys that have no printable character.
enum
{
    B_BACKSPACE = 0x08,
    B_RETURN = 0x0a,
    B_ENTER = 0x0a,
    B_SPACE = 0x20,
    B_TAB = 0x09,
    B_ESCAPE = 0x1b,
    B_SUBSTITUTE = 0x1a,

    B_LEFT_ARROW = 0x1c,
    B_RIGHT_ARROW = 0x1d,
    B_UP_ARROW = 0x1e,
    B_DOWN_ARROW = 0x1f,

    B_INSERT = 0x05,
    B_DELETE = 0x7f,
    B_HOME = 0x01,
    B_END = 0x04,
    B_PAGE_UP = 0x0b,
    B_PAGE_DOWN = 0x0c,

    B_FUNCTION_KEY = 0x10,
};

// Modifier bits of the "modifiers" field of input messages and of modifiers(). The Control key
// sets both B_CONTROL_KEY and B_COMMAND_KEY, because Control is the shortcut key on Linux
// desktops; Alt is B_OPTION_KEY and the logo key B_MENU_KEY.
enum
{
    B_SHIFT_KEY = 0x00000001,
    B_COMMAND_KEY = 0x00000002,
    B_CONTROL_KEY = 0x00000004,
    B_CAPS_LOCK = 0x00000008,
    B_SCROLL_LOCK = 0x00000010,
    B_NUM_LOCK = 0x00000020,
    B_OPTION_KEY = 0x00000040,
    B_MENU_KEY = 0x00000080,
    B_LEFT_SHIFT_KEY = 0x00000100,
    B_RIGHT_SHIFT_KEY = 0x00000200,
    B_LEFT_COMMAND_KEY = 0x00000400,
    B_RIGHT_COMMAND_KEY = 0x00000800,
    B_LEFT_CONTROL_KEY = 0x00001000,
    B_RIGHT_CONTROL_KEY = 0x00002000,
    B_LEFT_OPTION_KEY = 0x00004000,
    B_RIGHT_OPTION_KEY = 0x00008000,
};

// Mouse buttons, as bits of the "buttons" field: left, right and middle.
enum
{
    B_PRIMARY_MOUSE_BUTTON = 0x01,
    B_SECONDARY_MOUSE_BUTTON = 0x02,
    B_TERTIARY_MOUSE_BUTTON = 0x04,
};

enum orientation
{
    B_HORIZONTAL = 0,
    B_VERTICAL = 1,
};

enum border_style
{
    B_PLAIN_BORDER = 0,
    B_FANCY_BORDER = 1,
    B_NO_BORDER = 2,
};

// Spacing and inset codes that layouts turn into pixels of the current look.
enum
{
    B_USE_DEFAULT_SPACING = -1002,
    B_USE_ITEM_SPACING = -1003,
    B_USE_ITEM_INSETS = -1003,
    B_USE_HALF_ITEM_SPACING = -1004,
    B_USE_HALF_ITEM_INSETS = -1004,
    B_USE_WINDOW_SPACING = -1005,
    B_USE_WINDOW_INSETS = -1005,
    B_USE_SMALL_SPACING = -1006,
    B_USE_SMALL_INSETS = -1006,
    B_USE_BIG_SPACING = -1007,
    B_USE_BIG_INSETS = -1007,
};

// Colors of the user interface, one light theme.
enum color_which
{
    B_NO_COLOR = 0,
    B_PANEL_BACKGROUND_COLOR = 1,
    B_MENU_BACKGROUND_COLOR = 2,
    B_WINDOW_TAB_COLOR = 3,
    B_KEYBOARD_NAVIGATION_COLOR = 4,
    B_DESKTOP_COLOR = 5,
    B_MENU_SELECTED_BACKGROUND_COLOR = 6,
    B_MENU_ITEM_TEXT_COLOR = 7,
    B_MENU_SELECTED_ITEM_TEXT_COLOR = 8,
    B_MENU_SELECTED_BORDER_COLOR = 9,
    B_PANEL_TEXT_COLOR = 10,
    B_DOCUMENT_BACKGROUND_COLOR = 11,
    B_DOCUMENT_TEXT_COLOR = 12,
    B_CONTROL_BACKGROUND_COLOR = 13,
    B_CONTROL_TEXT_COLOR = 14,
    B_CONTROL_BORDER_COLOR = 15,
    B_CONTROL_HIGHLIGHT_COLOR = 16,
    B_NAVIGATION_PULSE_COLOR = 17,
    B_SHINE_COLOR = 18,
    B_SHADOW_COLOR = 19,
    B_TOOL_TIP_BACKGROUND_COLOR = 20,
    B_TOOL_TIP_TEXT_COLOR = 21,
    B_WINDOW_TEXT_COLOR = 22,
    B_WINDOW_INACTIVE_TAB_COLOR = 23,
    B_WINDOW_INACTIVE_TEXT_COLOR = 24,
    B_WINDOW_BORDER_COLOR = 25,
    B_WINDOW_INACTIVE_BORDER_COLOR = 26,
    B_CONTROL_MARK_COLOR = 27,
    B_LIST_BACKGROUND_COLOR = 28,
    B_LIST_SELECTED_BACKGROUND_COLOR = 29,
    B_LIST_ITEM_TEXT_COLOR = 30,
    B_LIST_SELECTED_ITEM_TEXT_COLOR = 31,
    B_SCROLL_BAR_THUMB_COLOR = 32,
    B_LINK_TEXT_COLOR = 33,
    B_LINK_HOVER_COLOR = 34,
    B_LINK_VISITED_COLOR = 35,
    B_LINK_ACTIVE_COLOR = 36,
    B_STATUS_BAR_COLOR = 37,
    B_SUCCESS_COLOR = 100,
    B_FAILURE_COLOR = 101,
};

// The color of the current theme for a code; opaque black for an unknown code.
VELMOOR_EXPORT rgb_color ui_color(color_which which);

// Tints: below 1 lightens toward white (0 gives white), above 1 darkens toward black (2 gives
// black). Each channel c becomes c * (2 - tint) when darkening and 255 - (255 - c) * tint when
// lightening, rounded to the nearest integer; alpha is kept.
constexpr float B_LIGHTEN_MAX_TINT = 0.0f;
constexpr float B_LIGHTEN_2_TINT = 0.385f;
constexpr float B_LIGHTEN_1_TINT = 0.590f;
constexpr float B_NO_TINT = 1.0f;
constexpr float B_DARKEN_1_TINT = 1.147f;
constexpr float B_DARKEN_2_TINT = 1.295f;
constexpr float B_DARKEN_3_TINT = 1.407f;
constexpr float B_DARKEN_4_TINT = 1.555f;
constexpr float B_DARKEN_MAX_TINT = 2.0f;
constexpr float B_DISABLED_LABEL_TINT = B_DARKEN_3_TINT;
constexpr float B_HIGHLIGHT_BACKGROUND_TINT = B_DARKEN_2_TINT;
constexpr float B_DISABLED_MARK_TINT = B_LIGHTEN_2_TINT;

VELMOOR_EXPORT rgb_color tint_color(rgb_color color, float tint);

// The desktop's double-click interval in microseconds: its XSETTINGS Net/DoubleClickTime,
// followed when it changes, else 400,000. Always B_OK.
VELMOOR_EXPORT status_t get_click_speed(bigtime_t* interval);

// The modifier keys held now (B_SHIFT_KEY, ...).
VELMOOR_EXPORT uint32 modifiers();

// Moves the pointer by whole screen pixels from where it is, as the mouse would (the windows
// under it get the motion), staying on the screen. B_ERROR without a display.
VELMOOR_EXPORT status_t move_mouse_by(int32 dx, int32 dy);

namespace velmoor {
// For a program's main, before its application starts: connects to the display, or writes
// "PROGRAM: cannot open display ..." to standard error and returns false, and the program
// should end with a non-zero status before it has announced itself to anyone. (Without a
// display, windows draw into memory only: right for tests, useless for a program.)
VELMOOR_EXPORT bool OpenDisplay(const char* program);
} // namespace velmoor

// "…" in UTF-8, for truncated labels.
#define B_UTF8_ELLIPSIS "\xE2\x80\xA6"

#endif // _INTERFACE_DEFS_H
