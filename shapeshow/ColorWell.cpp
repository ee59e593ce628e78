/*
 * A control that shows a color and has it edited by a separate picker program. A mouse press,
 * space or return goes through _Press(), which launches the picker with this view's address or
 * activates the one already connected. The picker answers with kOpenConnection, which sets the
 * connection fields, and its later changes arrive in MessageReceived(). After construction the
 * color changes only in SetColor(), which stores it, redraws and invokes the control's message.
 */
#include "ColorWell.h"

#include "ColorWellPrivate.h"

#include <AppDefs.h>
#include <ControlLook.h>
#include <InterfaceDefs.h>
#include <LayoutUtils.h>
#include <Message.h>
#include <Roster.h>
#include <TypeConstants.h>
#include <Window.h>

#include <atomic>
#include <cmath>
#include <new>

namespace {

// In microseconds. _Press() refuses a gap up to and including this, so launches lie at least one
// full second apart.
constexpr bigtime_t kLaunchInterval = 999999;

// Null means system_time(). Relaxed order is enough because the pointer is the only thing passed
// between threads.
std::atomic<velmoor::ColorWellClock> sClock{nullptr};

bigtime_t Now()
{
    velmoor::ColorWellClock clock = sClock.load(std::memory_order_relaxed);
    return clock != nullptr ? clock() : system_time();
}

} // namespace

namespace velmoor {

// An ascent of 11.2 and a descent of 2.9 give 24.1, rounded up to 25.
float ColorWellPreferredHeight(float ascent, float descent)
{
    return ceilf(10 + ascent + descent);
}

float ColorWellPreferredWidth(float height, float labelWidth)
{
    // The first part must match the width in ColorWellBox(); the 12 is added for the space around
    // the label.
    return roundf(static_cast<float>(height * kGoldenRatio)) - 1 + 12 + labelWidth;
}

// The same font as above, 11.2 and 2.9, gives 20.1, rounded up to 21.
float ColorWellMinimumHeight(float ascent, float descent)
{
    return ceilf(6 + ascent + descent);
}

// The box depends on the height alone. At a height of 25 it runs from 2 to 23 vertically, with 4
// left free on either side.
BRect ColorWellBox(float height)
{
    float width = roundf(static_cast<float>(height * kGoldenRatio));
    return BRect(4, 2, width - 1 - 4, height - 2);
}

void SetColorWellClock(ColorWellClock clock)
{
    sClock.store(clock, std::memory_order_relaxed);
}

} // namespace velmoor

BColorWell::BColorWell(BRect frame, const char* name, const char* label, rgb_color color,
                       BMessage* message, uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags), fColor(color),
      fPreferredApp(kColorPickerType), fPreferredSize(B_SIZE_UNSET, B_SIZE_UNSET),
      fConnected(false), fLastLaunchTime(0), fPickerTeam(-1)
{
    font_height fontHeight;
    GetFontHeight(&fontHeight);
    float minimum = velmoor::ColorWellMinimumHeight(fontHeight.ascent, fontHeight.descent);
    // Only the height is raised, and only when too small; a taller frame and any width are kept.
    if (Bounds().Height() < minimum)
        ResizeTo(Bounds().Width(), minimum);
}

BColorWell::BColorWell(const char* name, const char* label, rgb_color color, BMessage* message,
                       uint32 flags)
    : BControl(name, label, message, flags | B_WILL_DRAW | B_NAVIGABLE), fColor(color),
      fPreferredApp(kColorPickerType), fPreferredSize(B_SIZE_UNSET, B_SIZE_UNSET),
      fConnected(false), fLastLaunchTime(0), fPickerTeam(-1)
{
}

BColorWell::BColorWell(const char* label, rgb_color color, BMessage* message)
    : BControl(nullptr, label, message, B_WILL_DRAW | B_NAVIGABLE), fColor(color),
      fPreferredApp(kColorPickerType), fPreferredSize(B_SIZE_UNSET, B_SIZE_UNSET),
      fConnected(false), fLastLaunchTime(0), fPickerTeam(-1)
{
}

BColorWell::BColorWell(BMessage* archive)
    : BControl(archive),
      // The archive holds no color.
      fColor(make_color(0, 0, 0, 255)), fPreferredApp(kColorPickerType),
      fPreferredSize(B_SIZE_UNSET, B_SIZE_UNSET), fConnected(false), fLastLaunchTime(0),
      fPickerTeam(-1)
{
}

BColorWell::~BColorWell()
{
    // The picker must learn that its client is gone. Without a connection there is nobody to tell.
    if (fConnected)
        fPickerMessenger.SendMessage(kCloseConnection);
}

// Gives null when the archive is of another class or memory runs out; otherwise the caller owns
// the new object.
BArchivable* BColorWell::Instantiate(BMessage* archive)
{
    if (!validate_instantiation(archive, "BColorWell"))
        return nullptr;
    return new (std::nothrow) BColorWell(archive);
}

status_t BColorWell::Archive(BMessage* archive, bool deep) const
{
    return BControl::Archive(archive, deep);
}

// The cases end in break, not return, so a message handled in the switch still goes through the
// drop test and on to BControl.
void BColorWell::MessageReceived(BMessage* message)
{
    switch (message->what) {
    // A change from the picker is not sent back to it, unlike a dropped color.
    case B_VALUE_CHANGED: {
        rgb_color color;
        if (FindColor(message, kValueField, &color))
            SetColor(color);
        break;
    }
    case B_CANCEL:
    case kServerQuitting:
        // A late word from a picker closed earlier must not cut off the one opened since.
        if (message->SenderTeam() == fPickerTeam)
            fConnected = false;
        break;
    // The picker's answer to the launch in _Press(). The team noted here is the one that B_CANCEL
    // and kServerQuitting are checked against.
    case kOpenConnection: {
        fConnected = true;
        BMessenger server;
        if (message->FindMessenger(kServerAddressField, &server) == B_OK)
            fPickerMessenger = server;
        // The panel names itself; without its address, the process that said 'open' is it.
        fPickerTeam = server.Team() >= 0 ? server.Team() : message->SenderTeam();
        break;
    }
    default:
        break;
    }

    // A drop that holds no color falls through to the base class.
    if (message->WasDropped()) {
        rgb_color color;
        if (FindFirstColor(message, &color)) {
            SetColor(color);
            if (fConnected) {
                // The bytes as they came, alpha untouched.
                BMessage changed = MakeColorChange(color);
                // The infinite timeout waits for room in the picker's queue rather than losing the
                // change.
                fPickerMessenger.SendMessage(&changed, nullptr, B_INFINITE_TIMEOUT);
            }
            return;
        }
    }
    BControl::MessageReceived(message);
}

BHandler* BColorWell::ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
                                       int32 what, const char* property)
{
    return BControl::ResolveSpecifier(message, index, specifier, what, property);
}

status_t BColorWell::GetSupportedSuites(BMessage* data)
{
    return BControl::GetSupportedSuites(data);
}

void BColorWell::AttachedToWindow()
{
    BControl::AttachedToWindow();
}

void BColorWell::AllAttached()
{
    BControl::AllAttached();
}

void BColorWell::DetachedFromWindow()
{
    BControl::DetachedFromWindow();
}

void BColorWell::AllDetached()
{
    BControl::AllDetached();
}

void BColorWell::Draw(BRect updateRect)
{
    rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
    rgb_color border = ui_color(B_CONTROL_BORDER_COLOR);
    rgb_color background = ui_color(B_CONTROL_BACKGROUND_COLOR);

    // Four nested rectangles: border, background, a second border and the color. The insets add up
    // to 5, so a box whose left edge is at 4 has its color start at 9.
    BRect rect = _ColorWellFrame();
    SetHighColor(border);
    StrokeRect(rect);
    rect.InsetBy(1, 1);
    SetHighColor(background);
    FillRect(rect);
    rect.InsetBy(3, 3);
    SetHighColor(border);
    StrokeRect(rect);
    rect.InsetBy(1, 1);
    SetHighColor(fColor);
    FillRect(rect);

    if (Label() == nullptr)
        return;
    BRect labelRect = Bounds();
    // rect is by now the inner color area, so the label's distance is measured from there and not
    // from the outer border.
    labelRect.left = rect.right + 2 * be_control_look->DefaultLabelSpacing();
    be_control_look->DrawLabel(this, Label(), labelRect, updateRect, panel, 0, nullptr);
}

void BColorWell::MouseDown(BPoint)
{
    // The press's point is not used: the pointer is asked where it is now.
    BPoint where;
    // When _Press() only activated the picker or refused a launch, the base class does not see the
    // press.
    if (_Press(nullptr, &where))
        BControl::MouseDown(where);
}

void BColorWell::MouseUp(BPoint where)
{
    BControl::MouseUp(where);
}

void BColorWell::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
    BControl::MouseMoved(where, transit, dragMessage);
}

void BColorWell::WindowActivated(bool active)
{
    BControl::WindowActivated(active);
}

void BColorWell::KeyDown(const char* bytes, int32 numBytes)
{
    // The base control would toggle the value, which for a well is its color: a key must not
    // turn the user's color black.
    if (IsEnabled() && numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_RETURN)) {
        // A key has no pointer position, so the middle of the box serves as the place of the
        // press.
        BRect box = _ColorWellFrame();
        BPoint center(roundf((box.left + box.right) / 2), roundf((box.top + box.bottom) / 2));
        _Press(&center, nullptr);
        return;
    }
    BControl::KeyDown(bytes, numBytes);
}

void BColorWell::FrameMoved(BPoint newPosition)
{
    BView::FrameMoved(newPosition);
}

void BColorWell::FrameResized(float newWidth, float newHeight)
{
    BView::FrameResized(newWidth, newHeight);
}

void BColorWell::MakeFocus(bool focus)
{
    BControl::MakeFocus(focus);
}

// Either pointer may be null; _ColorWellFrame() asks for the height alone. The result comes from
// the font and label, not from the current frame.
void BColorWell::GetPreferredSize(float* width, float* height)
{
    font_height fontHeight;
    GetFontHeight(&fontHeight);
    float preferredHeight =
        velmoor::ColorWellPreferredHeight(fontHeight.ascent, fontHeight.descent);
    if (height != nullptr)
        *height = preferredHeight;
    if (width != nullptr) {
        float labelWidth = Label() != nullptr ? StringWidth(Label()) : 0;
        *width = velmoor::ColorWellPreferredWidth(preferredHeight, labelWidth);
    }
}

void BColorWell::ResizeToPreferred()
{
    BControl::ResizeToPreferred();
}

// Minimum, maximum and preferred size all fall back on the same computed size, so layouts keep the
// well fixed unless explicit sizes are set.
BSize BColorWell::MinSize()
{
    return BLayoutUtils::ComposeSize(ExplicitMinSize(), _ValidatePreferredSize());
}

BSize BColorWell::MaxSize()
{
    return BLayoutUtils::ComposeSize(ExplicitMaxSize(), _ValidatePreferredSize());
}

BSize BColorWell::PreferredSize()
{
    return BLayoutUtils::ComposeSize(ExplicitPreferredSize(), _ValidatePreferredSize());
}

BAlignment BColorWell::LayoutAlignment()
{
    return BLayoutUtils::ComposeAlignment(ExplicitAlignment(),
                                          BAlignment(B_ALIGN_LEFT, B_ALIGN_MIDDLE));
}

void BColorWell::LayoutInvalidated(bool)
{
    // The unset width is what makes _ValidatePreferredSize() compute the size again, for instance
    // after a new label or font.
    fPreferredSize.Set(B_SIZE_UNSET, B_SIZE_UNSET);
}

// Unpacks 0xRRGGBB: 0xFF8000 becomes red 255, green 128, blue 0. The top byte is ignored, and
// since SetColor() does the rest, setting a value also invokes the control.
void BColorWell::SetValue(int32 value)
{
    SetColor(make_color((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff, 255));
}

status_t BColorWell::Invoke(BMessage* message)
{
    // The caller's message goes before the control's own; with neither there is nothing to send,
    // and B_BAD_VALUE is returned.
    BMessage* notification = message != nullptr ? message : Message();
    if (notification == nullptr)
        return B_BAD_VALUE;
    AddColor(notification, kValueField, fColor);
    notification->AddInt64(kWhenField, system_time());
    return BControl::Invoke(notification);
}

rgb_color BColorWell::Color() const
{
    return fColor;
}

void BColorWell::SetColor(rgb_color color)
{
    // The well keeps opaque colors only, whatever alpha a picker, a drop or a caller brings.
    color.alpha = 255;
    fColor = color;
    // The color may be set before the view is in a window; it is then simply drawn later.
    if (Window() != nullptr)
        Invalidate();
    // Must follow the assignment, because Invoke() reads fColor. It runs even when the new color
    // equals the old one.
    Invoke();
}

// The reverse of SetValue(): red 255, green 128, blue 0 give 0xFF8000, or 16744448. Alpha is left
// out, so the result is never negative.
int32 BColorWell::Value() const
{
    return static_cast<int32>(fColor.red) << 16 | static_cast<int32>(fColor.green) << 8 |
           fColor.blue;
}

const char* BColorWell::PreferredApp() const
{
    return fPreferredApp;
}

// Takes effect at the next launch; with null, _Press() uses kColorPickerType.
void BColorWell::SetPreferredApp(const char* signature)
{
    fPreferredApp = signature;
}

void BColorWell::_ReservedBColorWell1() {}
void BColorWell::_ReservedBColorWell2() {}
void BColorWell::_ReservedBColorWell3() {}
void BColorWell::_ReservedBColorWell4() {}
void BColorWell::_ReservedBColorWell5() {}
void BColorWell::_ReservedBColorWell6() {}
void BColorWell::_ReservedBColorWell7() {}
void BColorWell::_ReservedBColorWell8() {}
void BColorWell::_ReservedBColorWell9() {}
void BColorWell::_ReservedBColorWell10() {}
void BColorWell::_ReservedBColorWell11() {}
void BColorWell::_ReservedBColorWell12() {}
void BColorWell::_ReservedBColorWell13() {}
void BColorWell::_ReservedBColorWell14() {}
void BColorWell::_ReservedBColorWell15() {}
void BColorWell::_ReservedBColorWell16() {}
void BColorWell::_ReservedBColorWell17() {}
void BColorWell::_ReservedBColorWell18() {}
void BColorWell::_ReservedBColorWell19() {}
void BColorWell::_ReservedBColorWell20() {}

// Copies nothing: the target keeps its own color and its own picker connection.
BColorWell& BColorWell::operator=(const BColorWell&)
{
    return *this;
}

// Drawing and key presses share this box. It follows the preferred height, not the bounds, so
// resizing the view does not resize it.
BRect BColorWell::_ColorWellFrame()
{
    float height = 0;
    GetPreferredSize(nullptr, &height);
    return velmoor::ColorWellBox(height);
}

BSize BColorWell::_ValidatePreferredSize()
{
    // The width alone tells whether the cached size is valid, as both are set and unset together.
    if (fPreferredSize.width == B_SIZE_UNSET) {
        float width = 0;
        float height = 0;
        GetPreferredSize(&width, &height);
        fPreferredSize.Set(width, height);
        // Tells the view its layout data is fresh, so that the next invalidation is passed on
        // again and clears the cache.
        ResetLayoutInvalidation();
    }
    return fPreferredSize;
}

// True when the press is to be handled further as a control press; then pointer holds where
// the pointer was.
bool BColorWell::_Press(const BPoint* at, BPoint* pointer)
{
    if (fConnected) {
        if (fPickerMessenger.IsValid()) {
            // One well has one picker: a further press brings its window forward instead of
            // launching another.
            fPickerMessenger.SendMessage(kActivateWindow);
            return false;
        }
        // The picker went away without saying so; without this the well would stay
        // connected to nothing and never launch again.
        fConnected = false;
    }
    bigtime_t now = Now();
    // Between the launch and kOpenConnection the well is not yet connected, so a double click
    // would start two pickers. After a launch at 5000000, a press at 5999999 is ignored and one at
    // 6000000 goes through.
    if (now - fLastLaunchTime <= kLaunchInterval)
        return false;
    fLastLaunchTime = now;

    BPoint where;
    // With no point given, the pointer's position is used and also handed back, so pointer must
    // not be null in that case.
    if (at != nullptr) {
        where = *at;
    } else {
        uint32 buttons = 0;
        GetMouse(&where, &buttons, true);
        *pointer = where;
    }
    BMessage init(kInitiateConnection);
    init.AddString(kTargetNameField, Name());
    // Screen coordinates, because the picker is another program and knows nothing of this view's
    // own.
    init.AddPoint(kInvokePointField, ConvertToScreen(where));
    AddColor(&init, kValueField, Color());
    init.AddInt64(kWhenField, system_time());
    init.AddInt32(kRequestedValuesField, B_RGB_COLOR_TYPE);
    // The address the picker uses to reach MessageReceived().
    init.AddMessenger(kClientAddressField, BMessenger(this));
    be_roster->Launch(fPreferredApp != nullptr ? fPreferredApp : kColorPickerType, &init);
    // Returned whether or not the launch succeeded; a connection exists only once kOpenConnection
    // arrives.
    return true;
}
