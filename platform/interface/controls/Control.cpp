/*
 * The base of the controls: a BView that holds a label, an int32 value and an enabled state,
 * joined with a BInvoker that sends a message. Setters ignore an unchanged value, store a new one
 * and ask for a redraw only when there is a window. Setting a value never sends anything by
 * itself; input handlers call SetValue and then Invoke, which writes the current value into a copy
 * of the message. Most of the other hooks pass straight on to BView.
 */
#include <Control.h>

#include <Errors.h>
#include <Looper.h>
#include <Message.h>
#include <OS.h>
#include <Window.h>

#include "interface/controls/InvokedMessage.h"

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
                   uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags), BInvoker(message, nullptr, nullptr)
{
    SetLabel(label);
}

BControl::BControl(const char* name, const char* label, BMessage* message, uint32 flags)
    : BView(name, flags), BInvoker(message, nullptr, nullptr)
{
    SetLabel(label);
}

BControl::BControl(BMessage* archive) : BView(archive)
{
    if (archive == nullptr)
        return;
    const char* label = nullptr;
    if (archive->FindString("_label", &label) == B_OK)
        SetLabel(label);
    // The fields are set directly, since nothing is on screen yet to redraw.
    fValue = archive->GetInt32("_val", B_CONTROL_OFF);
    bool disabled = false;
    if (archive->FindBool("_disable", &disabled) == B_OK)
        fEnabled = !disabled;
    BMessage* model = new BMessage;
    // SetMessage takes ownership of the model; when the archive holds none, it has to be freed
    // here.
    if (archive->FindMessage("_msg", model) == B_OK)
        SetMessage(model);
    else
        delete model;
}

BControl::~BControl() = default;

BArchivable* BControl::Instantiate(BMessage* archive)
{
    if (!validate_instantiation(archive, "BControl"))
        return nullptr;
    return new (std::nothrow) BControl(archive);
}

status_t BControl::Archive(BMessage* archive, bool deep) const
{
    // Only what differs from the defaults is written, and the archive constructor fills in the
    // same defaults for missing entries. fHasLabel keeps a null label apart from an empty one.
    status_t status = BView::Archive(archive, deep);
    if (status == B_OK && fHasLabel)
        status = archive->AddString("_label", fLabel.c_str());
    if (status == B_OK && fValue != B_CONTROL_OFF)
        status = archive->AddInt32("_val", fValue);
    if (status == B_OK && !fEnabled)
        status = archive->AddBool("_disable", true);
    if (status == B_OK && Message() != nullptr)
        status = archive->AddMessage("_msg", Message());
    return status;
}

void BControl::AttachedToWindow()
{
    if (Parent() != nullptr) {
        rgb_color color = Parent()->ViewColor();
        // A transparent parent has no color to take over, so the control then keeps its own.
        if (color != B_TRANSPARENT_COLOR) {
            SetViewColor(color);
            SetLowColor(color);
        }
    }
    // A target set before attaching is kept; the window is only the fallback.
    if (!Messenger().IsValid())
        SetTarget(Window());
    BView::AttachedToWindow();
}

void BControl::DetachedFromWindow()
{
    BView::DetachedFromWindow();
}

void BControl::AllAttached()
{
    BView::AllAttached();
}

void BControl::AllDetached()
{
    BView::AllDetached();
}

void BControl::WindowActivated(bool active)
{
    BView::WindowActivated(active);
    // BControlLook shows the focus only in an active window, so the focused control has to be
    // redrawn when activation changes.
    if (IsFocus())
        Invalidate();
}

void BControl::MessageReceived(BMessage* message)
{
    BView::MessageReceived(message);
}

void BControl::MakeFocus(bool focus)
{
    if (focus == IsFocus())
        return;
    // The flag is up only while BView changes the focus and the redraw is requested, so code
    // reading it then can tell that a change is under way.
    fFocusChanging = true;
    BView::MakeFocus(focus);
    Invalidate();
    fFocusChanging = false;
}

void BControl::KeyDown(const char* bytes, int32 numBytes)
{
    if (fEnabled && numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_RETURN)) {
        // Any value other than off turns to off. The value changes before Invoke, so the message
        // carries the new one.
        SetValue(Value() == B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF);
        Invoke();
        return;
    }
    BView::KeyDown(bytes, numBytes);
}

void BControl::MouseDown(BPoint where)
{
    BView::MouseDown(where);
}

void BControl::MouseUp(BPoint where)
{
    BView::MouseUp(where);
}

void BControl::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
    BView::MouseMoved(where, transit, dragMessage);
}

void BControl::SetLabel(const char* label)
{
    bool hasLabel = label != nullptr;
    // Null and "" count as different labels, though fLabel is empty for both.
    if (hasLabel == fHasLabel && (!hasLabel || fLabel == label))
        return;
    fHasLabel = hasLabel;
    fLabel = hasLabel ? label : "";
    if (Window() != nullptr)
        Invalidate();
    // The label may affect the preferred size, so the layout is asked to measure again.
    InvalidateLayout();
}

const char* BControl::Label() const
{
    // The pointer leads into fLabel, so it holds only until the next change of label.
    return fHasLabel ? fLabel.c_str() : nullptr;
}

void BControl::SetValue(int32 value)
{
    if (value == fValue)
        return;
    fValue = value;
    if (Window() != nullptr)
        Invalidate();
}

void BControl::SetEnabled(bool enabled)
{
    if (enabled == fEnabled)
        return;
    fEnabled = enabled;
    if (!enabled) {
        // Remember the flag before clearing it, so enabling gives keyboard navigation back only to
        // a control that had it. A disabled control also gives up the focus.
        fNavigable = (Flags() & B_NAVIGABLE) != 0;
        SetFlags(Flags() & ~B_NAVIGABLE);
        if (IsFocus())
            MakeFocus(false);
    } else if (fNavigable) {
        SetFlags(Flags() | B_NAVIGABLE);
    }
    if (Window() != nullptr)
        Invalidate();
}

void BControl::GetPreferredSize(float* width, float* height)
{
    BView::GetPreferredSize(width, height);
}

void BControl::ResizeToPreferred()
{
    BView::ResizeToPreferred();
}

status_t BControl::Invoke(BMessage* message)
{
    // The value goes into a copy, so neither the caller's message nor the control's own gathers
    // be:value entries. A missing entry is added and an int32 is overwritten, while one of another
    // type is left as it is.
    BMessage copy;
    status_t status = velmoor::CopyInvokedMessage(message, Message(), this, &copy);
    if (status != B_OK)
        return status;
    type_code type;
    if (copy.GetInfo("be:value", &type) != B_OK)
        copy.AddInt32("be:value", fValue);
    else if (type == B_INT32_TYPE)
        copy.ReplaceInt32("be:value", fValue);
    return BInvoker::Invoke(&copy);
}

BHandler* BControl::ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
                                     int32 what, const char* property)
{
    return BView::ResolveSpecifier(message, index, specifier, what, property);
}

status_t BControl::GetSupportedSuites(BMessage* data)
{
    return BView::GetSupportedSuites(data);
}
