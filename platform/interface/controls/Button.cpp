/*
 * A push button that sends its message on a completed click or on Space or Return. The control
 * value doubles as the pressed look: MouseDown sets it on, MouseMoved switches it as the pointer
 * leaves and comes back, and MouseUp invokes only if the release is inside. Draw adds the default
 * and hover looks from fDefault and fHover. The window also holds a pointer to its default button,
 * which attaching sets and detaching or destruction clears.
 */
#include <Button.h>

#include <ControlLook.h>
#include <Message.h>
#include <OS.h>
#include <Window.h>

#include <algorithm>
#include <cmath>

namespace {

// How long a key press shows the button pushed in.
constexpr bigtime_t kFlashTime = 60000;

} // namespace

BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message,
                 uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags | B_WILL_DRAW)
{
}

BButton::BButton(const char* name, const char* label, BMessage* message, uint32 flags)
    : BControl(name, label, message, flags | B_WILL_DRAW)
{
}

BButton::BButton(const char* label, BMessage* message)
    : BControl(nullptr, label, message, B_WILL_DRAW | B_NAVIGABLE | B_FULL_UPDATE_ON_RESIZE)
{
}

BButton::BButton(BMessage* archive) : BControl(archive) {}

BButton::~BButton()
{
    // The window must not keep a pointer to a destroyed button.
    if (Window() != nullptr && Window()->DefaultButton() == this)
        Window()->SetDefaultButton(nullptr);
}

BArchivable* BButton::Instantiate(BMessage* archive)
{
    if (!validate_instantiation(archive, "BButton"))
        return nullptr;
    return new (std::nothrow) BButton(archive);
}

void BButton::Draw(BRect updateRect)
{
    BRect rect = Bounds();
    rgb_color base = ui_color(B_CONTROL_BACKGROUND_COLOR);
    rgb_color background = ViewColor();
    uint32 flags = be_control_look->Flags(this);
    if (fDefault)
        flags |= BControlLook::B_DEFAULT_BUTTON;
    // While the mouse is held the value alone decides the look, so hover is left out.
    if (fHover && !IsTracking())
        flags |= BControlLook::B_HOVER;

    // The frame call shrinks rect by its one-pixel edge, so the background has to come second to
    // fill just the inside.
    be_control_look->DrawButtonFrame(this, rect, updateRect, base, background, flags);
    be_control_look->DrawButtonBackground(this, rect, updateRect, base, flags);

    rgb_color labelBase = base;
    if (fDefault && IsEnabled())
        labelBase = ui_color(B_CONTROL_HIGHLIGHT_COLOR);
    // Pressed, the label moves down with the button.
    if (flags & BControlLook::B_ACTIVATED)
        rect.OffsetBy(0, 1);
    be_control_look->DrawLabel(this, Label(), rect.InsetByCopy(4, 0), updateRect, labelBase, flags,
                               BAlignment(B_ALIGN_CENTER, B_ALIGN_MIDDLE));
}

void BButton::MouseDown(BPoint where)
{
    if (!IsEnabled()) {
        BControl::MouseDown(where);
        return;
    }
    // Pointer events now keep coming from outside the bounds until the release; without them a
    // drag off the button would leave it pushed in.
    SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS | B_NO_POINTER_HISTORY);
    SetTracking(true);
    SetValue(B_CONTROL_ON);
}

void BButton::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
    bool inside = Bounds().Contains(where) && transit != B_EXITED_VIEW && transit != B_OUTSIDE_VIEW;
    if (IsTracking()) {
        SetValue(inside ? B_CONTROL_ON : B_CONTROL_OFF);
        return;
    }
    if (inside != fHover && IsEnabled()) {
        fHover = inside;
        Invalidate();
    }
    BControl::MouseMoved(where, transit, dragMessage);
}

void BButton::MouseUp(BPoint where)
{
    if (!IsTracking()) {
        BControl::MouseUp(where);
        return;
    }
    SetTracking(false);
    bool inside = Bounds().Contains(where);
    fHover = inside;
    // Invoke comes before the value goes off, so BControl::Invoke still sees B_CONTROL_ON.
    if (inside && Value() == B_CONTROL_ON)
        Invoke();
    SetValue(B_CONTROL_OFF);
}

void BButton::KeyDown(const char* bytes, int32 numBytes)
{
    // BControl::KeyDown would toggle the value and leave it on; a button has to spring back.
    if (IsEnabled() && numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_RETURN)) {
        _Flash();
        return;
    }
    BView::KeyDown(bytes, numBytes);
}

void BButton::AttachedToWindow()
{
    BControl::AttachedToWindow();
    // MakeDefault on a button without a window only sets the flag; the window learns of it here.
    if (fDefault && Window() != nullptr && Window()->DefaultButton() != this)
        Window()->SetDefaultButton(this);
}

void BButton::DetachedFromWindow()
{
    if (Window() != nullptr && Window()->DefaultButton() == this)
        Window()->SetDefaultButton(nullptr);
    BControl::DetachedFromWindow();
}

void BButton::MakeDefault(bool isDefault)
{
    if (isDefault == fDefault)
        return;
    fDefault = isDefault;
    if (Window() != nullptr)
        Invalidate();
}

void BButton::GetPreferredSize(float* width, float* height)
{
    // With a spacing of 10, a label 60 wide gives max(60 + 20 + 4, 70) - 1 = 83, and text 15 high
    // gives 15 + 10 - 1 = 24. A short or null label gets the minimum, 69.
    font_height fontHeight;
    GetFontHeight(&fontHeight);
    float spacing = be_control_look->DefaultItemSpacing();
    float textHeight = std::ceil(fontHeight.ascent + fontHeight.descent);
    // Size units: the pixels less one.
    float h = textHeight + spacing - 1;
    float labelWidth = Label() != nullptr ? std::ceil(StringWidth(Label())) : 0;
    float w = std::max(labelWidth + 2 * spacing + 4, spacing * 7) - 1;
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
}

void BButton::_Flash()
{
    // snooze() holds up the thread for 60 ms, so UpdateIfNeeded() has to draw the pushed-in look
    // first or it would not be seen.
    SetValue(B_CONTROL_ON);
    if (Window() != nullptr) {
        Window()->UpdateIfNeeded();
        snooze(kFlashTime);
    }
    SetValue(B_CONTROL_OFF);
    Invoke();
}
