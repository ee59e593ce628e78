// BButton: a push button that invokes when it is clicked, or with Space and Return while it
// has the focus, or with Return anywhere in its window when it is the default button.
//
// A press shows the button pushed in while the pointer stays over it; the release invokes
// only when it happens over the button, so moving away cancels. The button sizes itself to
// its label and keeps that size in a layout.
#ifndef _BUTTON_H
#define _BUTTON_H

#include <Control.h>

class VELMOOR_EXPORT BButton : public BControl
{
public:
    BButton(BRect frame, const char* name, const char* label, BMessage* message,
            uint32 resizingMode = B_FOLLOW_LEFT_TOP,
            uint32 flags = B_WILL_DRAW | B_NAVIGABLE | B_FULL_UPDATE_ON_RESIZE);
    BButton(const char* name, const char* label, BMessage* message,
            uint32 flags = B_WILL_DRAW | B_NAVIGABLE | B_FULL_UPDATE_ON_RESIZE);
    BButton(const char* label, BMessage* message = nullptr);
    explicit BButton(BMessage* archive);
    ~BButton() override;

    static BArchivable* Instantiate(BMessage* archive);

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseUp(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void AttachedToWindow() override;
    void DetachedFromWindow() override;

    // The window calls this from SetDefaultButton(); a default button is drawn in the accent
    // color.
    virtual void MakeDefault(bool isDefault);
    bool IsDefault() const { return fDefault; }

    // Room for the label, at least a usual button's width.
    void GetPreferredSize(float* width, float* height) override;

private:
    // Shows the button pushed in for a moment, then invokes: what a key press does.
    void _Flash();

    bool fDefault = false;
    bool fHover = false;
};

#endif // _BUTTON_H
