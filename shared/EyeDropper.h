// EyeDropper: the small icon button of the panel's bottom row that starts a pick from the
// screen. It shows the eyedropper at rest, the filled eyedropper while pressed, and sends its
// message to its target when a press ends over it; a press that ends elsewhere sends nothing,
// as with every push button. Everything runs in the thread of the button's window.
#ifndef EYE_DROPPER_H
#define EYE_DROPPER_H

#include <Control.h>

class BBitmap;

class EyeDropper : public BControl
{
public:
    // The button owns the message.
    explicit EyeDropper(BMessage* message);
    ~EyeDropper() override;

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseUp(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;

private:
    // The named icon ("eyedropper" or "eyedropper_color") at 17 x 17 with alpha, or null.
    static BBitmap* _FetchIcon(const char* name);

    // Each icon is rendered the first time it is drawn: the pressed one may never be.
    BBitmap* fIcon;      // at rest
    BBitmap* fColorIcon; // pressed
    bool fMouseDown;     // from a press on the button until its release
    bool fPressed;       // the pressed look is shown; only then does a release invoke
};

#endif // EYE_DROPPER_H
