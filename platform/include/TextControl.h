// BTextControl: a label and a one-line text field beside it.
//
// The field is a BTextView (TextView()) from the divider to the right end. Return in the
// field invokes the control with its message; after any change of the text by the user it
// also sends the modification message, when one is set. The control is as tall as one line of
// text needs and grows in width in a layout.
#ifndef _TEXT_CONTROL_H
#define _TEXT_CONTROL_H

#include <Control.h>

class BTextView;

namespace velmoor {
class TextControlField;
}

class VELMOOR_EXPORT BTextControl : public BControl
{
public:
    BTextControl(BRect frame, const char* name, const char* label, const char* text,
                 BMessage* message, uint32 resizingMode = B_FOLLOW_LEFT_TOP,
                 uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    BTextControl(const char* name, const char* label, const char* text, BMessage* message,
                 uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    BTextControl(const char* label, const char* text, BMessage* message);
    ~BTextControl() override;

    void AttachedToWindow() override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MakeFocus(bool focus = true) override;
    void FrameResized(float width, float height) override;
    void WindowActivated(bool active) override;
    void SetEnabled(bool enabled) override;
    void SetLabel(const char* label) override;

    virtual void SetText(const char* text);
    const char* Text() const;
    BTextView* TextView() const { return fText; }

    // Where the field begins, in the control's coordinates; the label stands left of it.
    virtual void SetDivider(float position);
    float Divider() const { return fDivider; }

    // Sent, when set, after every change the user makes; the control owns it.
    virtual void SetModificationMessage(BMessage* message);
    BMessage* ModificationMessage() const { return fModificationMessage; }

    void GetPreferredSize(float* width, float* height) override;
    BSize MinSize() override;
    BSize MaxSize() override;
    void DoLayout() override;

    status_t Invoke(BMessage* message = nullptr) override;

private:
    friend class velmoor::TextControlField;

    void _Init(const char* text);
    void _LayoutField();
    BRect _FieldFrame() const;
    void _TextChanged();
    void _ReturnPressed();
    void _FocusChanged(bool focused);

    BTextView* fText = nullptr;
    BMessage* fModificationMessage = nullptr;
    float fDivider = -1; // -1: from the label's width
    bool fChangedSinceInvoke = false;
};

#endif // _TEXT_CONTROL_H
