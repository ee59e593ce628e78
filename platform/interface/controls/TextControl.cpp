/*
 * Joins a label and a nested text view into one control: the control draws the label and border,
 * the nested view holds and edits the text. Edits are reported by a message the field posts to
 * itself; when it arrives, the control notes the change and sends its modification message. Return
 * invokes the control at once, while losing the focus invokes it only if a change is outstanding.
 * Changes of size, label or divider lead to one layout step that places the field.
 */
#include <TextControl.h>

#include <Button.h>
#include <ControlLook.h>
#include <LayoutUtils.h>
#include <Message.h>
#include <TextView.h>
#include <Window.h>

#include "interface/WindowPrivate.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32 kMsgTextChanged = '_TCC';

// Pixels between the field's frame and its text.
constexpr float kFieldInset = 2;
constexpr float kTextInset = 4;

} // namespace

namespace velmoor {

// The text view inside a text control: tells the control about changes, Return and focus.
class TextControlField : public BTextView
{
public:
    explicit TextControlField(BTextControl* control)
        : BTextView("_input_", B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS), fControl(control)
    {
    }

    void KeyDown(const char* bytes, int32 numBytes) override
    {
        if (numBytes == 1 && bytes[0] == B_RETURN) {
            // Return applies the field, then presses the window's default button, as in the
            // dialogs of other desktops.
            fControl->_ReturnPressed();
            // The button press is posted, so it is handled after this key event and after the
            // control's own invocation, not inside it.
            BButton* button = Window() != nullptr ? Window()->DefaultButton() : nullptr;
            if (button != nullptr && button->IsEnabled())
                Window()->PostMessage(velmoor::kMsgPressDefaultButton);
            return;
        }
        BTextView::KeyDown(bytes, numBytes);
    }

    void MakeFocus(bool focus) override
    {
        // Stopping here when nothing changes keeps _FocusChanged to real changes; a repeated call
        // would otherwise select the text again or commit it again.
        if (focus == IsFocus())
            return;
        BTextView::MakeFocus(focus);
        fControl->_FocusChanged(focus);
    }

    void MessageReceived(BMessage* message) override
    {
        if (message->what == kMsgTextChanged) {
            // Cleared before the control is told, so that an edit made in response can post a
            // notice of its own.
            fChangePending = false;
            fControl->_TextChanged();
            return;
        }
        BTextView::MessageReceived(message);
    }

protected:
    // Typing, pasting, SetText and SetMaxBytes in the base class change the text through this
    // method and DeleteText, so overriding the two catches them.
    void InsertText(const char* text, int32 length, int32 offset) override
    {
        BTextView::InsertText(text, length, offset);
        _Changed();
    }

    void DeleteText(int32 fromOffset, int32 toOffset) override
    {
        BTextView::DeleteText(fromOffset, toOffset);
        _Changed();
    }

private:
    // One notice for all the changes of one event (SetText deletes, then inserts).
    void _Changed()
    {
        // Without a window nothing is posted, so the initial text set by _Init does not count as a
        // change. Inside a window, replacing "ab" by "cd" calls this twice and posts once.
        if (fChangePending || Window() == nullptr)
            return;
        fChangePending = true;
        Window()->PostMessage(kMsgTextChanged, this);
    }

    BTextControl* fControl;
    bool fChangePending = false;
};

} // namespace velmoor

BTextControl::BTextControl(BRect frame, const char* name, const char* label, const char* text,
                           BMessage* message, uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags | B_WILL_DRAW | B_FRAME_EVENTS)
{
    _Init(text);
}

BTextControl::BTextControl(const char* name, const char* label, const char* text, BMessage* message,
                           uint32 flags)
    : BControl(name, label, message, flags | B_WILL_DRAW | B_FRAME_EVENTS)
{
    _Init(text);
}

BTextControl::BTextControl(const char* label, const char* text, BMessage* message)
    : BControl(nullptr, label, message, B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS)
{
    _Init(text);
}

BTextControl::~BTextControl()
{
    // The field is not deleted here: it is a child view and goes with the view tree.
    delete fModificationMessage;
}

void BTextControl::_Init(const char* text)
{
    fText = new velmoor::TextControlField(this);
    AddChild(fText);
    fText->SetText(text);
    // The control is a target of clicks on its label, not a stop of its own: the field is.
    SetFlags(Flags() & ~B_NAVIGABLE);
    _LayoutField();
}

void BTextControl::AttachedToWindow()
{
    BControl::AttachedToWindow();
    _LayoutField();
}

BRect BTextControl::_FieldFrame() const
{
    BRect bounds = Bounds();
    float divider = fDivider;
    // A negative divider means automatic: a label 40.2 wide with a spacing of 6 starts the field
    // at 41 + 6 = 47, and an empty label starts it at 0.
    if (divider < 0) {
        divider = Label() != nullptr && Label()[0] != '\0'
                      ? std::ceil(StringWidth(Label())) + be_control_look->DefaultLabelSpacing()
                      : 0;
    }
    return BRect(bounds.left + divider, bounds.top, bounds.right, bounds.bottom);
}

void BTextControl::_LayoutField()
{
    // With bounds of 199 by 22 and a divider of 50, the field's frame runs from 50 to 199, the
    // text view from 52 to 197 and from 2 to 20, and the text rectangle inside it from 4 to 141.
    BRect field = _FieldFrame().InsetByCopy(kFieldInset, kFieldInset);
    // A control too small for the insets gets a field of zero extent instead of a negative one.
    // The text rectangle then comes out invalid, and the text view falls back to its bounds.
    if (!field.IsValid())
        field = BRect(field.left, field.top, field.left, field.top);
    fText->MoveTo(field.LeftTop());
    fText->ResizeTo(field.Width(), field.Height());
    BRect textRect = fText->Bounds();
    textRect.InsetBy(kTextInset, 0);
    fText->SetTextRect(textRect);
}

void BTextControl::Draw(BRect updateRect)
{
    uint32 flags = be_control_look->Flags(this);
    // The focus is held by the nested view, so the control has to add the flag itself for the
    // border; the label is drawn without it.
    if (fText->IsFocus() && Window() != nullptr && Window()->IsActive())
        flags |= BControlLook::B_FOCUSED;
    rgb_color base = ViewColor();

    BRect field = _FieldFrame();
    if (Label() != nullptr) {
        BRect labelRect = Bounds();
        labelRect.right = field.left - be_control_look->DefaultLabelSpacing();
        be_control_look->DrawLabel(this, Label(), labelRect, updateRect, base,
                                   flags & ~BControlLook::B_FOCUSED);
    }
    be_control_look->DrawTextControlBorder(this, field, updateRect, base, flags);
}

void BTextControl::MouseDown(BPoint where)
{
    // A click on the label goes to the field.
    if (!fText->IsFocus() && IsEnabled())
        fText->MakeFocus(true);
    BControl::MouseDown(where);
}

void BTextControl::MakeFocus(bool focus)
{
    // The field's own MakeFocus reports back through _FocusChanged, so redrawing and committing
    // happen there, whichever view was asked.
    fText->MakeFocus(focus);
}

void BTextControl::_FocusChanged(bool focused)
{
    Invalidate(_FieldFrame());
    if (focused) {
        // Typing then replaces the old text. When a click brought the focus, the text view goes on
        // to place the caret, which undoes this selection.
        fText->SelectAll();
    } else if (fChangedSinceInvoke) {
        // Leaving the field commits what was typed, as Return does.
        Invoke();
    }
}

void BTextControl::FrameResized(float width, float height)
{
    _LayoutField();
    Invalidate();
    BControl::FrameResized(width, height);
}

void BTextControl::DoLayout()
{
    _LayoutField();
}

void BTextControl::WindowActivated(bool active)
{
    BControl::WindowActivated(active);
    Invalidate(_FieldFrame());
}

void BTextControl::SetEnabled(bool enabled)
{
    if (enabled == IsEnabled())
        return;
    BControl::SetEnabled(enabled);
    fText->MakeEditable(enabled);
    fText->MakeSelectable(enabled);
    // A disabled field is no stop for Tab.
    fText->SetFlags(enabled ? fText->Flags() | B_NAVIGABLE : fText->Flags() & ~B_NAVIGABLE);
    // Giving up the focus runs _FocusChanged, which invokes the control if a change is still
    // outstanding.
    if (!enabled && fText->IsFocus())
        fText->MakeFocus(false);
    fText->SetViewColor(enabled ? ui_color(B_DOCUMENT_BACKGROUND_COLOR)
                                : tint_color(ViewColor(), 0.6f));
    fText->Invalidate();
}

void BTextControl::SetLabel(const char* label)
{
    BControl::SetLabel(label);
    // An automatic divider follows the label's width, so a new label can move the field.
    if (fText != nullptr)
        _LayoutField();
}

void BTextControl::SetText(const char* text)
{
    // In a window this raises the same notice as typing: the modification message is sent, and the
    // text counts as a change to commit when the focus leaves.
    fText->SetText(text);
}

const char* BTextControl::Text() const
{
    return fText->Text();
}

void BTextControl::SetDivider(float position)
{
    // Negative values become 0, so a divider set here does not return to the automatic one.
    position = std::max(position, 0.0f);
    // Owners set it from their own layout passes: the same divider again changes nothing,
    // and asking for another pass then would never end.
    if (position == fDivider)
        return;
    fDivider = position;
    _LayoutField();
    if (Window() != nullptr)
        Invalidate();
    InvalidateLayout();
}

void BTextControl::SetModificationMessage(BMessage* message)
{
    // The control owns this message. Passing the one it already holds must not delete it, since
    // the pointer would be kept.
    if (message != fModificationMessage) {
        delete fModificationMessage;
        fModificationMessage = message;
    }
}

void BTextControl::_TextChanged()
{
    fChangedSinceInvoke = true;
    if (fModificationMessage != nullptr)
        BControl::Invoke(fModificationMessage);
}

void BTextControl::_ReturnPressed()
{
    if (!IsEnabled())
        return;
    Invoke();
}

status_t BTextControl::Invoke(BMessage* message)
{
    // Return followed by leaving the field therefore sends once, unless the text changes in
    // between.
    fChangedSinceInvoke = false;
    return BControl::Invoke(message);
}

void BTextControl::GetPreferredSize(float* width, float* height)
{
    font_height fontHeight;
    GetFontHeight(&fontHeight);
    float textHeight = std::ceil(fontHeight.ascent) + std::ceil(fontHeight.descent);
    float divider = _FieldFrame().left - Bounds().left;
    // Room for about a dozen characters.
    float fieldWidth = std::ceil(StringWidth("0") * 12) + 2 * (kFieldInset + kTextInset);
    if (width != nullptr)
        *width = divider + fieldWidth - 1;
    if (height != nullptr)
        *height = textHeight + 2 * kFieldInset + 4 - 1;
}

BSize BTextControl::MinSize()
{
    float width, height;
    GetPreferredSize(&width, &height);
    float divider = _FieldFrame().left - Bounds().left;
    // Room for three characters. The height is the preferred one here and in MaxSize, so by
    // default only the width can grow.
    float minimum = divider + std::ceil(StringWidth("0") * 3) + 2 * (kFieldInset + kTextInset);
    return BLayoutUtils::ComposeMinSize(ExplicitMinSize(), ExplicitMaxSize(),
                                        BSize(minimum - 1, height));
}

BSize BTextControl::MaxSize()
{
    float width, height;
    GetPreferredSize(&width, &height);
    return BLayoutUtils::ComposeMaxSize(ExplicitMinSize(), ExplicitMaxSize(),
                                        BSize(B_SIZE_UNLIMITED, height));
}
