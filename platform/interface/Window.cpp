/*
 * Puts the public window class on top of WindowPrivate, which holds the frame, the focus, the top
 * view and the connection to the display. Both constructors end in _Init, which must build that
 * object before the other methods can work; the destructor shuts it down again. A message for the
 * window goes to WindowPrivate::Dispatch first and to the ordinary looper handling when that
 * declines it. The other methods largely forward a call or combine a few of the answers, with
 * children kept under the top view and frames given in screen coordinates.
 */
#include <Window.h>

#include <Application.h>
#include <Message.h>
#include <Region.h>
#include <View.h>

#include "app/ApplicationWindows.h"
#include "interface/Backend.h"
#include "interface/WindowPrivate.h"

#include <cmath>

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

} // namespace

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
    // Creates the backend window that SetSizeLimits talks to, so it has to come first.
    fPrivate->Init();
    fPrivate->SetSizeLimits(0, 32767, 0, 32767);
    // The entry counts as not running until the first Show, so an application that quits before
    // then asks the window directly instead of sending a message to a thread that does not exist.
    velmoor::AddLiveWindow(this);
    velmoor::RegisterWindow(this);
}

BWindow::~BWindow()
{
    velmoor::UnregisterWindow(this);
    // Deletes the views but not fPrivate, which the Flags() call below still needs.
    fPrivate->Shutdown();
    velmoor::RemoveLiveWindow(this);
    // By messenger: this runs in the window's thread, the application's lives on its own.
    if (Flags() & B_QUIT_ON_WINDOW_CLOSE)
        velmoor::CurrentApplicationMessenger().SendMessage(B_QUIT_REQUESTED);
}

void BWindow::Quit()
{
    // Gone from the screen at once, whichever thread asks.
    if (!IsHidden())
        Hide();
    // Hiding comes first because this call ends the window: control may not return from it, and
    // the object may be gone.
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
    // Messages for a view skip WindowPrivate; those for the window go on to BLooper only if
    // Dispatch returns false.
    if (handler != this || !fPrivate->Dispatch(message))
        BLooper::DispatchMessage(message, handler);
    // Drawing done outside an update reaches the screen here, once per message, unless an update
    // already posted will present it as well.
    fPrivate->PresentDrawnUnlessUpdating();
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
    // A B_MINIMIZE message stores the new state before it calls this hook, so nothing is sent back
    // to the backend then; a call from the program that changes the state goes through.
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
    // Hides are counted: after two of them on a visible window the first Show leaves the count at
    // 1 and only the second maps it again.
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
    // MoveTo rounds the sum, so small steps do not add up: from left 100, moving by 0.4 lands on
    // 100 each time.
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
    // Sizes are right minus left, one less than the pixels: 99 by 49, if the limits allow it,
    // makes a buffer of 100 by 50.
    fPrivate->ResizeTo(width, height);
}

void BWindow::CenterOnScreen()
{
    velmoor::Backend* backend = velmoor::Backend::Default();
    if (backend == nullptr)
        return;
    BRect screen = backend->ScreenFrame();
    BRect frame = Frame();
    // On a screen 1919 wide that starts at 0, a frame 399 wide goes to 760, leaving 760 pixels on
    // each side.
    MoveTo(std::round(screen.left + (screen.Width() - frame.Width()) / 2),
           std::round(screen.top + (screen.Height() - frame.Height()) / 2));
}

void BWindow::MoveOnMonitor(BPoint where, BPoint anchor)
{
    // The anchor is remembered, so the first show can correct the position again after the layout
    // has set the size.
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
    // Once the loop runs only the window's own thread may update here; before that any caller may.
    if (find_thread(nullptr) != Thread() && IsRunning())
        return;
    fPrivate->UpdateNow();
    // UpdateNow does nothing without a pending area, and earlier drawing would then stay off the
    // screen for now.
    fPrivate->PresentDrawn();
}

void BWindow::DisableUpdates()
{
    fPrivate->DisableUpdates();
}

void BWindow::EnableUpdates()
{
    // Areas invalidated meanwhile were kept, and one update is posted for them when the count is
    // back to zero.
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
