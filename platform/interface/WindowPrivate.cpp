#include "interface/WindowPrivate.h"

#include <Application.h>
#include <Button.h>
#include <Message.h>
#include <Region.h>
#include <Roster.h>
#include <View.h>

#include "app/ApplicationWindows.h"
#include "app/LooperQueue.h"
#include "app/ProcessMemory.h"
#include "interface/Backend.h"
#include "interface/MemoryBackend.h"
#include "interface/Monitors.h"
#include "interface/PixelGeometry.h"
#include "interface/ViewPrivate.h"
#include "interface/WindowIcon.h"
#include "interface/drawing/GlyphImages.h"

#include <algorithm>
#include <cmath>

namespace velmoor {

WindowPrivate::WindowPrivate(BWindow* window, BRect frame, const char* title, window_look look,
                             window_feel feel, uint32 flags, uint32 workspaces, window_type type)
    : fWindow(window), fTitle(title != nullptr ? title : ""), fLook(look), fFeel(feel), fType(type),
      fFlags(flags), fWorkspaces(workspaces)
{
    fFrame = BRect(std::round(frame.left), std::round(frame.top), std::round(frame.right),
                   std::round(frame.bottom));
    if (!fFrame.IsValid())
        fFrame = BRect(fFrame.left, fFrame.top, fFrame.left, fFrame.top);
}

WindowPrivate::~WindowPrivate() = default;

void WindowPrivate::Init()
{
    fTop = new BView(BRect(0, 0, fFrame.Width(), fFrame.Height()), "top view", B_FOLLOW_ALL,
                     B_WILL_DRAW);
    ViewAccess::Attach(fTop, this);

    // Without a display the window draws into memory, so that it behaves the same.
    Backend* backend = Backend::Default();
    if (backend == nullptr)
        backend = MemoryBackend::Get();
    if (fWorkspaces == B_CURRENT_WORKSPACE && !FollowsCurrentWorkspace(fFeel))
        fWorkspaces = 1u << std::clamp(backend->CurrentWorkspace(), 0, 31);
    WindowSetup setup;
    setup.frame = fFrame;
    setup.title = fTitle;
    setup.look = fLook;
    setup.feel = fFeel;
    setup.flags = fFlags;
    setup.workspaces = FollowsCurrentWorkspace(fFeel) ? B_ALL_WORKSPACES : fWorkspaces;
    // A background application's windows stay off the task bar.
    app_info info;
    if (be_app != nullptr && be_app->GetAppInfo(&info) == B_OK)
        setup.skipTaskbar = (info.flags & B_BACKGROUND_APP) != 0;
    setup.popup = (fFlags & kPopupWindowFlag) != 0;
    fBackend = backend->CreateWindow(setup, this);
    if (!fBackend)
        fBackend = MemoryBackend::Get()->CreateWindow(setup, this);
    int32 width = RoundToPixel(fFrame.Width()) + 1;
    int32 height = RoundToPixel(fFrame.Height()) + 1;
    fBackend->ResizeBuffer(width, height);
}

void WindowPrivate::Shutdown()
{
    fBackend->Unmap();
    fMapped = false;
    if (fTop != nullptr) {
        BView* top = fTop;
        delete top;
        fTop = nullptr;
    }
    fFocus = nullptr;
    fCapture = nullptr;
    fMouseView = nullptr;
    fBackend.reset();
    // Whatever still runs finds a window that no longer reaches the display.
    fBackend = MemoryBackend::Get()->CreateWindow(WindowSetup(), this);
}

PixelBuffer* WindowPrivate::BeginDrawing()
{
    if (!fEverDrawn && fCurrentUpdate == nullptr) {
        // Shown but without its first picture yet: that picture draws everything, so drawing
        // now would be lost, and would make an image at the size the layout is about to change.
        std::lock_guard<std::mutex> lock(fShowMutex);
        if (fShowStarted)
            return nullptr;
    }
    return _Canvas();
}

PixelBuffer* WindowPrivate::_Canvas()
{
    fBackend->WaitForPresent();
    return fBackend->Buffer();
}

void WindowPrivate::Drew(clipping_rect area)
{
    if (IsEmpty(area))
        return;
    if (IsEmpty(fDrawn)) {
        fDrawn = area;
        return;
    }
    fDrawn = {std::min(fDrawn.left, area.left), std::min(fDrawn.top, area.top),
              std::max(fDrawn.right, area.right), std::max(fDrawn.bottom, area.bottom)};
}

void WindowPrivate::Invalidate(const BRegion& area)
{
    if (area.CountRects() == 0)
        return;
    fPending.Include(&area);
    _PostUpdate();
}

void WindowPrivate::_PostUpdate()
{
    if (fUpdatePosted || fUpdatesDisabled > 0 || fPending.CountRects() == 0)
        return;
    fUpdatePosted = true;
    BMessage update(kMsgUpdate);
    fWindow->PostMessage(&update);
}

void WindowPrivate::EnableUpdates()
{
    if (fUpdatesDisabled > 0)
        fUpdatesDisabled--;
    _PostUpdate();
}

void WindowPrivate::ViewRemoved(BView* view)
{
    fTreeSerial++;
    if (fFocus == view)
        fFocus = nullptr;
    if (fCapture == view)
        fCapture = nullptr;
    if (fMouseView == view)
        fMouseView = nullptr;
}

void WindowPrivate::ViewHidden(BView* view)
{
    // A hidden view keeps no focus and gets no pointer events.
    for (BView* v = fFocus; v != nullptr; v = ViewAccess::Parent(v)) {
        if (v == view) {
            fFocus->MakeFocus(false);
            break;
        }
    }
    for (BView* v = fMouseView; v != nullptr; v = ViewAccess::Parent(v)) {
        if (v == view) {
            fMouseView = nullptr;
            break;
        }
    }
}

void WindowPrivate::PostEvent(BMessage* message)
{
    // Moves are merged into the one waiting to be handled, but never across another event: a
    // move after a press must reach the window after the press.
    std::lock_guard<std::mutex> lock(fMotionMutex);
    fMotionOpen = false;
    fWindow->PostMessage(message);
}

void WindowPrivate::PostMotion(const PointerMotion& motion)
{
    int64 serial = 0;
    {
        std::lock_guard<std::mutex> lock(fMotionMutex);
        if (fMotionOpen && !fMotions.empty()) {
            fMotions.rbegin()->second = motion;
            return;
        }
        serial = ++fMotionSerial;
        fMotions[serial] = motion;
        fMotionOpen = true;
    }
    BMessage message(kMsgMouseMotion);
    message.AddInt64("be:serial", serial);
    fWindow->PostMessage(&message);
}

// #pragma mark - visibility

void WindowPrivate::Show()
{
    bool start = false;
    {
        std::lock_guard<std::mutex> lock(fShowMutex);
        fShowLevel--;
        if (fShowLevel != 0)
            return;
        if (!fShowStarted) {
            fShowStarted = true;
            start = true;
        } else if (!fMapped) {
            fBackend->Map();
            fMapped = true;
        }
    }
    if (start) {
        MarkWindowRunning(fWindow);
        BMessage show(kMsgShowWindow);
        fWindow->PostMessage(&show);
        if (!fWindow->IsRunning())
            fWindow->Run();
    }
}

void WindowPrivate::Hide()
{
    std::lock_guard<std::mutex> lock(fShowMutex);
    fShowLevel++;
    if (fShowLevel != 1)
        return;
    if (fMapped) {
        fBackend->Unmap();
        fMapped = false;
    }
}

bool WindowPrivate::IsHidden() const
{
    std::lock_guard<std::mutex> lock(fShowMutex);
    return fShowLevel > 0;
}

void WindowPrivate::_HandleShow()
{
    {
        std::lock_guard<std::mutex> lock(fShowMutex);
        if (fShowLevel > 0)
            return;
    }
    fWindow->_UpdateLayout(true);
    _KeepOnMonitor();
    // The first picture is drawn before the window appears, so it never shows up empty, and
    // presented right behind the map: a window the server maps at once (no window manager)
    // shows it without waiting for its exposure, which presents it again. Presented before
    // the map, it would go nowhere.
    BRegion all(fTop->Bounds());
    fPending.Include(&all);
    BRegion drawn;
    _HandleUpdate(&drawn);
    bool mapping = false;
    {
        std::lock_guard<std::mutex> lock(fShowMutex);
        mapping = fShowLevel == 0 && !fMapped;
        if (mapping) {
            fBackend->Map();
            fMapped = true;
            // The icon is drawn once the first picture is on the screen, which it must not
            // hold up: the server's exposure of the new window comes after this.
            fIconPending = true;
        }
    }
    if (drawn.CountRects() > 0)
        fBackend->Present(drawn);
    if (!mapping)
        return;
    // The first picture is on its way to the screen: what only start-up needed can go.
    ReleaseStartupMemory();
}

void WindowPrivate::_PostIconOnce()
{
    if (!fIconPending)
        return;
    fIconPending = false;
    BMessage icon(kMsgSetIcon);
    fWindow->PostMessage(&icon);
}

// #pragma mark - updates

void WindowPrivate::_HandleUpdate(BRegion* unpresented)
{
    fUpdatePosted = false;
    if (fLayoutPosted) {
        fLayoutPosted = false;
        fWindow->_UpdateLayout(false);
    }
    if (fPending.CountRects() == 0 || fUpdatesDisabled > 0) {
        PresentDrawn();
        return;
    }
    PixelBuffer* canvas = _Canvas();
    BRegion region;
    region.Set(fTop->Bounds());
    region.IntersectWith(&fPending);
    fPending.MakeEmpty();
    if (canvas == nullptr) {
        // No buffer could be made: the hooks still run, so that a program behaves the same.
        fCurrentUpdate = &region;
        UpdateChanged();
        ViewAccess::DrawTreeForUpdate(fTop, region);
        fCurrentUpdate = nullptr;
        UpdateChanged();
        return;
    }
    fCurrentUpdate = &region;
    UpdateChanged();
    ForEachView(fTop, [&](BView* view) { ViewAccess::FillViewColor(view, canvas, region); });
    ViewAccess::DrawTreeForUpdate(fTop, region);
    fCurrentUpdate = nullptr;
    UpdateChanged();
    fEverDrawn = true;
    if (!IsEmpty(fDrawn)) {
        region.Include(fDrawn);
        fDrawn = {0, 0, -1, -1};
    }
    if (unpresented != nullptr) {
        *unpresented = region;
        return;
    }
    fBackend->Present(region);
    _PostIconOnce();
}

void WindowPrivate::UpdateNow()
{
    if (fPending.CountRects() > 0)
        _HandleUpdate();
}

void WindowPrivate::PresentDrawn()
{
    if (IsEmpty(fDrawn))
        return;
    BRegion region;
    region.Set(fDrawn);
    fDrawn = {0, 0, -1, -1};
    fBackend->Present(region);
}

void WindowPrivate::PresentDrawnUnlessUpdating()
{
    if (!fUpdatePosted || fUpdatesDisabled > 0)
        PresentDrawn();
}

void WindowPrivate::Sync()
{
    PresentDrawn();
    fBackend->Sync();
}

void WindowPrivate::_HandleExpose(BMessage* message)
{
    BRegion region;
    BRect rect;
    for (int32 i = 0; message->FindRect("frame", i, &rect) == B_OK; i++)
        region.Include(rect);
    if (!fEverDrawn) {
        fPending.Include(&region);
        _PostUpdate();
        return;
    }
    fBackend->Present(region);
    _PostIconOnce();
}

void WindowPrivate::ScheduleLayout()
{
    fLayoutPosted = true;
    if (!fUpdatePosted) {
        fUpdatePosted = true;
        BMessage update(kMsgUpdate);
        fWindow->PostMessage(&update);
    }
}

// #pragma mark - geometry

void WindowPrivate::_ApplySize(int32 width, int32 height)
{
    fBackend->ResizeBuffer(width, height);
    fFrame.right = fFrame.left + width - 1;
    fFrame.bottom = fFrame.top + height - 1;
    ViewAccess::SetFrame(fTop, BRect(0, 0, width - 1, height - 1));
    // A new buffer holds nothing yet.
    BRegion all(fTop->Bounds());
    fPending.Include(&all);
    fEverDrawn = false;
    _PostUpdate();
}

void WindowPrivate::MoveTo(float x, float y)
{
    x = std::round(x);
    y = std::round(y);
    if (x == fFrame.left && y == fFrame.top)
        return;
    fFrame.OffsetTo(x, y);
    fBackend->MoveTo(static_cast<int32>(x), static_cast<int32>(y));
}

void WindowPrivate::MoveOnMonitor(BPoint where, BPoint anchor)
{
    fHasAnchor = true;
    fAnchor = anchor;
    MoveTo(where.x, where.y);
    _KeepOnMonitor();
}

void WindowPrivate::_KeepOnMonitor()
{
    Backend* backend = fHasAnchor ? Backend::Default() : nullptr;
    if (backend == nullptr)
        return;
    BRect frame = KeepOnMonitor(fFrame, MonitorFor(backend->Monitors(), fAnchor));
    MoveTo(frame.left, frame.top);
}

void WindowPrivate::ResizeTo(float width, float height)
{
    width = std::clamp(std::round(width), fMinWidth, fMaxWidth);
    height = std::clamp(std::round(height), fMinHeight, fMaxHeight);
    if (width == fFrame.Width() && height == fFrame.Height())
        return;
    int32 pixelWidth = static_cast<int32>(width) + 1;
    int32 pixelHeight = static_cast<int32>(height) + 1;
    _ApplySize(pixelWidth, pixelHeight);
    // A window of fixed size tells the window manager its new size before asking for it.
    SetSizeLimits(fMinWidth, fMaxWidth, fMinHeight, fMaxHeight);
    fBackend->ResizeTo(pixelWidth, pixelHeight);
    fWindow->FrameResized(width, height);
}

void WindowPrivate::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
    fMinWidth = std::max(0.0f, std::round(minWidth));
    fMaxWidth = std::max(fMinWidth, std::round(std::min(maxWidth, 32767.0f)));
    fMinHeight = std::max(0.0f, std::round(minHeight));
    fMaxHeight = std::max(fMinHeight, std::round(std::min(maxHeight, 32767.0f)));
    int32 minW = static_cast<int32>(fMinWidth) + 1, maxW = static_cast<int32>(fMaxWidth) + 1;
    int32 minH = static_cast<int32>(fMinHeight) + 1, maxH = static_cast<int32>(fMaxHeight) + 1;
    if (fFlags & (B_NOT_RESIZABLE | B_NOT_H_RESIZABLE)) {
        int32 width = RoundToPixel(fFrame.Width()) + 1;
        minW = maxW = std::clamp(width, minW, maxW);
    }
    if (fFlags & (B_NOT_RESIZABLE | B_NOT_V_RESIZABLE)) {
        int32 height = RoundToPixel(fFrame.Height()) + 1;
        minH = maxH = std::clamp(height, minH, maxH);
    }
    fBackend->SetSizeLimits(minW, maxW, minH, maxH);
}

void WindowPrivate::GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
                                  float* maxHeight) const
{
    if (minWidth != nullptr)
        *minWidth = fMinWidth;
    if (maxWidth != nullptr)
        *maxWidth = fMaxWidth;
    if (minHeight != nullptr)
        *minHeight = fMinHeight;
    if (maxHeight != nullptr)
        *maxHeight = fMaxHeight;
}

void WindowPrivate::_HandleConfigured(BMessage* message)
{
    BRect frame;
    if (message->FindRect("frame", &frame) != B_OK)
        return;
    int64 notice = 0;
    if (message->FindInt64("be:notice", &notice) == B_OK)
        fBackend->UpdateNoticedFrame(notice, &frame);
    bool moved = frame.left != fFrame.left || frame.top != fFrame.top;
    bool resized = frame.Width() != fFrame.Width() || frame.Height() != fFrame.Height();
    if (moved) {
        fFrame.OffsetTo(frame.left, frame.top);
        fWindow->FrameMoved(frame.LeftTop());
    }
    if (resized) {
        // A window manager may force a size outside the limits (it maximised a window of fixed
        // size): the window takes it rather than fight, and its view color fills the rest.
        fSizeForced = frame.Width() > fMaxWidth || frame.Height() > fMaxHeight ||
                      frame.Width() < fMinWidth || frame.Height() < fMinHeight;
        _ApplySize(RoundToPixel(frame.Width()) + 1, RoundToPixel(frame.Height()) + 1);
        fWindow->FrameResized(fFrame.Width(), fFrame.Height());
    }
}

// #pragma mark - properties

void WindowPrivate::SetTitle(const char* title)
{
    fTitle = title != nullptr ? title : "";
    fBackend->SetTitle(fTitle);
}

void WindowPrivate::SetStyle(window_look look, window_feel feel, uint32 flags)
{
    fLook = look;
    fFeel = feel;
    fFlags = flags;
    fBackend->SetStyle(look, feel, flags);
    SetSizeLimits(fMinWidth, fMaxWidth, fMinHeight, fMaxHeight);
}

uint32 WindowPrivate::Workspaces() const
{
    if (FollowsCurrentWorkspace(fFeel)) {
        Backend* backend = Backend::IfConnected();
        int32 current = backend != nullptr ? backend->CurrentWorkspace() : 0;
        return 1u << std::clamp(current, 0, 31);
    }
    return fWorkspaces;
}

void WindowPrivate::SetWorkspaces(uint32 workspaces)
{
    if (workspaces == B_CURRENT_WORKSPACE) {
        Backend* backend = Backend::IfConnected();
        workspaces = 1u << std::clamp(backend != nullptr ? backend->CurrentWorkspace() : 0, 0, 31);
    }
    uint32 old = fWorkspaces;
    fWorkspaces = workspaces;
    fBackend->SetWorkspaces(workspaces);
    if (old != workspaces)
        fWindow->WorkspacesChanged(old, workspaces);
}

void WindowPrivate::Activate(bool active)
{
    if (active)
        fBackend->Activate();
}

void WindowPrivate::Minimize(bool minimize)
{
    fMinimized = minimize;
    fBackend->Minimize(minimize ? Minimizing::kMinimize : Minimizing::kRestore);
}

void WindowPrivate::_HandleQuitAsked(BMessage* message)
{
    void* pointer = nullptr;
    if (message->FindPointer("reply", &pointer) != B_OK || pointer == nullptr)
        return;
    bool agreed = fWindow->QuitRequested();
    static_cast<QuitReply*>(pointer)->answer.store(agreed ? QuitReply::kAgreed
                                                          : QuitReply::kRefused);
    if (agreed)
        fWindow->Quit();
}

bool WindowPrivate::Dispatch(BMessage* message)
{
    switch (message->what) {
    case kMsgDeliverDrop: {
        BMessage drop;
        if (message->FindMessage("message", &drop) == B_OK && drop.WasDropped())
            _HandleDrop(&drop);
        return true;
    }
    case kMsgShowWindow:
        _HandleShow();
        return true;
    case kMsgPressDefaultButton: {
        // What the field's message set off travels as messages through this queue, one hop at
        // a time; the press follows the last of them. Bounded, for a queue that never empties.
        int32 hops = message->GetInt32("hops", 0);
        if (CountQueuedMessages(fWindow) > 0 && hops < 32) {
            BMessage again(kMsgPressDefaultButton);
            again.AddInt32("hops", hops + 1);
            fWindow->PostMessage(&again);
            return true;
        }
        BButton* button = fWindow->DefaultButton();
        if (button != nullptr && button->IsEnabled() && !button->IsHidden()) {
            char key = B_RETURN;
            button->KeyDown(&key, 1);
        }
        return true;
    }
    case kMsgUpdate: {
        // What the messages queued before the update change is drawn and presented with it,
        // so a change that touches several views (a control, its readout, another window's
        // message) reaches the screen in one presentation. Bounded, for a queue that never
        // empties.
        int32 hops = message->GetInt32("hops", 0);
        if (CountQueuedMessages(fWindow) > 0 && hops < kMaxUpdateHops) {
            BMessage again(kMsgUpdate);
            again.AddInt32("hops", hops + 1);
            fWindow->PostMessage(&again);
            return true;
        }
        _HandleUpdate();
        // New glyphs (typed text, a readout's new digits) took the stack deep: once the
        // window's start is over its pages go back, as they did at the end of the start.
        if (TakeGlyphsRendered() && fStarted)
            ReleaseUnusedStack();
        return true;
    }
    case kMsgExpose:
        _HandleExpose(message);
        return true;
    case kMsgWindowConfigured:
        _HandleConfigured(message);
        return true;
    case kMsgMouseMotion:
        _HandleMotion(message);
        return true;
    case B_MOUSE_DOWN:
        _HandleMouseDown(message);
        return true;
    case B_MOUSE_UP:
        _HandleMouseUp(message);
        return true;
    case B_MOUSE_MOVED: {
        BMessage drag;
        bool hasDrag = message->FindMessage("be:drag_message", &drag) == B_OK;
        _HandleMouseMoved(message, hasDrag ? &drag : nullptr);
        return true;
    }
    case B_MOUSE_WHEEL_CHANGED:
        _HandleWheel(message);
        return true;
    case B_KEY_DOWN:
    case B_KEY_UP:
        _HandleKey(message, message->what == B_KEY_DOWN);
        return true;
    case B_WINDOW_ACTIVATED:
        _HandleActivated(message->GetBool("active", false));
        return true;
    case B_WORKSPACE_ACTIVATED: {
        int32 workspace = message->GetInt32("workspace", 0);
        bool active = message->GetBool("active", false);
        fWindow->WorkspaceActivated(workspace, active);
        // A window on every workspace redraws, so its views see the new workspace.
        if (FollowsCurrentWorkspace(fFeel))
            fTop->Invalidate();
        return true;
    }
    case B_MINIMIZE: {
        bool minimize = message->GetBool("minimize", true);
        fMinimized = minimize;
        fWindow->Minimize(minimize);
        return true;
    }
    case kMsgQuitAsked:
        _HandleQuitAsked(message);
        return true;
    case kMsgSetIcon:
        if (!(fFlags & kPopupWindowFlag)) {
            if (std::vector<uint32> icon = ApplicationIcon(); !icon.empty())
                fBackend->SetIcon(icon);
            // The window's start is over: its first pictures are drawn and its icon is set.
            ReleaseThreadStartupMemory();
            fStarted = true;
        }
        return true;
    case kMsgDragEnded:
        // The drag took the release: the press is over.
        fButtons = 0;
        fCapture = nullptr;
        fCaptureOptions = 0;
        return true;
    default:
        return false;
    }
}

} // namespace velmoor
