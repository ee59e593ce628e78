// The display backend as the interface layer sees it: top-level windows with a pixel buffer
// each, input delivered as messages, the screen, cursors and desktop settings. platform/x11
// implements it; nothing above this header knows about X11.
//
// Threads: Backend::Default() and every call here may be made from any thread. A backend window
// delivers its input to its WindowEventSink from the backend's event thread; the sink posts to
// the window's queue, so every event is handled in the window's own thread. Destroying a
// BackendWindow returns only once no delivery to its sink is in progress.
#ifndef VELMOOR_INTERFACE_BACKEND_H
#define VELMOOR_INTERFACE_BACKEND_H

#include <GraphicsDefs.h>
#include <Message.h>
#include <Rect.h>
#include <Region.h>
#include <Window.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace velmoor {

struct CursorData;

// Private message codes between the backend and the window.
constexpr uint32 kMsgExpose = '_EXP';           // "frame" rects (window coordinates) to present
constexpr uint32 kMsgWindowConfigured = '_WCF'; // "frame": the content area in screen coordinates
constexpr uint32 kMsgMouseMotion = '_MMT';      // "be:serial": fetch the coalesced motion

// A window flag of the platform's own: the window is a pop-up (WindowSetup::popup).
constexpr uint32 kPopupWindowFlag = 0x80000000;

// A 32-bit image in memory: B_RGB32 (blue, green, red, alpha bytes) or B_RGBA32.
struct PixelBuffer
{
    uint8* bits = nullptr;
    int32 width = 0;
    int32 height = 0;
    int32 bytesPerRow = 0;
    color_space space = B_RGB32;
    // Device pixels per logical one: width and height are device pixels; what is drawn into
    // the image and the regions presented from it are logical.
    int32 scale = 1;
};

// Pointer motion, coalesced: the backend keeps only the latest one until the window takes it.
struct PointerMotion
{
    BPoint screenWhere; // the window turns it into its own coordinates with its frame
    uint32 buttons = 0;
    uint32 modifiers = 0;
    bigtime_t when = 0;
    bool inside = true; // false when the pointer has left the window
};

// To the windows a drag started from or went over, when it is over: the press that the drag
// took (and its buttons) is over.
constexpr uint32 kMsgDragEnded = '_DGE';
// To the window a drop of this process's drag landed in: "message" holds the dropped message
// (WasDropped() true), for the view under its drop point.
constexpr uint32 kMsgDeliverDrop = '_DRP';

// A drag image: straight (not premultiplied) pixels 0xAARRGGBB, rows from the top, and the
// point of the image that stays under the pointer.
struct DragImage
{
    int32 width = 0;
    int32 height = 0;
    std::vector<uint32> pixels;
    BPoint hotSpot;
};

// The desktop's two text selections.
enum class ClipboardSelection
{
    kClipboard, // copy and paste
    kPrimary    // the text selected last, pasted with the middle button
};

class WindowEventSink
{
public:
    virtual ~WindowEventSink() = default;
    // Queues a message for the window's thread.
    virtual void PostEvent(BMessage* message) = 0;
    // Records a motion; the sink posts one kMsgMouseMotion for a run of motions.
    virtual void PostMotion(const PointerMotion& motion) = 0;
};

// Whether a window goes to its icon or comes back from it.
enum class Minimizing
{
    kMinimize,
    kRestore
};

// Whether a change waits until the server has made it, or is only sent.
enum class CursorSync
{
    kFlush,
    kWaitForServer
};

struct WindowSetup
{
    BRect frame; // content area in screen coordinates
    std::string title;
    window_look look = B_TITLED_WINDOW_LOOK;
    window_feel feel = B_NORMAL_WINDOW_FEEL;
    uint32 flags = 0;
    uint32 workspaces = B_CURRENT_WORKSPACE;
    bool skipTaskbar = false;
    // A pop-up (a menu): no window manager handles it, and while it is mapped it holds the
    // pointer and the keyboard, so that a click anywhere and every key reach it.
    bool popup = false;
};

class BackendWindow
{
public:
    virtual ~BackendWindow() = default;

    virtual void SetTitle(const std::string& title) = 0;
    // The window's icon: for each size its width, height and pixels 0xAARRGGBB.
    virtual void SetIcon(const std::vector<uint32>& icon) = 0;
    // Look, feel and flags as hints to the window manager.
    virtual void SetStyle(window_look look, window_feel feel, uint32 flags) = 0;
    // Whole pixels; min == max fixes that dimension.
    virtual void SetSizeLimits(int32 minWidth, int32 maxWidth, int32 minHeight,
                               int32 maxHeight) = 0;
    virtual void SetWorkspaces(uint32 workspaces) = 0;
    // The workspaces the window is on now (as bits).
    virtual uint32 Workspaces() = 0;

    virtual void Map() = 0;
    // Unmaps and waits until the server has done it.
    virtual void Unmap() = 0;
    virtual void Activate() = 0;
    virtual void Minimize(Minimizing minimizing) = 0;
    // The content area's top left in screen coordinates, and its size in pixels.
    virtual void MoveTo(int32 x, int32 y) = 0;
    virtual void ResizeTo(int32 width, int32 height) = 0;
    // A frame the window was told of (kMsgWindowConfigured, with its "be:notice"), with what
    // the window has asked for since the notice was made in place of what it outdates.
    virtual void UpdateNoticedFrame(int64 notice, BRect* frame)
    {
        (void)notice;
        (void)frame;
    }

    // The image the window draws into, as large as the window. A new size may reallocate it,
    // so take it anew after a resize. Wait for the previous presentation before writing to it.
    virtual PixelBuffer* Buffer() = 0;
    virtual status_t ResizeBuffer(int32 width, int32 height) = 0;
    virtual void WaitForPresent() = 0;
    // Sends the region of the image (window coordinates) to the screen.
    virtual void Present(const BRegion& region) = 0;
    // Waits until the server has handled everything sent so far.
    virtual void Sync() = 0;

    // The pointer shape over the window; null is the default arrow.
    virtual void SetCursor(const std::shared_ptr<const CursorData>& cursor, CursorSync sync) = 0;
};

// Hears what befalls the backend as a whole.
class BackendOwner
{
public:
    virtual ~BackendOwner() = default;
    // The display went away: no window reaches the screen any more. Once, from the backend's
    // event thread.
    virtual void DisplayLost() = 0;
};

class Backend
{
public:
    // The process's one backend, connected on first use; null when there is no display.
    static Backend* Default();
    // Null without connecting when no connection has been made yet.
    static Backend* IfConnected();

    Backend();
    virtual ~Backend() = default;

    // The owner told of the display's loss; the default one asks the application to quit as
    // if the user did, and ends the process should it still run 3 s later.
    void SetOwner(BackendOwner* owner);

    virtual std::unique_ptr<BackendWindow> CreateWindow(const WindowSetup& setup,
                                                        WindowEventSink* sink) = 0;

    // Device pixels per logical one, a whole number chosen once when the backend connects.
    // Everything here is in logical units but the window's image (PixelBuffer::scale) and the
    // screen copies, which are device pixels.
    virtual int32 Scale() { return 1; }

    virtual BRect ScreenFrame() = 0;
    // The monitors' frames in screen coordinates, never empty: the RandR 1.5 monitors, or the
    // whole screen when the server reports none. Kept current as the screen changes.
    //
    // A test may hand the backend a layout before it connects: VELMOOR_MONITORS holds monitors
    // as WIDTHxHEIGHT+X+Y separated by commas, for example "640x800+0+0,640x800+640+0"
    // (Xvfb cannot define RandR monitors). A malformed value is ignored.
    virtual std::vector<BRect> Monitors() = 0;
    // A copy of the area in memory of the backend's own, so that nothing is copied twice: 32-bit
    // pixels (blue, green, red, 255), valid until release(cookie) is called.
    struct ScreenImage
    {
        uint8* bits = nullptr;
        int32 bytesPerRow = 0;
        void (*release)(void* cookie) = nullptr;
        void* cookie = nullptr;
    };
    virtual status_t CaptureScreenImage(clipping_rect area, bool withCursor,
                                        ScreenImage* image) = 0;
    // Copies the area (inside the screen) into 32-bit pixels (blue, green, red, 255).
    virtual status_t CaptureScreen(clipping_rect area, bool withCursor, uint8* bits,
                                   int32 bytesPerRow) = 0;

    virtual bigtime_t ClickSpeed() = 0;
    virtual uint32 Modifiers() = 0;
    // The latest pointer position and buttons the backend knows of.
    virtual void PointerState(BPoint* screenWhere, uint32* buttons) = 0;
    // Moves the pointer relative to where the server has it, so that moves asked for in a
    // quick run all count; the windows get the motion as from the mouse.
    virtual void MovePointerBy(int32 dx, int32 dy) = 0;
    // The desktop's current workspace (from 0).
    virtual int32 CurrentWorkspace() = 0;
    virtual int32 CountWorkspaces() = 0;

    // Frees what the backend made for a cursor (CursorData::handle).
    virtual void ReleaseCursor(uint32 handle) = 0;

    // Starts dragging the message from the press in progress in the source window, the image
    // following the pointer; returns at once, the drag runs in the backend. Views of this
    // process see it as B_MOUSE_MOVED with "be:drag_message" and receive the drop in
    // kMsgDeliverDrop; the windows it went over get kMsgDragEnded when it
    // is over. B_ERROR when no button is held any more (or the pointer is another program's),
    // B_BUSY while another drag runs, B_BAD_VALUE for a message that does not flatten.
    virtual status_t StartDrag(BackendWindow* source, const BMessage& message, DragImage image) = 0;

    // Makes the text the selection's content, offered to every program until another one
    // takes it; B_ERROR when the selection cannot be owned.
    virtual status_t SetClipboardText(const std::string& text, ClipboardSelection selection) = 0;
    // The selection's text (UTF-8), from this program or another one; B_TIMED_OUT when its
    // owner does not answer in time, B_NAME_NOT_FOUND when it is empty or holds no text.
    virtual status_t GetClipboardText(std::string* text, bigtime_t timeout,
                                      ClipboardSelection selection) = 0;

protected:
    void NotifyDisplayLost();

private:
    std::atomic<BackendOwner*> fOwner;
};

} // namespace velmoor

#endif // VELMOOR_INTERFACE_BACKEND_H
