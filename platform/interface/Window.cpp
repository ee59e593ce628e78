#include <Window.h>

#include <Application.h>
#include <Button.h>
#include <Message.h>
#include <Region.h>
#include <Roster.h>
#include <View.h>

#include "app/ApplicationWindows.h"
#include "app/LooperQueue.h"
#include "interface/Backend.h"
#include "interface/Monitors.h"
#include "interface/PixelGeometry.h"
#include "interface/ViewPrivate.h"
#include "interface/WindowIcon.h"
#include "interface/WindowPrivate.h"
#include "interface/drawing/Painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

using velmoor::IsEmpty;
using velmoor::RoundToPixel;
using velmoor::ViewAccess;
using velmoor::WindowPrivate;

namespace {

void LookAndFeelFromType(window_type type, window_look* look, window_feel* feel)
{
    switch (type) {
    case B_MODAL_WINDOW:
        *look = B_MODAL_WINDOW_LOOK;
        *feel = B_MODAL_APP_WINDOW_FEEL;
        break;
    case B_DOCUMENT_WINDOW:
        *look = B_DOCUMENT_WINDOW_LOOK;
        *feel = B_NORMAL_WINDOW_FEEL;
        break;
    case B_BORDERED_WINDOW:
        *look = B_BORDERED_WINDOW_LOOK;
        *feel = B_NORMAL_WINDOW_FEEL;
        break;
    case B_FLOATING_WINDOW:
        *look = B_FLOATING_WINDOW_LOOK;
        *feel = B_FLOATING_APP_WINDOW_FEEL;
        break;
    case B_TITLED_WINDOW:
    case B_UNTYPED_WINDOW:
    default:
        *look = B_TITLED_WINDOW_LOOK;
        *feel = B_NORMAL_WINDOW_FEEL;
        break;
    }
}

bool FollowsCurrentWorkspace(window_feel feel)
{
    return feel == B_FLOATING_ALL_WINDOW_FEEL || feel == B_MODAL_ALL_WINDOW_FEEL;
}

// The views of a tree in drawing order: a parent before its children, siblings in order.
template <typename Function>
void ForEachView(BView* view, Function function)
{
    if (view == nullptr || !ViewAccess::IsVisible(view))
        return;
    function(view);
    for (BView* child : ViewAccess::Children(view))
        ForEachView(child, function);
}

} // namespace

// #pragma mark - WindowPrivate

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

    Backend* backend = Backend::Default();
    if (backend == nullptr) {
        _ApplySize(RoundToPixel(fFrame.Width()) + 1, RoundToPixel(fFrame.Height()) + 1);
        return;
    }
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
    if (fBackend) {
        int32 width = RoundToPixel(fFrame.Width()) + 1;
        int32 height = RoundToPixel(fFrame.Height()) + 1;
        fBackend->ResizeBuffer(width, height);
    }
}

void WindowPrivate::Shutdown()
{
    if (fBackend)
        fBackend->Unmap();
    if (fTop != nullptr) {
        BView* top = fTop;
        delete top;
        fTop = nullptr;
    }
    fFocus = nullptr;
    fCapture = nullptr;
    fMouseView = nullptr;
    fBackend.reset();
}

PixelBuffer* WindowPrivate::BeginDrawing()
{
    if (!fBackend)
        return fHeadless.bits != nullptr ? &fHeadless : nullptr;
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
        } else if (fBackend && !fMapped) {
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
    if (fBackend && fMapped) {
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
    // The first picture is drawn before the window appears, so it never shows up empty.
    BRegion all(fTop->Bounds());
    fPending.Include(&all);
    _HandleUpdate();
    std::lock_guard<std::mutex> lock(fShowMutex);
    if (fShowLevel <= 0 && fBackend && !fMapped) {
        fBackend->Map();
        fMapped = true;
        // The icon comes after the first picture, which it must not hold up.
        BMessage icon(kMsgSetIcon);
        fWindow->PostMessage(&icon);
    }
}

// #pragma mark - updates

void WindowPrivate::_HandleUpdate()
{
    fUpdatePosted = false;
    if (fLayoutPosted) {
        fLayoutPosted = false;
        fWindow->_UpdateLayout(false);
    }
    if (fPending.CountRects() == 0 || fUpdatesDisabled > 0)
        return;
    PixelBuffer* canvas = BeginDrawing();
    BRegion region;
    region.Set(fTop->Bounds());
    region.IntersectWith(&fPending);
    fPending.MakeEmpty();
    if (canvas == nullptr) {
        // No display: the hooks still run, so that a program behaves the same.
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
    if (fBackend)
        fBackend->Present(region);
}

void WindowPrivate::UpdateNow()
{
    if (fPending.CountRects() > 0)
        _HandleUpdate();
}

void WindowPrivate::PresentDrawn()
{
    if (IsEmpty(fDrawn) || !fBackend)
        return;
    BRegion region;
    region.Set(fDrawn);
    fDrawn = {0, 0, -1, -1};
    fBackend->Present(region);
}

void WindowPrivate::Sync()
{
    PresentDrawn();
    if (fBackend)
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
    if (fBackend)
        fBackend->Present(region);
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
    if (fBackend) {
        fBackend->ResizeBuffer(width, height);
    } else {
        fHeadlessMemory.assign(size_t(width) * size_t(height) * 4, 0);
        fHeadless = {fHeadlessMemory.data(), width, height, width * 4, B_RGB32};
    }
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
    if (fBackend)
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
    if (fBackend)
        fBackend->ResizeTo(pixelWidth, pixelHeight);
    fWindow->FrameResized(width, height);
}

void WindowPrivate::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
    fMinWidth = std::max(0.0f, std::round(minWidth));
    fMaxWidth = std::max(fMinWidth, std::round(std::min(maxWidth, 32767.0f)));
    fMinHeight = std::max(0.0f, std::round(minHeight));
    fMaxHeight = std::max(fMinHeight, std::round(std::min(maxHeight, 32767.0f)));
    if (!fBackend)
        return;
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
    if (fBackend)
        fBackend->SetTitle(fTitle);
}

void WindowPrivate::SetStyle(window_look look, window_feel feel, uint32 flags)
{
    fLook = look;
    fFeel = feel;
    fFlags = flags;
    if (fBackend)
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
    if (fBackend)
        fBackend->SetWorkspaces(workspaces);
    if (old != workspaces)
        fWindow->WorkspacesChanged(old, workspaces);
}

void WindowPrivate::Activate(bool active)
{
    if (!fBackend)
        return;
    if (active)
        fBackend->Activate();
}

void WindowPrivate::Minimize(bool minimize)
{
    fMinimized = minimize;
    if (fBackend)
        fBackend->Minimize(minimize);
}

// #pragma mark - focus and cursor

void WindowPrivate::SetFocus(BView* view)
{
    if (view != nullptr && ViewAccess::Host(view) != this)
        return;
    fFocus = view;
}

void WindowPrivate::NavigateFocus(bool backward)
{
    std::vector<BView*> navigable;
    ForEachView(fTop, [&](BView* view) {
        if (ViewAccess::Flags(view) & B_NAVIGABLE)
            navigable.push_back(view);
    });
    if (navigable.empty())
        return;
    auto current = std::find(navigable.begin(), navigable.end(), fFocus);
    BView* next = nullptr;
    if (current == navigable.end()) {
        next = backward ? navigable.back() : navigable.front();
    } else if (backward) {
        next = current == navigable.begin() ? navigable.back() : *(current - 1);
    } else {
        next = current + 1 == navigable.end() ? navigable.front() : *(current + 1);
    }
    next->MakeFocus(true);
}

status_t WindowPrivate::SetMouseEventMask(BView* view, uint32 mask, uint32 options)
{
    if (fButtons == 0)
        return B_ERROR; // only during a press
    if (mask & B_POINTER_EVENTS) {
        fCapture = view;
        fCaptureOptions = options;
        fCaptureInside = true;
    }
    return B_OK;
}

void WindowPrivate::PressTakenByDrag()
{
    // Drag motions reach the views under the pointer, the one that started the drag included.
    fCapture = nullptr;
    fCaptureOptions = 0;
}

void WindowPrivate::_UpdateCursor(BView* view, bool sync)
{
    std::shared_ptr<const CursorData> cursor = view != nullptr ? ViewAccess::Cursor(view) : nullptr;
    if (cursor == fShownCursor || !fBackend)
        return;
    fShownCursor = cursor;
    fBackend->SetCursor(cursor, sync);
}

void WindowPrivate::ViewCursorChanged(BView* view, bool sync)
{
    BView* under = fCapture != nullptr ? fCapture : fMouseView;
    if (under == view)
        _UpdateCursor(view, sync);
}

BView* WindowPrivate::ViewAt(BPoint where) const
{
    BView* found = nullptr;
    // The last sibling is on top.
    std::function<void(BView*)> visit = [&](BView* view) {
        if (!ViewAccess::IsVisible(view))
            return;
        BPoint host = where;
        ViewAccess::Validate(view);
        ViewState& state = ViewAccess::State(view);
        clipping_rect r = state.clipRect;
        int32 x = static_cast<int32>(std::floor(host.x));
        int32 y = static_cast<int32>(std::floor(host.y));
        if (x < r.left || x > r.right || y < r.top || y > r.bottom ||
            !ViewAccess::TakesPointerAt(view, x, y))
            return;
        found = view;
        const std::vector<BView*>& children = ViewAccess::Children(view);
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            BView* before = found;
            visit(*it);
            if (found != before)
                return;
        }
    };
    visit(fTop);
    return found;
}

// #pragma mark - input

BPoint WindowPrivate::_PointerMessageFor(BMessage* message, BView* view, BPoint where)
{
    BPoint local = ViewAccess::FromHost(view, where);
    message->RemoveName("where");
    message->AddPoint("where", local);
    message->RemoveName("be:view_where");
    message->AddPoint("be:view_where", local);
    return local;
}

void WindowPrivate::_HandleMouseDown(BMessage* message)
{
    BPoint screen;
    if (message->FindPoint("screen_where", &screen) != B_OK)
        return;
    BPoint where = screen - fFrame.LeftTop();
    uint32 held = static_cast<uint32>(message->GetInt32("buttons", 0));
    // No button of an earlier press is still down: that press ended where this window did not
    // see it (the window was hidden meanwhile), and its view no longer holds the pointer.
    if ((held & fButtons) == 0) {
        fCapture = nullptr;
        fCaptureOptions = 0;
    }
    fButtons = held;
    BView* target = fCapture != nullptr ? fCapture : ViewAt(where);
    if (target == nullptr)
        return;
    uint32 serial = fTreeSerial;
    BPoint local = _PointerMessageFor(message, target, where);
    target->MouseDown(local);
    if (serial != fTreeSerial)
        return;
    ForEachView(fTop, [&](BView* view) {
        if (serial != fTreeSerial || view == target ||
            !(ViewAccess::EventMask(view) & B_POINTER_EVENTS))
            return;
        view->MouseDown(_PointerMessageFor(message, view, where));
    });
}

void WindowPrivate::_HandleMouseUp(BMessage* message)
{
    BPoint screen;
    if (message->FindPoint("screen_where", &screen) != B_OK)
        return;
    BPoint where = screen - fFrame.LeftTop();
    fButtons = static_cast<uint32>(message->GetInt32("buttons", 0));
    BView* target = fCapture != nullptr ? fCapture : ViewAt(where);
    if (fButtons == 0) {
        fCapture = nullptr;
        fCaptureOptions = 0;
    }
    if (target == nullptr)
        return;
    uint32 serial = fTreeSerial;
    target->MouseUp(_PointerMessageFor(message, target, where));
    if (serial != fTreeSerial)
        return;
    ForEachView(fTop, [&](BView* view) {
        if (serial != fTreeSerial || view == target ||
            !(ViewAccess::EventMask(view) & B_POINTER_EVENTS))
            return;
        view->MouseUp(_PointerMessageFor(message, view, where));
    });
    // The pointer may rest over another view now.
    if (serial == fTreeSerial && fButtons == 0) {
        BView* under = ViewAt(where);
        if (under != fMouseView) {
            fMouseView = under;
            _UpdateCursor(under, false);
        }
    }
}

void WindowPrivate::_HandleMotion(BMessage* message)
{
    int64 serial = message->GetInt64("be:serial", 0);
    PointerMotion motion;
    {
        std::lock_guard<std::mutex> lock(fMotionMutex);
        auto found = fMotions.find(serial);
        if (found == fMotions.end())
            return;
        motion = found->second;
        fMotions.erase(found);
        if (fMotions.empty())
            fMotionOpen = false;
    }
    message->what = B_MOUSE_MOVED;
    message->RemoveName("be:serial");
    message->AddInt64("when", motion.when);
    message->AddPoint("screen_where", motion.screenWhere);
    message->AddInt32("buttons", static_cast<int32>(motion.buttons));
    message->AddInt32("modifiers", static_cast<int32>(motion.modifiers));
    if (!motion.inside)
        message->AddBool("be:outside", true);
    _HandleMouseMoved(message, nullptr);
}

void WindowPrivate::_HandleMouseMoved(BMessage* message, const BMessage* dragMessage)
{
    BPoint screen;
    if (message->FindPoint("screen_where", &screen) != B_OK)
        return;
    BPoint where = screen - fFrame.LeftTop();
    fButtons = static_cast<uint32>(message->GetInt32("buttons", 0));
    bool outside = message->GetBool("be:outside", false);
    uint32 serial = fTreeSerial;

    if (fCapture != nullptr) {
        BView* capture = fCapture;
        BPoint local = _PointerMessageFor(message, capture, where);
        bool inside = capture->Bounds().Contains(local);
        uint32 transit = inside ? (fCaptureInside ? B_INSIDE_VIEW : B_ENTERED_VIEW)
                                : (fCaptureInside ? B_EXITED_VIEW : B_OUTSIDE_VIEW);
        fCaptureInside = inside;
        message->RemoveName("be:transit");
        message->AddInt32("be:transit", static_cast<int32>(transit));
        capture->MouseMoved(local, transit, dragMessage);
        return;
    }

    BView* under = outside ? nullptr : ViewAt(where);
    if (under != fMouseView) {
        BView* old = fMouseView;
        fMouseView = under;
        if (old != nullptr) {
            BPoint local = _PointerMessageFor(message, old, where);
            message->RemoveName("be:transit");
            message->AddInt32("be:transit", B_EXITED_VIEW);
            old->MouseMoved(local, B_EXITED_VIEW, dragMessage);
            if (serial != fTreeSerial)
                return;
        }
        if (under != nullptr) {
            _UpdateCursor(under, false);
            BPoint local = _PointerMessageFor(message, under, where);
            message->RemoveName("be:transit");
            message->AddInt32("be:transit", B_ENTERED_VIEW);
            under->MouseMoved(local, B_ENTERED_VIEW, dragMessage);
        } else {
            _UpdateCursor(nullptr, false);
        }
    } else if (under != nullptr) {
        BPoint local = _PointerMessageFor(message, under, where);
        message->RemoveName("be:transit");
        message->AddInt32("be:transit", B_INSIDE_VIEW);
        under->MouseMoved(local, B_INSIDE_VIEW, dragMessage);
    }
    if (serial != fTreeSerial)
        return;
    ForEachView(fTop, [&](BView* view) {
        if (serial != fTreeSerial || view == under ||
            !(ViewAccess::EventMask(view) & B_POINTER_EVENTS))
            return;
        BPoint local = _PointerMessageFor(message, view, where);
        uint32 transit = view->Bounds().Contains(local) ? B_INSIDE_VIEW : B_OUTSIDE_VIEW;
        message->RemoveName("be:transit");
        message->AddInt32("be:transit", static_cast<int32>(transit));
        view->MouseMoved(local, transit, dragMessage);
    });
}

void WindowPrivate::_HandleWheel(BMessage* message)
{
    BPoint screen;
    if (message->FindPoint("screen_where", &screen) != B_OK)
        return;
    BView* target = ViewAt(screen - fFrame.LeftTop());
    if (target != nullptr)
        target->MessageReceived(message);
}

void WindowPrivate::_HandleKey(BMessage* message, bool down)
{
    if (fCapture != nullptr && (fCaptureOptions & B_SUSPEND_VIEW_FOCUS))
        return;
    const char* bytes = nullptr;
    if (message->FindString("bytes", &bytes) != B_OK || bytes == nullptr)
        return;
    int32 length = static_cast<int32>(std::strlen(bytes));
    // Escape closes when it comes up in the window it went down in: an automation tool that
    // sends the release to the window that had the press (xdotool key --window) would find it
    // gone and leave the key held down in the server, which then drops the next Escape.
    if (length == 1 && bytes[0] == B_ESCAPE && (fFlags & B_CLOSE_ON_ESCAPE)) {
        if (down) {
            fEscapeDown = true;
        } else if (fEscapeDown) {
            fEscapeDown = false;
            fWindow->PostMessage(B_QUIT_REQUESTED);
        }
        return;
    }
    if (down && length == 1 && bytes[0] == B_ENTER && fWindow->_HandleDefaultButtonKey(message))
        return;
    BView* target = fFocus;
    if (target == nullptr) {
        // Without a focus view Tab still walks the navigable views.
        if (down && length == 1 && bytes[0] == B_TAB)
            NavigateFocus((message->GetInt32("modifiers", 0) & B_SHIFT_KEY) != 0);
        return;
    }
    if (down)
        target->KeyDown(bytes, length);
    else
        target->KeyUp(bytes, length);
}

void WindowPrivate::_SendActivated(BView* view, bool active)
{
    view->WindowActivated(active);
    for (BView* child : ViewAccess::Children(view))
        _SendActivated(child, active);
}

void WindowPrivate::_HandleActivated(bool active)
{
    if (active == fActive)
        return;
    fActive = active;
    if (!active)
        fEscapeDown = false;
    fWindow->WindowActivated(active);
    _SendActivated(fTop, active);
}

void WindowPrivate::_HandleDrop(BMessage* message)
{
    BPoint screen = message->DropPoint();
    BView* target = ViewAt(screen - fFrame.LeftTop());
    if (target != nullptr && target != fTop)
        target->MessageReceived(message);
    else
        fWindow->MessageReceived(message);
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
    case kMsgUpdate:
        _HandleUpdate();
        return true;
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
        if (fBackend && !(fFlags & kPopupWindowFlag) && !ApplicationIcon().empty())
            fBackend->SetIcon(ApplicationIcon());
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

// #pragma mark - BWindow

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32 workspace)
    : BLooper(title)
{
    window_look look;
    window_feel feel;
    LookAndFeelFromType(type, &look, &feel);
    _Init(frame, title, look, feel, flags, workspace, type);
}

BWindow::BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
                 uint32 workspace)
    : BLooper(title)
{
    _Init(frame, title, look, feel, flags, workspace, B_UNTYPED_WINDOW);
}

void BWindow::_Init(BRect frame, const char* title, window_look look, window_feel feel,
                    uint32 flags, uint32 workspace, window_type type)
{
    fPrivate =
        std::make_unique<WindowPrivate>(this, frame, title, look, feel, flags, workspace, type);
    fPrivate->Init();
    fPrivate->SetSizeLimits(0, 32767, 0, 32767);
    velmoor::AddLiveWindow(this);
    velmoor::RegisterWindow(this);
}

BWindow::~BWindow()
{
    velmoor::UnregisterWindow(this);
    fPrivate->Shutdown();
    velmoor::RemoveLiveWindow(this);
    if ((Flags() & B_QUIT_ON_WINDOW_CLOSE) && be_app != nullptr)
        be_app->PostMessage(B_QUIT_REQUESTED);
}

void BWindow::Quit()
{
    // Gone from the screen at once, whichever thread asks.
    if (!IsHidden())
        Hide();
    BLooper::Quit();
}

void BWindow::_LoopEnded()
{
    BLooper::_LoopEnded();
}

void BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
    if (message == nullptr)
        return;
    if (handler != this || !fPrivate->Dispatch(message))
        BLooper::DispatchMessage(message, handler);
    fPrivate->PresentDrawn();
}

void BWindow::MessageReceived(BMessage* message)
{
    BLooper::MessageReceived(message);
}

void BWindow::FrameMoved(BPoint) {}
void BWindow::FrameResized(float, float) {}
void BWindow::WindowActivated(bool) {}
void BWindow::WorkspacesChanged(uint32, uint32) {}
void BWindow::WorkspaceActivated(int32, bool) {}

void BWindow::Minimize(bool minimize)
{
    if (minimize != fPrivate->IsMinimized())
        fPrivate->Minimize(minimize);
}

void BWindow::Zoom() {}

void BWindow::AddChild(BView* child, BView* before)
{
    TopView()->AddChild(child, before);
}

bool BWindow::RemoveChild(BView* child)
{
    return TopView()->RemoveChild(child);
}

int32 BWindow::CountChildren() const
{
    return TopView()->CountChildren();
}

BView* BWindow::ChildAt(int32 index) const
{
    return TopView()->ChildAt(index);
}

BView* BWindow::FindView(const char* name) const
{
    return TopView()->FindView(name);
}

BView* BWindow::FindView(BPoint point) const
{
    return fPrivate->ViewAt(point);
}

BView* BWindow::CurrentFocus() const
{
    return fPrivate->Focus();
}

BView* BWindow::TopView() const
{
    return fPrivate->TopView();
}

void BWindow::Show()
{
    fPrivate->Show();
}

void BWindow::Hide()
{
    fPrivate->Hide();
}

bool BWindow::IsHidden() const
{
    return fPrivate->IsHidden();
}

bool BWindow::IsMinimized() const
{
    return fPrivate->IsMinimized();
}

void BWindow::Activate(bool active)
{
    fPrivate->Activate(active);
}

bool BWindow::IsActive() const
{
    return fPrivate->IsActive();
}

bool BWindow::IsFront() const
{
    return IsActive();
}

void BWindow::SetTitle(const char* title)
{
    fPrivate->SetTitle(title);
    SetName(title);
}

const char* BWindow::Title() const
{
    return fPrivate->Title();
}

void BWindow::MoveBy(float dx, float dy)
{
    BRect frame = Frame();
    MoveTo(frame.left + dx, frame.top + dy);
}

void BWindow::MoveTo(BPoint point)
{
    MoveTo(point.x, point.y);
}

void BWindow::MoveTo(float x, float y)
{
    fPrivate->MoveTo(x, y);
}

void BWindow::ResizeBy(float dx, float dy)
{
    BRect frame = Frame();
    ResizeTo(frame.Width() + dx, frame.Height() + dy);
}

void BWindow::ResizeTo(float width, float height)
{
    fPrivate->ResizeTo(width, height);
}

void BWindow::CenterOnScreen()
{
    velmoor::Backend* backend = velmoor::Backend::Default();
    if (backend == nullptr)
        return;
    BRect screen = backend->ScreenFrame();
    BRect frame = Frame();
    MoveTo(std::round(screen.left + (screen.Width() - frame.Width()) / 2),
           std::round(screen.top + (screen.Height() - frame.Height()) / 2));
}

void BWindow::MoveOnMonitor(BPoint where, BPoint anchor)
{
    fPrivate->MoveOnMonitor(where, anchor);
}

BRect BWindow::Frame() const
{
    return fPrivate->Frame();
}

BRect BWindow::Bounds() const
{
    BRect frame = Frame();
    return BRect(0, 0, frame.Width(), frame.Height());
}

void BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
    fPrivate->SetSizeLimits(minWidth, maxWidth, minHeight, maxHeight);
}

void BWindow::GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
                            float* maxHeight) const
{
    fPrivate->GetSizeLimits(minWidth, maxWidth, minHeight, maxHeight);
}

window_look BWindow::Look() const
{
    return fPrivate->Look();
}

status_t BWindow::SetLook(window_look look)
{
    fPrivate->SetStyle(look, Feel(), Flags());
    return B_OK;
}

window_feel BWindow::Feel() const
{
    return fPrivate->Feel();
}

status_t BWindow::SetFeel(window_feel feel)
{
    fPrivate->SetStyle(Look(), feel, Flags());
    return B_OK;
}

window_type BWindow::Type() const
{
    return fPrivate->Type();
}

uint32 BWindow::Flags() const
{
    return fPrivate->Flags();
}

status_t BWindow::SetFlags(uint32 flags)
{
    fPrivate->SetStyle(Look(), Feel(), flags);
    return B_OK;
}

uint32 BWindow::Workspaces() const
{
    return fPrivate->Workspaces();
}

void BWindow::SetWorkspaces(uint32 workspaces)
{
    fPrivate->SetWorkspaces(workspaces);
}

void BWindow::UpdateIfNeeded()
{
    if (find_thread(nullptr) != Thread() && IsRunning())
        return;
    fPrivate->UpdateNow();
    fPrivate->PresentDrawn();
}

void BWindow::DisableUpdates()
{
    fPrivate->DisableUpdates();
}

void BWindow::EnableUpdates()
{
    fPrivate->EnableUpdates();
}

void BWindow::Flush() const
{
    fPrivate->PresentDrawn();
}

void BWindow::Sync() const
{
    fPrivate->Sync();
}

bool BWindow::NeedsUpdate() const
{
    return fPrivate->NeedsUpdate();
}

void BWindow::ConvertToScreen(BPoint* point) const
{
    *point += Frame().LeftTop();
}

BPoint BWindow::ConvertToScreen(BPoint point) const
{
    return point + Frame().LeftTop();
}

void BWindow::ConvertFromScreen(BPoint* point) const
{
    *point -= Frame().LeftTop();
}

BPoint BWindow::ConvertFromScreen(BPoint point) const
{
    return point - Frame().LeftTop();
}

void BWindow::ConvertToScreen(BRect* rect) const
{
    rect->OffsetBy(Frame().LeftTop());
}

BRect BWindow::ConvertToScreen(BRect rect) const
{
    return rect.OffsetByCopy(Frame().left, Frame().top);
}

void BWindow::ConvertFromScreen(BRect* rect) const
{
    rect->OffsetBy(-Frame().left, -Frame().top);
}

BRect BWindow::ConvertFromScreen(BRect rect) const
{
    return rect.OffsetByCopy(-Frame().left, -Frame().top);
}
