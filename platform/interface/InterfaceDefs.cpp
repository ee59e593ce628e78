/*
 * Answers a program's questions about the desktop: theme colors, tints, click speed, modifier keys
 * and pointer moves. Colors come from a constant table and plain arithmetic, while the input calls
 * go to Backend::Default() and have an answer ready for when it is null. OpenDisplay() prepares
 * threads and fonts around the first use of that backend and reports whether there is one.
 */
#include <InterfaceDefs.h>

#include "app/StartupThreads.h"
#include "interface/Backend.h"
#include "interface/drawing/FontEngine.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// In microseconds, so 0.4 seconds; used when there is no backend to ask.
constexpr bigtime_t kDefaultClickSpeed = 400000;

struct ThemeColor
{
    color_which which;
    rgb_color color;
};

// One light theme: a grey panel, white fields, a calm blue for selection and focus.
constexpr ThemeColor kTheme[] = {
    {B_PANEL_BACKGROUND_COLOR, {216, 216, 216, 255}},
    {B_MENU_BACKGROUND_COLOR, {232, 232, 232, 255}},
    {B_WINDOW_TAB_COLOR, {222, 222, 222, 255}},
    {B_KEYBOARD_NAVIGATION_COLOR, {53, 132, 228, 255}},
    {B_DESKTOP_COLOR, {51, 102, 152, 255}},
    {B_MENU_SELECTED_BACKGROUND_COLOR, {53, 132, 228, 255}},
    {B_MENU_ITEM_TEXT_COLOR, {20, 20, 20, 255}},
    {B_MENU_SELECTED_ITEM_TEXT_COLOR, {255, 255, 255, 255}},
    {B_MENU_SELECTED_BORDER_COLOR, {30, 100, 190, 255}},
    {B_PANEL_TEXT_COLOR, {20, 20, 20, 255}},
    {B_DOCUMENT_BACKGROUND_COLOR, {255, 255, 255, 255}},
    {B_DOCUMENT_TEXT_COLOR, {20, 20, 20, 255}},
    {B_CONTROL_BACKGROUND_COLOR, {245, 245, 245, 255}},
    {B_CONTROL_TEXT_COLOR, {20, 20, 20, 255}},
    {B_CONTROL_BORDER_COLOR, {150, 150, 150, 255}},
    {B_CONTROL_HIGHLIGHT_COLOR, {53, 132, 228, 255}},
    {B_NAVIGATION_PULSE_COLOR, {30, 100, 190, 255}},
    {B_SHINE_COLOR, {255, 255, 255, 255}},
    {B_SHADOW_COLOR, {0, 0, 0, 255}},
    {B_TOOL_TIP_BACKGROUND_COLOR, {255, 255, 225, 255}},
    {B_TOOL_TIP_TEXT_COLOR, {20, 20, 20, 255}},
    {B_WINDOW_TEXT_COLOR, {20, 20, 20, 255}},
    {B_WINDOW_INACTIVE_TAB_COLOR, {232, 232, 232, 255}},
    {B_WINDOW_INACTIVE_TEXT_COLOR, {110, 110, 110, 255}},
    {B_WINDOW_BORDER_COLOR, {150, 150, 150, 255}},
    {B_WINDOW_INACTIVE_BORDER_COLOR, {190, 190, 190, 255}},
    {B_CONTROL_MARK_COLOR, {53, 132, 228, 255}},
    {B_LIST_BACKGROUND_COLOR, {255, 255, 255, 255}},
    {B_LIST_SELECTED_BACKGROUND_COLOR, {53, 132, 228, 255}},
    {B_LIST_ITEM_TEXT_COLOR, {20, 20, 20, 255}},
    {B_LIST_SELECTED_ITEM_TEXT_COLOR, {255, 255, 255, 255}},
    {B_SCROLL_BAR_THUMB_COLOR, {200, 200, 200, 255}},
    {B_LINK_TEXT_COLOR, {26, 95, 180, 255}},
    {B_LINK_HOVER_COLOR, {53, 132, 228, 255}},
    {B_LINK_VISITED_COLOR, {129, 61, 156, 255}},
    {B_LINK_ACTIVE_COLOR, {192, 28, 40, 255}},
    {B_STATUS_BAR_COLOR, {53, 132, 228, 255}},
    {B_SUCCESS_COLOR, {38, 162, 105, 255}},
    {B_FAILURE_COLOR, {192, 28, 40, 255}},
};

// The range is checked before the conversion, so the rounded value fits in a uint8: 235.5 gives
// 236, 300 gives 255 and -4 gives 0.
uint8 Clamp(float value)
{
    if (value <= 0)
        return 0;
    if (value >= 255)
        return 255;
    return static_cast<uint8>(std::lround(value));
}

} // namespace

// Searches the table from the top, so the first entry for a color wins. A color that isn't listed
// comes back black.
rgb_color ui_color(color_which which)
{
    for (const ThemeColor& entry : kTheme) {
        if (entry.which == which)
            return entry.color;
    }
    return make_color(0, 0, 0);
}

// A tint of 1 keeps the color, less moves it towards white (0 is white) and more towards black (2
// is black). A channel of 216 becomes 255 - 39 * 0.5 = 235.5, rounded to 236, at tint 0.5, and 216
// * 0.5 = 108 at 1.5. Alpha is passed through unchanged.
rgb_color tint_color(rgb_color color, float tint)
{
    auto channel = [tint](uint8 c) {
        if (tint > 1.0f)
            return Clamp(c * (2.0f - tint));
        return Clamp(255.0f - (255.0f - c) * tint);
    };
    return make_color(channel(color.red), channel(color.green), channel(color.blue), color.alpha);
}

status_t get_click_speed(bigtime_t* interval)
{
    // Checked first, since the result is written through this pointer with or without a backend.
    if (interval == nullptr)
        return B_BAD_VALUE;
    velmoor::Backend* backend = velmoor::Backend::Default();
    *interval = backend != nullptr ? backend->ClickSpeed() : kDefaultClickSpeed;
    return B_OK;
}

bool velmoor::OpenDisplay(const char* program)
{
    const char* display = getenv("DISPLAY");
    // While the connection is made; a program told of no display does no more than say so.
    // The threads of the start are made first: made while the libraries load, each would
    // wait for the load. One reads the display's events, one takes other programs' messages.
    if (display != nullptr && display[0] != '\0') {
        velmoor::ReserveStartupThreads(2);
        velmoor::FontFace::PrepareDrawing();
    }
    // The backend alone decides success; DISPLAY only decides whether to prepare beforehand and
    // which message to print. The system font is prepared only once a backend exists.
    if (velmoor::Backend::Default() != nullptr) {
        velmoor::FontFace::PrepareSystemFont();
        return true;
    }
    // An empty DISPLAY is reported like an unset one.
    if (display == nullptr || display[0] == '\0')
        fprintf(stderr, "%s: cannot open display (DISPLAY is not set)\n", program);
    else
        fprintf(stderr, "%s: cannot open display \"%s\"\n", program, display);
    return false;
}

uint32 modifiers()
{
    velmoor::Backend* backend = velmoor::Backend::Default();
    // Without a backend the answer is the same as with no key held.
    return backend != nullptr ? backend->Modifiers() : 0;
}

status_t move_mouse_by(int32 dx, int32 dy)
{
    velmoor::Backend* backend = velmoor::Backend::Default();
    if (backend == nullptr)
        return B_ERROR;
    // MovePointerBy returns nothing, so B_OK says only that a backend was given the request, not
    // that the pointer moved.
    backend->MovePointerBy(dx, dy);
    return B_OK;
}
