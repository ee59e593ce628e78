#include "x11/HostWindow.h"

#include <Message.h>
#include <OS.h>

#include "interface/CursorData.h"
#include "interface/PixelGeometry.h"
#include "x11/Connection.h"
#include "x11/ExtensionRequests.h"
#include "x11/Xcb.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace velmoor::x11 {

namespace {

// Whether request a went out before request b, across the wrap of the sequence numbers.
bool Before(uint32 a, uint32 b)
{
    return static_cast<int32>(a - b) < 0;
}

// WM_NORMAL_HINTS flags
constexpr uint32 kUSPosition = 1;
constexpr uint32 kUSSize = 2;
constexpr uint32 kPMinSize = 16;
constexpr uint32 kPMaxSize = 32;
constexpr uint32 kPWinGravity = 512;
constexpr uint32 kStaticGravity = 10;

// _MOTIF_WM_HINTS
constexpr uint32 kMotifFunctions = 1;
constexpr uint32 kMotifDecorations = 2;
constexpr uint32 kMotifFunctionResize = 2;
constexpr uint32 kMotifFunctionMove = 4;
constexpr uint32 kMotifFunctionMinimize = 8;
constexpr uint32 kMotifFunctionMaximize = 16;
constexpr uint32 kMotifFunctionClose = 32;
constexpr uint32 kMotifDecorBorder = 2;

// Up to this many bytes of pixels a presentation copies them into the requests instead of
// handing the server the shared image: copying them costs less than the round trip (larger
// copies cost more, in the kernel, than the reply's wake-up).
constexpr size_t kCopiedPresentLimit = 32 * 1024;
// Rows of a partial-width put per request, each a piece of its own.
constexpr int32 kRowsPerPlainRequest = 64;

constexpr uint32 kEventMask =
    XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_KEY_PRESS |
    XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
    XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
    XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_PROPERTY_CHANGE;

int32 PixelCount(float from, float to)
{
    return std::max(1, static_cast<int32>(to - from + 1.5f));
}

// Logical to device pixels, kept inside what X can carry.
int32 DeviceOf(int32 value, int32 scale)
{
    return static_cast<int32>(std::clamp<int64>(int64(value) * scale, -32768, 32767));
}

// Device to logical pixels: the logical pixel that holds the device one.
int32 LogicalOf(int32 value, int32 scale)
{
    return value >= 0 ? value / scale : -((-value + scale - 1) / scale);
}

bool CoversScreen(const BRect& frame, const BRect& screen)
{
    return frame.left <= screen.left && frame.top <= screen.top && frame.right >= screen.right &&
           frame.bottom >= screen.bottom;
}

// How long a window manager gets to take an unmapped window's frame off the screen.
constexpr bigtime_t kOffScreenTimeout = 1000000;

std::string ProgramName()
{
    std::string name =
        program_invocation_short_name != nullptr ? program_invocation_short_name : "velmoor";
    return name.empty() ? std::string("velmoor") : name;
}

} // namespace

HostWindow::HostWindow(Connection* connection, const WindowSetup& setup, WindowEventSink* sink)
    : fConnection(connection), fSink(sink), fScale(connection->Scale()), fSetup(setup)
{
    xcb_connection_t* c = connection->Xcb();
    fX = DeviceOf(static_cast<int32>(setup.frame.left), fScale);
    fY = DeviceOf(static_cast<int32>(setup.frame.top), fScale);
    fWidth = DeviceOf(PixelCount(setup.frame.left, setup.frame.right), fScale);
    fHeight = DeviceOf(PixelCount(setup.frame.top, setup.frame.bottom), fScale);

    fWindow = xcb_generate_id(c);
    // No background: the window never flashes a color before its first picture.
    // A pop-up or a screen overlay is left alone by the window manager.
    fHoldsInput = setup.popup || _IsScreenOverlay(setup, connection->ScreenFrame());
    uint32 overrideRedirect = fHoldsInput ? 1 : 0;
    uint32 values[] = {XCB_BACK_PIXMAP_NONE, 0,          XCB_GRAVITY_NORTH_WEST,
                       overrideRedirect,     kEventMask, connection->Colormap()};
    xcb_create_window(c, connection->Depth(), fWindow, connection->Root(), static_cast<int16>(fX),
                      static_cast<int16>(fY), static_cast<uint16>(fWidth),
                      static_cast<uint16>(fHeight), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      connection->Visual(),
                      XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_BIT_GRAVITY |
                          XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP,
                      values);
    fGC = xcb_generate_id(c);
    uint32 gcValues[] = {0};
    xcb_create_gc(c, fGC, fWindow, XCB_GC_GRAPHICS_EXPOSURES, gcValues);

    // Everything the window manager reads is set before the first map.
    // The class is the program's name, which its launcher entry gives as StartupWMClass.
    std::string instance = ProgramName();
    std::string className = instance;
    className[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(className[0])));
    std::string wmClass = instance + '\0' + className + '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, fWindow, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<uint32>(wmClass.size()), wmClass.data());
    uint32 pid = static_cast<uint32>(getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, fWindow, connection->AtomOf(Atom::_NET_WM_PID),
                        XCB_ATOM_CARDINAL, 32, 1, &pid);
    char host[256] = {};
    if (gethostname(host, sizeof(host) - 1) == 0) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, fWindow, XCB_ATOM_WM_CLIENT_MACHINE,
                            XCB_ATOM_STRING, 8, static_cast<uint32>(std::strlen(host)), host);
    }
    // The ping lets a window manager tell a program that hangs from one that is busy drawing.
    xcb_atom_t protocols[] = {connection->AtomOf(Atom::WM_DELETE_WINDOW),
                              connection->AtomOf(Atom::_NET_WM_PING)};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, fWindow, connection->AtomOf(Atom::WM_PROTOCOLS),
                        XCB_ATOM_ATOM, 32, 2, protocols);
    // Drops from other programs, in XDND version 5.
    uint32 dndVersion = 5;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, fWindow, connection->AtomOf(Atom::XdndAware),
                        XCB_ATOM_ATOM, 32, 1, &dndVersion);
    uint32 wmHints[9] = {1 | 2, 1, 1, 0, 0, 0, 0, 0, 0}; // input, normal state
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, fWindow, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                        9, wmHints);
    SetTitle(setup.title);
    _SetStyleHints();
    _SetNormalHints();
    _SetNetState();
    SetWorkspaces(setup.workspaces);
    connection->AddWindow(fWindow, this);
    xcb_flush(c);
}

HostWindow::~HostWindow()
{
    fConnection->RemoveWindow(fWindow);
    xcb_connection_t* c = fConnection->Xcb();
    WaitForPresent();
    _FreeBuffer();
    xcb_free_gc(c, fGC);
    xcb_destroy_window(c, fWindow);
    xcb_flush(c);
}

bool HostWindow::_IsScreenOverlay(const WindowSetup& setup, const BRect& screen)
{
    return setup.look == B_NO_BORDER_WINDOW_LOOK && setup.feel == B_FLOATING_ALL_WINDOW_FEEL &&
           CoversScreen(setup.frame, screen);
}

void HostWindow::SetTitle(const std::string& title)
{
    xcb_connection_t* c = fConnection->Xcb();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, fWindow, fConnection->AtomOf(Atom::_NET_WM_NAME),
                        fConnection->AtomOf(Atom::UTF8_STRING), 8,
                        static_cast<uint32>(title.size()), title.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, fWindow, XCB_ATOM_WM_NAME,
                        fConnection->AtomOf(Atom::UTF8_STRING), 8,
                        static_cast<uint32>(title.size()), title.data());
    xcb_flush(c);
}

void HostWindow::SetIcon(const std::vector<uint32>& icon)
{
    xcb_connection_t* c = fConnection->Xcb();
    xcb_atom_t atom = fConnection->AtomOf(Atom::_NET_WM_ICON);
    if (icon.empty())
        xcb_delete_property(c, fWindow, atom);
    else
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, fWindow, atom, XCB_ATOM_CARDINAL, 32,
                            static_cast<uint32>(icon.size()), icon.data());
    xcb_flush(c);
}

void HostWindow::SetStyle(window_look look, window_feel feel, uint32 flags)
{
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fSetup.look = look;
        fSetup.feel = feel;
        fSetup.flags = flags;
    }
    _SetStyleHints();
    _SetNetState();
    xcb_flush(fConnection->Xcb());
}

void HostWindow::_SetStyleHints()
{
    xcb_connection_t* c = fConnection->Xcb();
    WindowSetup setup;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        setup = fSetup;
    }
    xcb_atom_t type = fConnection->AtomOf(Atom::_NET_WM_WINDOW_TYPE_NORMAL);
    if (setup.look == B_FLOATING_WINDOW_LOOK)
        type = fConnection->AtomOf(Atom::_NET_WM_WINDOW_TYPE_UTILITY);
    else if (setup.look == B_MODAL_WINDOW_LOOK)
        type = fConnection->AtomOf(Atom::_NET_WM_WINDOW_TYPE_DIALOG);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, fWindow,
                        fConnection->AtomOf(Atom::_NET_WM_WINDOW_TYPE), XCB_ATOM_ATOM, 32, 1,
                        &type);

    uint32 motif[5] = {0, 0, 0, 0, 0};
    if (setup.look == B_NO_BORDER_WINDOW_LOOK) {
        motif[0] |= kMotifDecorations;
        motif[2] = 0;
    } else if (setup.look == B_BORDERED_WINDOW_LOOK) {
        motif[0] |= kMotifDecorations;
        motif[2] = kMotifDecorBorder;
    }
    uint32 removed = 0;
    if (setup.flags & B_NOT_RESIZABLE)
        removed |= kMotifFunctionResize;
    if (setup.flags & B_NOT_MOVABLE)
        removed |= kMotifFunctionMove;
    if (setup.flags & B_NOT_MINIMIZABLE)
        removed |= kMotifFunctionMinimize;
    if (setup.flags & (B_NOT_ZOOMABLE | B_NOT_RESIZABLE))
        removed |= kMotifFunctionMaximize;
    if (setup.flags & B_NOT_CLOSABLE)
        removed |= kMotifFunctionClose;
    if (removed != 0) {
        // The functions that remain, listed one by one: some window managers ignore the
        // "all but these" form.
        constexpr uint32 every = kMotifFunctionResize | kMotifFunctionMove |
                                 kMotifFunctionMinimize | kMotifFunctionMaximize |
                                 kMotifFunctionClose;
        motif[0] |= kMotifFunctions;
        motif[1] = every & ~removed;
    }
    xcb_atom_t motifAtom = fConnection->AtomOf(Atom::_MOTIF_WM_HINTS);
    if (motif[0] != 0)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, fWindow, motifAtom, motifAtom, 32, 5, motif);
    else
        xcb_delete_property(c, fWindow, motifAtom);
}

void HostWindow::_SetNormalHints()
{
    uint32 hints[18] = {};
    {
        std::lock_guard<std::mutex> lock(fMutex);
        // USPosition with static gravity: the content's top left lands where asked, with or
        // without a reparenting window manager.
        hints[0] = kUSPosition | kUSSize | kPMinSize | kPMaxSize | kPWinGravity;
        hints[1] = static_cast<uint32>(fX);
        hints[2] = static_cast<uint32>(fY);
        hints[3] = static_cast<uint32>(fWidth);
        hints[4] = static_cast<uint32>(fHeight);
        hints[5] = static_cast<uint32>(fMinWidth);
        hints[6] = static_cast<uint32>(fMinHeight);
        hints[7] = static_cast<uint32>(fMaxWidth);
        hints[8] = static_cast<uint32>(fMaxHeight);
        hints[17] = kStaticGravity;
    }
    xcb_change_property(fConnection->Xcb(), XCB_PROP_MODE_REPLACE, fWindow,
                        XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
}

void HostWindow::_SetNetState()
{
    WindowSetup setup;
    bool mapped = false;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        setup = fSetup;
        mapped = fMapRequested;
    }
    std::vector<xcb_atom_t> states;
    bool allWorkspaces = setup.feel == B_FLOATING_ALL_WINDOW_FEEL ||
                         setup.feel == B_MODAL_ALL_WINDOW_FEEL ||
                         setup.workspaces == B_ALL_WORKSPACES;
    if (setup.feel == B_FLOATING_ALL_WINDOW_FEEL || setup.feel == B_MODAL_ALL_WINDOW_FEEL)
        states.push_back(fConnection->AtomOf(Atom::_NET_WM_STATE_ABOVE));
    if (allWorkspaces)
        states.push_back(fConnection->AtomOf(Atom::_NET_WM_STATE_STICKY));
    if (setup.skipTaskbar || setup.look == B_FLOATING_WINDOW_LOOK || allWorkspaces) {
        states.push_back(fConnection->AtomOf(Atom::_NET_WM_STATE_SKIP_TASKBAR));
        states.push_back(fConnection->AtomOf(Atom::_NET_WM_STATE_SKIP_PAGER));
    }
    if (setup.feel == B_MODAL_APP_WINDOW_FEEL || setup.feel == B_MODAL_ALL_WINDOW_FEEL)
        states.push_back(fConnection->AtomOf(Atom::_NET_WM_STATE_MODAL));
    // A borderless window as large as the screen is a full-screen window: the window manager
    // then keeps it above panels and docks.
    if (setup.look == B_NO_BORDER_WINDOW_LOOK &&
        CoversScreen(setup.frame, fConnection->ScreenFrame()))
        states.push_back(fConnection->AtomOf(Atom::_NET_WM_STATE_FULLSCREEN));
    if (!mapped) {
        xcb_change_property(fConnection->Xcb(), XCB_PROP_MODE_REPLACE, fWindow,
                            fConnection->AtomOf(Atom::_NET_WM_STATE), XCB_ATOM_ATOM, 32,
                            static_cast<uint32>(states.size()), states.data());
        return;
    }
    // After the map the window manager owns the property; ask it instead.
    auto request = [&](xcb_atom_t state, bool add) {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = fWindow;
        event.type = fConnection->AtomOf(Atom::_NET_WM_STATE);
        event.data.data32[0] = add ? 1 : 0;
        event.data.data32[1] = state;
        event.data.data32[3] = 1;
        xcb_send_event(fConnection->Xcb(), 0, fConnection->Root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    };
    for (Atom atom : {Atom::_NET_WM_STATE_ABOVE, Atom::_NET_WM_STATE_STICKY,
                      Atom::_NET_WM_STATE_SKIP_TASKBAR, Atom::_NET_WM_STATE_SKIP_PAGER}) {
        xcb_atom_t state = fConnection->AtomOf(atom);
        request(state, std::find(states.begin(), states.end(), state) != states.end());
    }
}

void HostWindow::SetSizeLimits(int32 minWidth, int32 maxWidth, int32 minHeight, int32 maxHeight)
{
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fMinWidth = DeviceOf(std::max(1, minWidth), fScale);
        fMaxWidth = std::max(fMinWidth, DeviceOf(maxWidth, fScale));
        fMinHeight = DeviceOf(std::max(1, minHeight), fScale);
        fMaxHeight = std::max(fMinHeight, DeviceOf(maxHeight, fScale));
    }
    _SetNormalHints();
    xcb_flush(fConnection->Xcb());
}

void HostWindow::SetWorkspaces(uint32 workspaces)
{
    uint32 desktop = 0xffffffff;
    if (workspaces != B_ALL_WORKSPACES && workspaces != 0) {
        desktop = 0;
        while (!(workspaces & (1u << desktop)))
            desktop++;
    }
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fSetup.workspaces = workspaces;
    }
    xcb_connection_t* c = fConnection->Xcb();
    bool mapped = false;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        mapped = fMapRequested;
    }
    if (!mapped) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, fWindow,
                            fConnection->AtomOf(Atom::_NET_WM_DESKTOP), XCB_ATOM_CARDINAL, 32, 1,
                            &desktop);
        return;
    }
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = fWindow;
    event.type = fConnection->AtomOf(Atom::_NET_WM_DESKTOP);
    event.data.data32[0] = desktop;
    event.data.data32[1] = 1;
    xcb_send_event(c, 0, fConnection->Root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

uint32 HostWindow::Workspaces()
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fSetup.workspaces;
}

void HostWindow::Map()
{
    // A window manager removes the state and the workspace of a window it lets go of: a
    // window shown again after a hide states them again, as before its first map.
    uint32 workspaces;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        workspaces = fSetup.workspaces;
    }
    _SetNetState();
    SetWorkspaces(workspaces);
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fMapRequested = true;
    }
    // The user's latest input as the window's own: a window manager that keeps new windows
    // from taking the focus from the user's current one then lets this one come up in front
    // (a panel shown again after a pick would otherwise go behind the window focused meanwhile).
    if (xcb_timestamp_t time = fConnection->LastInputTime(); time != 0) {
        xcb_change_property(fConnection->Xcb(), XCB_PROP_MODE_REPLACE, fWindow,
                            fConnection->AtomOf(Atom::_NET_WM_USER_TIME), XCB_ATOM_CARDINAL, 32, 1,
                            &time);
    }
    xcb_map_window(fConnection->Xcb(), fWindow);
    // With no window manager the map is done when the request is, and the window takes the
    // keyboard right behind it, before its first picture can be seen: taken later, at the
    // map's notice, it would take it back from a window the user chose meanwhile.
    if (_TakesFocusOnItsOwn())
        xcb_set_input_focus(fConnection->Xcb(), XCB_INPUT_FOCUS_PARENT, fWindow, XCB_CURRENT_TIME);
    xcb_flush(fConnection->Xcb());
}

bool HostWindow::_TakesFocusOnItsOwn()
{
    if (fHoldsInput || fConnection->HasWindowManager())
        return false;
    std::lock_guard<std::mutex> lock(fMutex);
    return (fSetup.flags & B_AVOID_FOCUS) == 0;
}

void HostWindow::Unmap()
{
    xcb_connection_t* c = fConnection->Xcb();
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fMapRequested = false;
    }
    xcb_unmap_window(c, fWindow);
    // The synthetic notice tells the window manager to withdraw the window (the window
    // manager's protocol asks for it, for windows it may hold iconified).
    xcb_unmap_notify_event_t notice = {};
    notice.response_type = XCB_UNMAP_NOTIFY;
    notice.event = fConnection->Root();
    notice.window = fWindow;
    xcb_send_event(c, 0, fConnection->Root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&notice));
    fConnection->Sync();
    if (fReparented.load())
        _WaitUntilOffScreen();
}

void HostWindow::_WaitUntilOffScreen()
{
    // A reparenting window manager takes the frame away only once it has handled the unmap:
    // it unmaps the frame and then gives the window back to the root. Until either shows,
    // what the frame holds is still on the screen, and a copy of the screen would show it.
    xcb_connection_t* c = fConnection->Xcb();
    bigtime_t deadline = system_time() + kOffScreenTimeout;
    for (;;) {
        xcb_window_t window = fWindow;
        xcb_window_t topLevel = 0;
        for (int depth = 0; depth < 8; depth++) {
            Reply<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
            if (tree == nullptr)
                return;
            xcb_window_t parent = tree->parent;
            if (parent == fConnection->Root() || parent == 0)
                break;
            topLevel = window = parent;
        }
        if (topLevel == 0)
            return; // back on the root
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, topLevel), nullptr));
        bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        bigtime_t now = system_time();
        if (!viewable || now >= deadline)
            return;
        std::unique_lock<std::mutex> lock(fMutex);
        fReparentedChanged.wait_for(
            lock, std::chrono::microseconds(std::min<bigtime_t>(2000, deadline - now)));
    }
}

void HostWindow::Activate()
{
    xcb_connection_t* c = fConnection->Xcb();
    if (fConnection->HasWindowManager()) {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = fWindow;
        event.type = fConnection->AtomOf(Atom::_NET_ACTIVE_WINDOW);
        event.data.data32[0] = 1; // from an application
        event.data.data32[1] = fConnection->LastInputTime();
        event.data.data32[2] = 0;
        xcb_send_event(c, 0, fConnection->Root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    } else {
        uint32 above[] = {XCB_STACK_MODE_ABOVE};
        xcb_configure_window(c, fWindow, XCB_CONFIG_WINDOW_STACK_MODE, above);
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, fWindow, XCB_CURRENT_TIME);
    }
    xcb_flush(c);
}

void HostWindow::Minimize(Minimizing minimizing)
{
    xcb_connection_t* c = fConnection->Xcb();
    if (minimizing == Minimizing::kMinimize) {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = fWindow;
        event.type = fConnection->AtomOf(Atom::WM_CHANGE_STATE);
        event.data.data32[0] = 3; // iconic
        xcb_send_event(c, 0, fConnection->Root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    } else {
        xcb_map_window(c, fWindow);
        Activate();
    }
    xcb_flush(c);
}

void HostWindow::MoveTo(int32 x, int32 y)
{
    _Configure(XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, x, y, &fX, &fY);
}

void HostWindow::ResizeTo(int32 width, int32 height)
{
    _Configure(XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, width, height, &fWidth,
               &fHeight);
}

void HostWindow::_Configure(uint16 mask, int32 first, int32 second, int32* keptFirst,
                            int32* keptSecond)
{
    first = DeviceOf(first, fScale);
    second = DeviceOf(second, fScale);
    {
        std::lock_guard<std::mutex> lock(fMutex);
        *keptFirst = first;
        *keptSecond = second;
    }
    uint32 values[] = {static_cast<uint32>(first), static_cast<uint32>(second)};
    uint32 sequence = xcb_configure_window(fConnection->Xcb(), fWindow, mask, values).sequence;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        if (mask & XCB_CONFIG_WINDOW_X) {
            fMoveSent = true;
            fMoveSequence = sequence;
        } else {
            fResizeSent = true;
            fResizeSequence = sequence;
        }
    }
    xcb_flush(fConnection->Xcb());
}

// #pragma mark - presenting

void HostWindow::_FreeBuffer()
{
    fSegment.Destroy();
    fPlainMemory.clear();
    fPlainMemory.shrink_to_fit();
    fBuffer = PixelBuffer();
}

status_t HostWindow::ResizeBuffer(int32 width, int32 height)
{
    width = DeviceOf(std::max(1, width), fScale);
    height = DeviceOf(std::max(1, height), fScale);
    if (fBuffer.bits == nullptr) {
        fFirstWidth = width;
        fFirstHeight = height;
        return B_OK;
    }
    if (fBuffer.width == width && fBuffer.height == height)
        return B_OK;
    WaitForPresent();
    size_t size = size_t(width) * size_t(height) * 4;
    size_t capacity = fSegment.IsValid() ? fSegment.Size() : fPlainMemory.size();
    // A window being resized by hand keeps its memory while the new size fits, and grows it
    // with some room to spare.
    if (size > capacity) {
        _FreeBuffer();
        _MakeBuffer(size + size / 4);
    }
    _SetBufferSize(width, height);
    return B_OK;
}

PixelBuffer* HostWindow::Buffer()
{
    if (fBuffer.bits == nullptr) {
        // The first image is exactly the window's size.
        _MakeBuffer(size_t(fFirstWidth) * size_t(fFirstHeight) * 4);
        _SetBufferSize(fFirstWidth, fFirstHeight);
    }
    return &fBuffer;
}

void HostWindow::_MakeBuffer(size_t allocation)
{
    // The server's answer to the attach is read at the first presentation, by which time it
    // has come: the image is drawn meanwhile.
    if (fConnection->HasShm() &&
        fSegment.Create(fConnection->Xcb(), allocation, AttachCheck::kLater)) {
        fBuffer.bits = fSegment.Address();
    } else {
        fPlainMemory.resize(allocation);
        fBuffer.bits = fPlainMemory.data();
    }
}

void HostWindow::_SetBufferSize(int32 width, int32 height)
{
    fBuffer.width = width;
    fBuffer.height = height;
    fBuffer.bytesPerRow = width * 4;
    fBuffer.space = B_RGB32;
    fBuffer.scale = fScale;
}

void HostWindow::WaitForPresent()
{
    if (!fPresentPending)
        return;
    fPresentPending = false;
    // The server reads the image while it handles the put. An event read since that names a
    // later request says it is done (during a drag the next motion does), without a round
    // trip whose reply would wake the event thread; otherwise the round trip says so.
    if (!fConnection->HasHandled(fPresentSequence))
        fConnection->Sync();
}

void HostWindow::Present(const BRegion& region)
{
    if (fBuffer.bits == nullptr)
        return;
    xcb_connection_t* c = fConnection->Xcb();
    // A segment the server refused is presented like plain memory.
    bool canShare = fSegment.IsValid() && fSegment.IsAttached();
    const clipping_rect image = {0, 0, fBuffer.width - 1, fBuffer.height - 1};
    auto device = [&](int32 i) {
        clipping_rect r = region.RectAtInt(i);
        if (fScale > 1) {
            r = {r.left * fScale, r.top * fScale, (r.right + 1) * fScale - 1,
                 (r.bottom + 1) * fScale - 1};
        }
        return Intersect(r, image);
    };
    // A small update is copied into the requests: the server has it once they are written, so
    // no round trip has to say when the image may be drawn into again, and its reply does not
    // wake the event thread (a change during a drag repaints a few small parts).
    size_t bytes = 0;
    for (int32 i = 0; i < region.CountRects() && bytes <= kCopiedPresentLimit; i++) {
        clipping_rect r = device(i);
        if (!IsEmpty(r))
            bytes += size_t(r.right - r.left + 1) * size_t(r.bottom - r.top + 1) * 4;
    }
    bool shared = canShare && bytes > kCopiedPresentLimit;
    bool sent = false;
    uint32 last = 0;
    for (int32 i = 0; i < region.CountRects(); i++) {
        clipping_rect r = device(i);
        if (IsEmpty(r))
            continue;
        if (shared) {
            fPresentSequence =
                xcb_shm_put_image(
                    c, fWindow, fGC, static_cast<uint16>(fBuffer.width),
                    static_cast<uint16>(fBuffer.height), static_cast<uint16>(r.left),
                    static_cast<uint16>(r.top), static_cast<uint16>(r.right - r.left + 1),
                    static_cast<uint16>(r.bottom - r.top + 1), static_cast<int16>(r.left),
                    static_cast<int16>(r.top), fConnection->Depth(), XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                    fSegment.Segment(), 0)
                    .sequence;
            last = fPresentSequence;
        } else {
            last = _PresentPlain(r);
        }
        sent = true;
    }
    if (!sent)
        return;
    clipping_rect first = device(0);
    if (region.CountRects() == 1 && first.left == 0 && first.top == 0 &&
        first.right == image.right && first.bottom == image.bottom) {
        std::lock_guard<std::mutex> lock(fMutex);
        fWholePresented = true;
        fWholePresentSequence = last;
        fWholePresentWidth = fBuffer.width;
        fWholePresentHeight = fBuffer.height;
    }
    // Nothing is drawn into the image before the server is done with it (WaitForPresent).
    fPresentPending = fPresentPending || shared;
    xcb_flush(c);
}

unsigned int HostWindow::_PresentPlain(const clipping_rect& r)
{
    unsigned int last = 0;
    xcb_connection_t* c = fConnection->Xcb();
    // A request larger than the server's limit would end the connection: send bands of rows.
    size_t limit = size_t(xcb_get_maximum_request_length(c)) * 4;
    size_t header = 64;
    int32 width = r.right - r.left + 1;
    size_t rowBytes = size_t(width) * 4;
    int32 rowsPerBand = static_cast<int32>(std::max<size_t>(1, (limit - header) / rowBytes));
    bool wholeRows = width == fBuffer.width && size_t(fBuffer.bytesPerRow) == rowBytes;
    if (!wholeRows)
        rowsPerBand = std::min(rowsPerBand, kRowsPerPlainRequest);
    for (int32 top = r.top; top <= r.bottom; top += rowsPerBand) {
        int32 rows = std::min(rowsPerBand, r.bottom - top + 1);
        if (wholeRows) {
            last = xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, fWindow, fGC,
                                 static_cast<uint16>(width), static_cast<uint16>(rows),
                                 static_cast<int16>(r.left), static_cast<int16>(top), 0,
                                 fConnection->Depth(), static_cast<uint32>(rowBytes * size_t(rows)),
                                 fBuffer.bits + size_t(top) * size_t(fBuffer.bytesPerRow))
                       .sequence;
            continue;
        }
        // Part of each row: the request takes the rows straight from the image, one piece
        // each, rather than from a copy kept for the next present.
        xcb_put_image_request_t request = {};
        request.format = XCB_IMAGE_FORMAT_Z_PIXMAP;
        request.drawable = fWindow;
        request.gc = fGC;
        request.width = static_cast<uint16>(width);
        request.height = static_cast<uint16>(rows);
        request.dst_x = static_cast<int16>(r.left);
        request.dst_y = static_cast<int16>(top);
        request.depth = fConnection->Depth();
        // xcb writes before the first piece (the queued requests, the long length).
        iovec pieces[2 + 1 + kRowsPerPlainRequest];
        iovec* parts = pieces + 2;
        parts[0].iov_base = &request;
        parts[0].iov_len = sizeof(request);
        for (int32 y = 0; y < rows; y++) {
            parts[1 + y].iov_base =
                fBuffer.bits + size_t(top + y) * size_t(fBuffer.bytesPerRow) + size_t(r.left) * 4;
            parts[1 + y].iov_len = rowBytes;
        }
        last = SendRequest(c, nullptr, XCB_PUT_IMAGE, Answer::kNone, parts, size_t(1 + rows));
    }
    return last;
}

bool HostWindow::PresentedSince(uint32 sequence, const clipping_rect& area)
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fWholePresented && Before(sequence, fWholePresentSequence) && area.left >= 0 &&
           area.top >= 0 && area.right < fWholePresentWidth && area.bottom < fWholePresentHeight;
}

void HostWindow::Sync()
{
    fPresentPending = false;
    fConnection->Sync();
}

void HostWindow::SetCursor(const std::shared_ptr<const CursorData>& cursor, CursorSync sync)
{
    xcb_cursor_t id = fConnection->CursorFor(cursor);
    fCursor = cursor;
    uint32 values[] = {id};
    xcb_change_window_attributes(fConnection->Xcb(), fWindow, XCB_CW_CURSOR, values);
    if (sync == CursorSync::kWaitForServer)
        fConnection->Sync();
    else
        xcb_flush(fConnection->Xcb());
}

// #pragma mark - events

void HostWindow::HandleConfigure(const xcb_configure_notify_event_t* event)
{
    int32 x = event->x;
    int32 y = event->y;
    bool synthetic = (event->response_type & 0x80) != 0;
    if (!synthetic && fReparented.load()) {
        // A real notice under a reparenting window manager is relative to its frame.
        xcb_connection_t* c = fConnection->Xcb();
        Reply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, fWindow, fConnection->Root(), 0, 0), nullptr));
        if (reply == nullptr)
            return;
        x = reply->dst_x;
        y = reply->dst_y;
    }
    x = LogicalOf(x, fScale);
    y = LogicalOf(y, fScale);
    int32 width = std::max(1, event->width / fScale);
    int32 height = std::max(1, event->height / fScale);
    BMessage message(kMsgWindowConfigured);
    message.AddRect("frame", BRect(x, y, x + width - 1, y + height - 1));
    message.AddInt64("be:notice",
                     reinterpret_cast<const xcb_generic_event_t*>(event)->full_sequence);
    fSink->PostEvent(&message);
}

void HostWindow::UpdateNoticedFrame(int64 notice, BRect* frame)
{
    // A notice the server made before it handled the window's latest move or resize tells of
    // the place or size before it (a move asked for at the first size, say); one of the newer
    // is still to come. Judged as the window reads it: it may have been waiting in the queue
    // since before the resize was asked for.
    uint32 sequence = static_cast<uint32>(notice);
    std::lock_guard<std::mutex> lock(fMutex);
    if (fMoveSent && Before(sequence, fMoveSequence)) {
        frame->OffsetTo(static_cast<float>(LogicalOf(fX, fScale)),
                        static_cast<float>(LogicalOf(fY, fScale)));
    }
    if (fResizeSent && Before(sequence, fResizeSequence)) {
        frame->right = frame->left + static_cast<float>(std::max(1, fWidth / fScale) - 1);
        frame->bottom = frame->top + static_cast<float>(std::max(1, fHeight / fScale) - 1);
    }
}

void HostWindow::HandleReparent(const xcb_reparent_notify_event_t* event)
{
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fReparented.store(event->parent != fConnection->Root());
    }
    fReparentedChanged.notify_all();
}

void HostWindow::HandleMapped(bool mapped)
{
    if (mapped && fHoldsInput) {
        // A pop-up takes the pointer and the keyboard once it is viewable; whoever held them
        // may let go a moment later. Unmapping it ends the grabs.
        xcb_connection_t* c = fConnection->Xcb();
        uint16 pointerEvents = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                               XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
                               XCB_EVENT_MASK_LEAVE_WINDOW;
        bool pointer = false, keyboard = false;
        for (int attempt = 0; attempt < 40 && !(pointer && keyboard); attempt++) {
            if (attempt > 0)
                usleep(5000);
            if (!pointer) {
                Reply<xcb_grab_pointer_reply_t> reply(xcb_grab_pointer_reply(
                    c,
                    xcb_grab_pointer(c, 0, fWindow, pointerEvents, XCB_GRAB_MODE_ASYNC,
                                     XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                    nullptr));
                pointer = reply != nullptr && reply->status == XCB_GRAB_STATUS_SUCCESS;
            }
            if (!keyboard) {
                Reply<xcb_grab_keyboard_reply_t> reply(xcb_grab_keyboard_reply(
                    c,
                    xcb_grab_keyboard(c, 0, fWindow, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                                      XCB_GRAB_MODE_ASYNC),
                    nullptr));
                keyboard = reply != nullptr && reply->status == XCB_GRAB_STATUS_SUCCESS;
            }
        }
        return;
    }
    if (!mapped)
        return;
    uint32 flags = 0;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        flags = fSetup.flags;
    }
    // With no window manager, Map took the keyboard already. Some window managers give no
    // new window the keyboard when it keeps out of the taskbar, as the windows of background
    // programs do; a window that appears is asked to be active, as on the platform's own system.
    if ((flags & B_AVOID_FOCUS) == 0 && fConnection->HasWindowManager())
        Activate();
}

void HostWindow::HandleStateChanged()
{
    xcb_connection_t* c = fConnection->Xcb();
    xcb_atom_t wmState = fConnection->AtomOf(Atom::WM_STATE);
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, fWindow, wmState, wmState, 0, 2), nullptr));
    if (reply == nullptr)
        return;
    bool iconic = false;
    if (reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4)
        iconic = *static_cast<uint32*>(xcb_get_property_value(reply.get())) == 3;
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        changed = iconic != fMinimized;
        fMinimized = iconic;
    }
    if (changed) {
        BMessage message(B_MINIMIZE);
        message.AddBool("minimize", iconic);
        fSink->PostEvent(&message);
    }
}

} // namespace velmoor::x11
