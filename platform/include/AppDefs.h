// Message codes of the platform itself.
#ifndef _APP_DEFS_H
#define _APP_DEFS_H

#include <SupportDefs.h>

// Application and looper
constexpr uint32 B_QUIT_REQUESTED = '_QRQ';
constexpr uint32 B_READY_TO_RUN = '_RTR';
constexpr uint32 B_ARGV_RECEIVED = '_ARG';
constexpr uint32 B_ABOUT_REQUESTED = '_ABR';

// Values and editing
constexpr uint32 B_VALUE_CHANGED = '_VCH';
constexpr uint32 B_CANCEL = '_CNC';
constexpr uint32 B_PASTE = 'PSTE';
constexpr uint32 B_COPY = 'COPY';
constexpr uint32 B_CUT = 'CCUT';
constexpr uint32 B_SELECT_ALL = 'SALL';
constexpr uint32 B_SIMPLE_DATA = 'DATA';
constexpr uint32 B_MIME_DATA = 'MIME';

// Input and window events, posted by the display backend to a window
constexpr uint32 B_MOUSE_DOWN = '_MDN';
constexpr uint32 B_MOUSE_UP = '_MUP';
constexpr uint32 B_MOUSE_MOVED = '_MMV';
constexpr uint32 B_MOUSE_WHEEL_CHANGED = '_MWC';
constexpr uint32 B_KEY_DOWN = '_KYD';
constexpr uint32 B_KEY_UP = '_KYU';
constexpr uint32 B_MODIFIERS_CHANGED = '_MCH';
constexpr uint32 B_WINDOW_ACTIVATED = '_ACT';
constexpr uint32 B_WINDOW_MOVED = '_WMV';
constexpr uint32 B_WINDOW_RESIZED = '_WRS';
constexpr uint32 B_WORKSPACE_ACTIVATED = '_WAC';
constexpr uint32 B_WORKSPACES_CHANGED = '_WCG';
constexpr uint32 B_SCREEN_CHANGED = '_SCH';
constexpr uint32 B_ZOOM = '_WZM';
constexpr uint32 B_MINIMIZE = '_WMN';

// Scripting
constexpr uint32 B_GET_PROPERTY = 'PGET';
constexpr uint32 B_SET_PROPERTY = 'PSET';
constexpr uint32 B_GET_SUPPORTED_SUITES = 'SUIT';
constexpr uint32 B_MESSAGE_NOT_UNDERSTOOD = 'MNOT';
constexpr uint32 B_REPLY = 'RPLY';
constexpr uint32 B_NO_REPLY = 'NONE';

#endif // _APP_DEFS_H
