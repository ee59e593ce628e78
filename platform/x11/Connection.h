// The process's one connection to the X server, and the backend built on it.
//
// The connection opens on first use (the first window, screen or setting asked for). One
// event thread reads every event and routes it: input and window events to the HostWindow
// they name, which posts them to its BWindow's queue; keyboard, settings and workspace events
// to the connection itself. Other threads make requests directly (xcb is thread-safe) and
// flush them. When the server goes away the event thread tells the backend's owner.
//
// Event filters come first: drag and drop installs one to take the ClientMessage and
// Selection events that are its own.
#ifndef VELMOOR_X11_CONNECTION_H
#define VELMOOR_X11_CONNECTION_H

#include "interface/Backend.h"
#include "x11/Atoms.h"
#include "x11/Keyboard.h"
#include "x11/Settings.h"
#include "x11/ShmSegment.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_cursor.h>

namespace velmoor {
struct CursorData;
}

namespace velmoor::x11 {

class HostWindow;

// Returns true when it took the event.
using EventFilter = std::function<bool(const xcb_generic_event_t* event)>;

class Connection : public Backend
{
public:
    // The connection, opened on first call; null when no X server can be reached.
    static Connection* Get();
    static Connection* IfOpen();

    xcb_connection_t* Xcb() const { return fConnection; }
    xcb_window_t Root() const { return fScreen->root; }
    const xcb_screen_t* Screen() const { return fScreen; }
    xcb_visualid_t Visual() const { return fVisual; }
    uint8 Depth() const { return fDepth; }
    xcb_colormap_t Colormap() const { return fColormap; }
    xcb_atom_t AtomOf(Atom atom) const { return fAtoms[static_cast<int>(atom)]; }
    bool HasShm() const { return fHasShm; }
    bool HasWindowManager() const { return fWindowManager.load(); }
    bool IsLost() const { return fLost.load(); }
    // The timestamp of the latest user input event, for activation requests.
    xcb_timestamp_t LastInputTime() const { return fLastInputTime.load(); }

    // Waits until the server has handled every request sent so far.
    void Sync();
    // Whether the server had handled the request of that sequence number when it sent the
    // latest event read: every event names the last request of ours it had handled.
    bool HasHandled(uint32 sequence) const
    {
        return static_cast<int32>(fHandledSequence.load() - sequence) >= 0;
    }

    // Device pixels of the server to the platform's logical units (Backend::Scale). A point
    // keeps its fraction; a rectangle becomes the logical pixels it wholly covers.
    BPoint ToLogical(int32 x, int32 y) const;
    BRect ToLogical(const BRect& device) const;
    // The screen in device pixels.
    BRect DeviceScreenFrame();

    void AddEventFilter(EventFilter filter);
    void AddWindow(xcb_window_t id, HostWindow* window);
    // Returns once no event is being delivered to the window.
    void RemoveWindow(xcb_window_t id);

    // The X cursor for a shape (made on first use), 0 for the default arrow.
    xcb_cursor_t CursorFor(const std::shared_ptr<const CursorData>& cursor);

    // Drag and drop: whether a window is one of this process's, and a post to its BWindow's
    // queue (false when it is not, or no longer, ours).
    bool IsOwnWindow(xcb_window_t id);
    bool PostToWindow(xcb_window_t id, BMessage* message);

    // Backend
    std::unique_ptr<BackendWindow> CreateWindow(const WindowSetup& setup,
                                                WindowEventSink* sink) override;
    BRect ScreenFrame() override;
    std::vector<BRect> Monitors() override;
    status_t CaptureScreen(clipping_rect area, bool withCursor, uint8* bits,
                           int32 bytesPerRow) override;
    status_t CaptureScreenImage(clipping_rect area, bool withCursor, ScreenImage* image) override;
    int32 Scale() override;
    bigtime_t ClickSpeed() override;
    uint32 Modifiers() override;
    void PointerState(BPoint* screenWhere, uint32* buttons) override;
    void MovePointerBy(int32 dx, int32 dy) override;
    int32 CurrentWorkspace() override;
    int32 CountWorkspaces() override;
    void ReleaseCursor(uint32 handle) override;
    // In Dnd.cpp.
    status_t StartDrag(BackendWindow* source, const BMessage& message, DragImage image) override;
    status_t SetClipboardText(const std::string& text, ClipboardSelection selection) override;
    status_t GetClipboardText(std::string* text, bigtime_t timeout,
                              ClipboardSelection selection) override;

private:
    Connection() = default;
    // The settings are read in the round trips of the opening.
    bool _Open(XSettings* settings);
    void _EventLoop();
    void _StartEventThread();
    void _Dispatch(xcb_generic_event_t* event);
    void _ConnectionLost();
    // The root window's properties in two steps, so that other requests share the round
    // trip: the requests, then their answers (with the window manager's check window asked
    // for its own mark, whose answer _ReadManagerCheck takes).
    struct RootRequests
    {
        xcb_get_property_cookie_t check;
        xcb_get_property_cookie_t desktop;
        xcb_get_property_cookie_t desktops;
    };
    RootRequests _RequestRootProperties();
    xcb_get_property_cookie_t _ReadRootProperties(const RootRequests& requests, uint32* check);
    void _ReadManagerCheck(xcb_get_property_cookie_t cookie, uint32 check);
    void _ReadRootProperties();
    void _ChooseCursorTheme();
    // What was read goes to read, when given. In two steps for the opening, so that other
    // requests share the round trip: the server grabbed and the owner asked for, then its
    // answer taken and the server let go.
    void _WatchSettings(XSettings* read = nullptr);
    xcb_get_selection_owner_cookie_t _RequestSettingsOwner();
    void _WatchSettingsOwner(xcb_get_selection_owner_cookie_t cookie);
    void _ReadSettings(XSettings* read = nullptr);
    void _WorkspaceChanged();
    // sequence: of a monitors request already sent, or 0.
    void _ReadMonitors(unsigned int sequence = 0);
    HostWindow* _WindowLocked(xcb_window_t id);
    // Whether the event that names the window is one whose handling waits for replies.
    bool _HandledOutsideTable(xcb_generic_event_t* event);
    HostWindow* _UseWindow(xcb_window_t id);
    void _ReleaseWindow();
    // The modifiers of a press or a move: from its state while the keyboard is not loaded.
    uint32 _PointerModifiers(uint16 state);
    int32 _CountClicks(uint8 button, xcb_timestamp_t time, int32 x, int32 y);
    void _SetUserTime(xcb_window_t window, xcb_timestamp_t time);
    bool _ClipToScreen(clipping_rect* area);
    bool _CaptureCore(clipping_rect area, uint8* bits, int32 bytesPerRow);
    bool _CaptureShared(clipping_rect area, bool withCursor, ScreenImage* image);
    bool _CopyOpaqueInto(clipping_rect area, const ShmSegment& segment);
    void _FindCaptureFormats();
    static void _ReleaseCapture(void* cookie);
    void _DrawCursorInto(clipping_rect area, uint8* bits, int32 bytesPerRow);
    // A RENDER cursor from premultiplied 0xAARRGGBB pixels; false without RENDER.
    bool _RenderCursor(xcb_cursor_t id, int32 width, int32 height, const uint32* premultiplied,
                       int32 hotX, int32 hotY);

    xcb_connection_t* fConnection = nullptr;
    const xcb_screen_t* fScreen = nullptr;
    xcb_visualid_t fVisual = 0;
    uint8 fDepth = 24;
    xcb_colormap_t fColormap = 0;
    xcb_atom_t fAtoms[static_cast<int>(Atom::kCount)] = {};
    xcb_atom_t fSettingsSelection = 0;
    bool fHasShm = false;
    bool fHasXFixes = false;
    bool fHasRandr = false; // 1.5, with monitors
    uint8 fRandrEvent = 0;  // the first RandR event code
    uint8 fImageByteOrder = XCB_IMAGE_ORDER_LSB_FIRST;
    uint8 fBitmapBitOrder = XCB_IMAGE_ORDER_LSB_FIRST;
    uint8 fBitmapPad = 32;
    int32 fScale = 1;                     // device pixels per logical one, fixed once open
    std::string fResources;               // RESOURCE_MANAGER, until the scale is chosen
    std::string fCursorTheme = "default"; // as libxcb-cursor finds them
    int32 fCursorSize = 24;

    std::mutex fWindowsMutex;
    std::unordered_map<xcb_window_t, HostWindow*> fWindows;
    // The window the event thread works with outside fWindowsMutex, while it waits for replies;
    // RemoveWindow waits for it (fWindowReleased).
    xcb_window_t fWindowInUse = 0;
    std::condition_variable fWindowReleased;
    std::mutex fFiltersMutex;
    std::vector<EventFilter> fFilters;

    // The event thread's own state.
    Keyboard fKeyboard;
    bool fKeyboardReady = false;
    xcb_window_t fSettingsOwner = 0;
    uint8 fLastButton = 0;
    xcb_timestamp_t fLastPressTime = 0;
    int32 fLastPressX = 0;
    int32 fLastPressY = 0;
    int32 fClicks = 0;
    std::unordered_map<xcb_window_t, std::vector<BRect>> fExposures;

    // Shared with other threads.
    std::atomic<bool> fWindowManager{false};
    std::atomic<bool> fLost{false};
    std::atomic<bigtime_t> fClickSpeed{400000};
    std::atomic<int32> fClickDistance{4};
    std::atomic<int32> fCurrentDesktop{0};
    std::atomic<int32> fDesktopCount{1};
    std::atomic<uint32> fModifiers{0};
    std::atomic<xcb_timestamp_t> fLastInputTime{0};
    std::atomic<uint32> fHandledSequence{0};
    std::mutex fPointerMutex;
    BPoint fPointer;
    uint32 fButtons = 0;
    bool fPointerKnown = false;
    std::mutex fMonitorsMutex;
    std::vector<BRect> fMonitors;
    std::vector<BRect> fGivenMonitors; // from VELMOOR_MONITORS
    BRect fScreenFrame;
    // The shared memory of the last screen copy released, for the next one: fresh shared
    // pages fault one by one on both sides, pages kept do not.
    std::mutex fCaptureMutex;
    std::unique_ptr<ShmSegment> fCaptureSegment;
    // The RENDER formats of the root and of 32-bit pixels with alpha, for copies the server
    // makes opaque; 0 when the server cannot (no shared pixmaps).
    bool fCaptureFormatsKnown = false;
    uint32 fRootPictFormat = 0;
    uint32 fArgbPictFormat = 0;
    std::mutex fCursorMutex;
    xcb_font_t fCursorFont = 0;
    bool fCursorContextTried = false;
    xcb_cursor_context_t* fCursorContext = nullptr; // the cursor theme, null without RENDER
};

// The platform's mouse buttons held, from a core event's state.
uint32 ButtonsFromState(uint16 state);

// A monitor layout "WIDTHxHEIGHT+X+Y,..." (see Backend::Monitors); false, and nothing in
// monitors, when any part of it is malformed or a monitor is empty.
bool ParseMonitorLayout(const char* text, std::vector<BRect>* monitors);

} // namespace velmoor::x11

#endif // VELMOOR_X11_CONNECTION_H
