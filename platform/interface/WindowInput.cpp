// The routing of pointer and key events to the views of a window, its focus and its cursor.
#include "interface/WindowPrivate.h"

#include <Message.h>
#include <View.h>

#include "interface/ViewPrivate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace velmoor {

// #pragma mark - focus and cursor

void WindowPrivate::SetFocus(BView* view)
{
    // fFocus must point into this window's tree, so a view of another window is ignored; null
    // clears the focus.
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
    // Wraps at both ends: with three views and the focus on the third, forward goes to the first.
    // A focus outside the list counts as none, and the walk starts at the first view, or at the
    // last when going backward.
    auto current = std::find(navigable.begin(), navigable.end(), fFocus);
    BView* next = nullptr;
    if (current == navigable.end()) {
        next = backward ? navigable.back() : navigable.front();
    } else if (backward) {
        next = current == navigable.begin() ? navigable.back() : *(current - 1);
    } else {
        next = current + 1 == navigable.end() ? navigable.front() : *(current + 1);
    }
    // Through the view's virtual method rather than SetFocus, so that a subclass takes part in the
    // change.
    next->MakeFocus(true);
}

status_t WindowPrivate::SetMouseEventMask(BView* view, uint32 mask, uint32 options)
{
    if (fButtons == 0)
        return B_ERROR; // only during a press
    if (mask & B_POINTER_EVENTS) {
        fCapture = view;
        fCaptureOptions = options;
        // Taken as inside from the start, so a first motion outside the bounds reports
        // B_EXITED_VIEW, not B_OUTSIDE_VIEW.
        fCaptureInside = true;
    }
    return B_OK;
}

void WindowPrivate::PressTakenByDrag()
{
    // Drag motions reach the views under the pointer, the one that started the drag included.
    fCapture = nullptr;
    // fButtons is left as it is: the drag takes the release, and kMsgDragEnded clears the buttons
    // later.
    fCaptureOptions = 0;
}

void WindowPrivate::_UpdateCursor(BView* view, CursorSync sync)
{
    std::shared_ptr<const CursorData> cursor = view != nullptr ? ViewAccess::Cursor(view) : nullptr;
    if (cursor == fShownCursor)
        return;
    fShownCursor = cursor;
    fBackend->SetCursor(cursor, sync);
}

void WindowPrivate::ViewCursorChanged(BView* view, CursorSync sync)
{
    // The capturing view decides the cursor during a press, else the one under the pointer.
    // Another view's new cursor is picked up when the pointer enters it.
    BView* under = fCapture != nullptr ? fCapture : fMouseView;
    if (under == view)
        _UpdateCursor(view, sync);
}

// Goes down from the top view in window coordinates, keeping in found the deepest view that takes
// the point. A view that is hidden or misses the point shuts out its children too.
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
        // Floor and not a plain cast, which would turn -0.5 into 0 and count a point just outside
        // as inside.
        int32 x = static_cast<int32>(std::floor(host.x));
        int32 y = static_cast<int32>(std::floor(host.y));
        if (x < r.left || x > r.right || y < r.top || y > r.bottom ||
            !ViewAccess::TakesPointerAt(view, x, y))
            return;
        found = view;
        const std::vector<BView*>& children = ViewAccess::Children(view);
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            BView* before = found;
            // If found changed, this child took the point and the siblings beneath it are not
            // tried; if no child takes it, the parent stays the answer.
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
    // One message serves several views in turn. Adding appends, so without the removal a reader
    // would still get the first view's point.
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
    // Has to be set before MouseDown runs, as SetMouseEventMask refuses when no button is down. A
    // second button keeps the capture: held 3 against an earlier 1 shares a bit.
    fButtons = held;
    BView* target = fCapture != nullptr ? fCapture : ViewAt(where);
    if (target == nullptr)
        return;
    // ViewRemoved raises this number. When a hook has removed a view, target and the others may be
    // gone, so the handlers compare it after a hook and stop on a change.
    uint32 serial = fTreeSerial;
    BPoint local = _PointerMessageFor(message, target, where);
    target->MouseDown(local);
    if (serial != fTreeSerial)
        return;
    _SendToPointerListeners(message, where, target, serial, &BView::MouseDown);
}

void WindowPrivate::_SendToPointerListeners(BMessage* message, BPoint where, BView* target,
                                            uint32 serial, void (BView::*hook)(BPoint))
{
    ForEachView(fTop, [&](BView* view) {
        // The number is tested before view is touched. The target is left out because it has had
        // the event already.
        if (serial != fTreeSerial || view == target ||
            !(ViewAccess::EventMask(view) & B_POINTER_EVENTS))
            return;
        (view->*hook)(_PointerMessageFor(message, view, where));
    });
}

void WindowPrivate::_HandleMouseUp(BMessage* message)
{
    BPoint screen;
    if (message->FindPoint("screen_where", &screen) != B_OK)
        return;
    BPoint where = screen - fFrame.LeftTop();
    fButtons = static_cast<uint32>(message->GetInt32("buttons", 0));
    // Chosen before the capture is cleared, so the capturing view gets its own release. With two
    // buttons down the capture lasts until the second is up.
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
    _SendToPointerListeners(message, where, target, serial, &BView::MouseUp);
    // The pointer may rest over another view now.
    if (serial == fTreeSerial && fButtons == 0) {
        BView* under = ViewAt(where);
        if (under != fMouseView) {
            fMouseView = under;
            _UpdateCursor(under, CursorSync::kFlush);
        }
    }
}

void WindowPrivate::_HandleMotion(BMessage* message)
{
    int64 serial = message->GetInt64("be:serial", 0);
    PointerMotion motion;
    {
        std::lock_guard<std::mutex> lock(fMotionMutex);
        // PostMotion overwrites the waiting entry, so the message carries only its key: after
        // three quick moves this one message finds the third position.
        auto found = fMotions.find(serial);
        if (found == fMotions.end())
            return;
        motion = found->second;
        // Removed under the same lock as the read, so a later move cannot be merged into an entry
        // already used.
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
        // Leaving the bounds gives B_EXITED_VIEW once and then B_OUTSIDE_VIEW; coming back gives
        // B_ENTERED_VIEW once and then B_INSIDE_VIEW.
        uint32 transit = inside ? (fCaptureInside ? B_INSIDE_VIEW : B_ENTERED_VIEW)
                                : (fCaptureInside ? B_EXITED_VIEW : B_OUTSIDE_VIEW);
        fCaptureInside = inside;
        message->RemoveName("be:transit");
        message->AddInt32("be:transit", static_cast<int32>(transit));
        capture->MouseMoved(local, transit, dragMessage);
        // A captured motion goes to no other view, pointer listeners included, and leaves the
        // cursor alone.
        return;
    }

    BView* under = outside ? nullptr : ViewAt(where);
    if (under != fMouseView) {
        BView* old = fMouseView;
        // Stored before the hooks run, so that ViewRemoved can clear it if one of them takes the
        // view away.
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
            _UpdateCursor(under, CursorSync::kFlush);
            BPoint local = _PointerMessageFor(message, under, where);
            message->RemoveName("be:transit");
            message->AddInt32("be:transit", B_ENTERED_VIEW);
            under->MouseMoved(local, B_ENTERED_VIEW, dragMessage);
        } else {
            _UpdateCursor(nullptr, CursorSync::kFlush);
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
        // A listener hears only inside or outside, judged by its own bounds, even when another
        // view covers it.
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
    // The wheel goes by the pointer alone; focus and capture play no part.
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
            // The press only arms the close. A release with no press in this window is swallowed
            // without closing it.
            fEscapeDown = true;
        } else if (fEscapeDown) {
            fEscapeDown = false;
            fWindow->PostMessage(B_QUIT_REQUESTED);
        }
        return;
    }
    // Comes before the focus view; when the button declines, Return goes on below like another
    // key.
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
    // Stored first, so that fActive already holds the new state while the hooks run.
    fActive = active;
    // The release may go to another window now, and a later one must not close this one.
    if (!active)
        fEscapeDown = false;
    fWindow->WindowActivated(active);
    _SendActivated(fTop, active);
}

void WindowPrivate::_HandleDrop(BMessage* message)
{
    BPoint screen = message->DropPoint();
    BView* target = ViewAt(screen - fFrame.LeftTop());
    // The top view only carries the window's children, so a drop on bare background is the
    // window's to handle, as is one outside every view.
    if (target != nullptr && target != fTop)
        target->MessageReceived(message);
    else
        fWindow->MessageReceived(message);
}

} // namespace velmoor
