// Message codes of the platform itself.
#ifndef _APP_DEFS_H
#define _APP_DEFS_H

#include <SupportDefs.h>

// Application and looper
constexpr uint32 B_QUIT_REQUESTED = B_FOUR_CHAR_CODE("_QRQ");
// BApplication::Run() gets to ReadyToRun() once, after the launch message if there was one and
// before it serves other messages.
constexpr uint32 B_READY_TO_RUN = B_FOUR_CHAR_CODE("_RTR");
constexpr uint32 B_ARGV_RECEIVED = B_FOUR_CHAR_CODE("_ARG");
// A constexpr at namespace scope is compiled into each file that uses it, so after changing a tag,
// rebuild the library and its programs together or they disagree on the code.
constexpr uint32 B_ABOUT_REQUESTED = B_FOUR_CHAR_CODE("_ABR");

// Values and editing
constexpr uint32 B_VALUE_CHANGED = B_FOUR_CHAR_CODE("_VCH");
constexpr uint32 B_CANCEL = B_FOUR_CHAR_CODE("_CNC");
// From here the tags have no leading underscore, so a program that defines its own message code
// with the same four letters gets an equal value, and a handler cannot tell the two apart.
constexpr uint32 B_PASTE = B_FOUR_CHAR_CODE("PSTE");
constexpr uint32 B_COPY = B_FOUR_CHAR_CODE("COPY");
// The tag is padded to four characters, so it does not simply repeat the name.
constexpr uint32 B_CUT = B_FOUR_CHAR_CODE("CCUT");
constexpr uint32 B_SELECT_ALL = B_FOUR_CHAR_CODE("SALL");
constexpr uint32 B_SIMPLE_DATA = B_FOUR_CHAR_CODE("DATA");
constexpr uint32 B_MIME_DATA = B_FOUR_CHAR_CODE("MIME");

// Input and window events, posted by the display backend to a window
constexpr uint32 B_MOUSE_DOWN = B_FOUR_CHAR_CODE("_MDN");
constexpr uint32 B_MOUSE_UP = B_FOUR_CHAR_CODE("_MUP");
// Differs from B_WINDOW_MOVED's "_WMV" only in the second character; two equal tags could not be
// cases of one switch.
constexpr uint32 B_MOUSE_MOVED = B_FOUR_CHAR_CODE("_MMV");
constexpr uint32 B_MOUSE_WHEEL_CHANGED = B_FOUR_CHAR_CODE("_MWC");
constexpr uint32 B_KEY_DOWN = B_FOUR_CHAR_CODE("_KYD");
constexpr uint32 B_KEY_UP = B_FOUR_CHAR_CODE("_KYU");
constexpr uint32 B_MODIFIERS_CHANGED = B_FOUR_CHAR_CODE("_MCH");
constexpr uint32 B_WINDOW_ACTIVATED = B_FOUR_CHAR_CODE("_ACT");
constexpr uint32 B_WINDOW_MOVED = B_FOUR_CHAR_CODE("_WMV");
constexpr uint32 B_WINDOW_RESIZED = B_FOUR_CHAR_CODE("_WRS");
constexpr uint32 B_WORKSPACE_ACTIVATED = B_FOUR_CHAR_CODE("_WAC");
constexpr uint32 B_WORKSPACES_CHANGED = B_FOUR_CHAR_CODE("_WCG");
constexpr uint32 B_SCREEN_CHANGED = B_FOUR_CHAR_CODE("_SCH");
constexpr uint32 B_ZOOM = B_FOUR_CHAR_CODE("_WZM");
constexpr uint32 B_MINIMIZE = B_FOUR_CHAR_CODE("_WMN");

// Scripting
constexpr uint32 B_GET_PROPERTY = B_FOUR_CHAR_CODE("PGET");
constexpr uint32 B_SET_PROPERTY = B_FOUR_CHAR_CODE("PSET");
constexpr uint32 B_GET_SUPPORTED_SUITES = B_FOUR_CHAR_CODE("SUIT");
constexpr uint32 B_MESSAGE_NOT_UNDERSTOOD = B_FOUR_CHAR_CODE("MNOT");
constexpr uint32 B_REPLY = B_FOUR_CHAR_CODE("RPLY");
// A code of its own and not zero, so compare with it by name.
constexpr uint32 B_NO_REPLY = B_FOUR_CHAR_CODE("NONE");

#endif // _APP_DEFS_H
