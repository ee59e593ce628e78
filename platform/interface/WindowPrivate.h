// The inner working of a BWindow: its view host (update region, presenting), the sink the
// backend delivers input to, and the routing of pointer and key events to views.
//
// Threads: the event sink's two calls come from the backend's event thread and only post to
// the window's queue. Show() and Hide() may come from any thread (fShowMutex). Everything else
// runs in the window's thread or with the window locked.
//
// Seams for drag and drop: a B_MOUSE_MOVED posted to the window with a message field
// "be:drag_message" (and "screen_where", "buttons") reaches the view under the pointer as
// MouseMoved(where, transit, dragged message); a drop is posted as kMsgDeliverDrop with the
// dropped message (WasDropped() true) in "message", which goes to the MessageReceived() of the
// view under its drop point (screen coordinates). A dropped message posted to the window
// itself, as by a view that passes a drop on, is the window's like any other message.
#ifndef VELMOOR_INTERFACE_WINDOW_PRIVATE_H
#define VELMOOR_INTERFACE_WINDOW_PRIVATE_H

#include <Window.h>

#include "interface/Backend.h"
#include "interface/ViewHost.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velmoor {

constexpr uint32 kMsgShowWindow = '_SHW';
constexpr uint32 kMsgUpdate = '_UPD'; // "hops": how often it let queued messages go first
// An update goes behind the messages queued before it at most this often.
constexpr int32 kMaxUpdateHops = 8;
constexpr uint32 kMsgLayoutWindow = '_LAY';
constexpr uint32 kMsgSetIcon = '_ICN';
constexpr uint32 kMsgQuitAsked = '_QAW'; // "reply" pointer: the application asks to close
// Presses the default button once what is queued before it has been handled ("hops": how often
// it went to the back of the queue), so that a field applied first has its effect first.
constexpr uint32 kMsgPressDefaultButton = '_PDB';

inline bool FollowsCurrentWorkspace(window_feel feel)
{
    return feel == B_FLOATING_ALL_WINDOW_FEEL || feel == B_MODAL_ALL_WINDOW_FEEL;
}

// The answer a window gives to the application's closer.
struct QuitReply
{
    static constexpr int32 kWaiting = 0;
    static constexpr int32 kAgreed = 1;
    static constexpr int32 kRefused = 2;
    std::atomic<int32> answer{kWaiting};
};

class WindowPrivate : public ViewHost, public WindowEventSink
{
public:
    WindowPrivate(BWindow* window, BRect frame, const char* title, window_look look,
                  window_feel feel, uint32 flags, uint32 workspaces, window_type type);
    ~WindowPrivate() override;

    // Creates the backend window and the top view; called at the end of construction.
    void Init();
    // Deletes the views and the backend window, from the window's destructor.
    void Shutdown();

    // ViewHost
    BWindow* HostWindow() override { return fWindow; }
    BView* TopView() override { return fTop; }
    PixelBuffer* BeginDrawing() override;
    void Drew(clipping_rect area) override;
    const BRegion* CurrentUpdate() override { return fCurrentUpdate; }
    void Invalidate(const BRegion& area) override;
    BPoint ScreenOffset() override { return fFrame.LeftTop(); }
    void ViewRemoved(BView* view) override;

    // WindowEventSink (backend thread)
    void PostEvent(BMessage* message) override;
    void PostMotion(const PointerMotion& motion) override;

    // Visibility (any thread)
    void Show();
    void Hide();
    bool IsHidden() const;

    // Handling in the window's thread; true when the message was one of ours.
    bool Dispatch(BMessage* message);
    // Presents what was drawn outside updates (Flush, Sync).
    void PresentDrawn();
    // After every message: the same, unless an update is on its way, which then presents it
    // with what it draws, in one go.
    void PresentDrawnUnlessUpdating();
    void UpdateNow();
    void Sync();

    // Geometry (window thread or locked)
    BRect Frame() const { return fFrame; }
    void MoveTo(float x, float y);
    void MoveOnMonitor(BPoint where, BPoint anchor);
    void ResizeTo(float width, float height);
    void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
    void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight) const;
    // The window manager holds the window at a size outside its limits.
    bool SizeForced() const { return fSizeForced; }

    // Properties
    void SetTitle(const char* title);
    const char* Title() const { return fTitle.c_str(); }
    void SetStyle(window_look look, window_feel feel, uint32 flags);
    window_look Look() const { return fLook; }
    window_feel Feel() const { return fFeel; }
    window_type Type() const { return fType; }
    uint32 Flags() const { return fFlags; }
    uint32 Workspaces() const;
    void SetWorkspaces(uint32 workspaces);
    void Activate(bool active);
    bool IsActive() const { return fActive; }
    void Minimize(bool minimize);
    bool IsMinimized() const { return fMinimized; }

    // Views and input
    BView* Focus() const { return fFocus; }
    void SetFocus(BView* view);
    void NavigateFocus(bool backward);
    status_t SetMouseEventMask(BView* view, uint32 mask, uint32 options);
    void ViewCursorChanged(BView* view, CursorSync sync);
    void ViewHidden(BView* view);
    BView* ViewAt(BPoint windowWhere) const;
    void ScheduleLayout();

    // Drag and drop: the backend window a drag starts from, and the press a drag takes over
    // (its pointer events go to the drag until kMsgDragEnded ends it).
    BackendWindow* DisplayWindow() const { return fBackend.get(); }
    void PressTakenByDrag();

    void DisableUpdates() { fUpdatesDisabled++; }
    void EnableUpdates();
    bool NeedsUpdate() const { return fPending.CountRects() > 0; }

private:
    void _HandleShow();
    // Draws what is pending and presents it, or gives the region back in unpresented.
    void _HandleUpdate(BRegion* unpresented = nullptr);
    // The image, once a presentation no longer reads it.
    PixelBuffer* _Canvas();
    void _HandleExpose(BMessage* message);
    void _PostIconOnce();
    void _HandleConfigured(BMessage* message);
    void _HandleMouseDown(BMessage* message);
    void _HandleMouseUp(BMessage* message);
    void _HandleMouseMoved(BMessage* message, const BMessage* dragMessage);
    // The same press or release for the views but the target that take every pointer event
    // (B_POINTER_EVENTS), until a hook changes the view tree (serial).
    void _SendToPointerListeners(BMessage* message, BPoint where, BView* target, uint32 serial,
                                 void (BView::*hook)(BPoint));
    void _HandleMotion(BMessage* message);
    void _HandleWheel(BMessage* message);
    void _HandleKey(BMessage* message, bool down);
    void _HandleActivated(bool active);
    void _HandleDrop(BMessage* message);
    void _HandleQuitAsked(BMessage* message);
    void _ApplySize(int32 width, int32 height);
    void _KeepOnMonitor();
    void _UpdateCursor(BView* view, CursorSync sync);
    // Prepares the current message for a view's pointer hook; returns the view's point.
    BPoint _PointerMessageFor(BMessage* message, BView* view, BPoint windowWhere);
    void _PostUpdate();
    void _SendActivated(BView* view, bool active);

    BWindow* fWindow;
    BView* fTop = nullptr;
    std::unique_ptr<BackendWindow> fBackend; // never null: in memory without a display

    std::string fTitle;
    window_look fLook;
    window_feel fFeel;
    window_type fType;
    uint32 fFlags;
    uint32 fWorkspaces;
    BRect fFrame; // content area, screen coordinates
    float fMinWidth = 0;
    float fMaxWidth = 32768;
    float fMinHeight = 0;
    float fMaxHeight = 32768;
    bool fActive = false;
    bool fEscapeDown = false; // Escape went down in this window and has not come up
    bool fMinimized = false;
    bool fSizeForced = false;

    mutable std::mutex fShowMutex;
    int32 fShowLevel = 1;
    bool fShowStarted = false;
    bool fMapped = false;

    // The point whose monitor the window stays on (MoveOnMonitor).
    bool fHasAnchor = false;
    BPoint fAnchor;

    BRegion fPending;
    bool fUpdatePosted = false;
    bool fLayoutPosted = false;
    bool fEverDrawn = false;
    bool fIconPending = false; // mapped, and the icon waits for the first picture on the screen
    bool fStarted = false;     // its first pictures drawn and its icon set
    int32 fUpdatesDisabled = 0;
    const BRegion* fCurrentUpdate = nullptr;
    clipping_rect fDrawn = {0, 0, -1, -1};

    BView* fFocus = nullptr;
    BView* fCapture = nullptr;
    uint32 fCaptureOptions = 0;
    bool fCaptureInside = false;
    BView* fMouseView = nullptr;
    uint32 fButtons = 0;
    uint32 fTreeSerial = 0; // bumped when a view leaves, to stop a delivery in progress
    std::shared_ptr<const CursorData> fShownCursor;

    std::mutex fMotionMutex;
    std::map<int64, PointerMotion> fMotions;
    int64 fMotionSerial = 0;
    bool fMotionOpen = false;
};

struct WindowAccess
{
    static WindowPrivate* Private(BWindow* window) { return window->fPrivate.get(); }
};

// The window list and the application's closer (WindowList.cpp).
void AddLiveWindow(BWindow* window);
void MarkWindowRunning(BWindow* window);
void RemoveLiveWindow(BWindow* window);

} // namespace velmoor

#endif // VELMOOR_INTERFACE_WINDOW_PRIVATE_H
