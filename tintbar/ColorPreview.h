// ColorPreview: the well at the left of the slider picker that shows the picker's color. It
// never changes its color from input: the user drags the color out of it (a drag starts at
// the first move of a press, or when the press has been held for 300 ms), and a color dropped
// on it goes to its target, the slider picker view, which decides what to do with it.
//
// Everything runs in the thread of the window that holds the preview.
#ifndef COLOR_PREVIEW_H
#define COLOR_PREVIEW_H

#include "DelayedDrag.h"

#include <Control.h>

class ColorPreview : public BControl
{
public:
    // The control takes the message over.
    ColorPreview(BRect frame, const char* name, const char* label, BMessage* message,
                 uint32 resizingMode, uint32 flags);
    ~ColorPreview() override;

    void MessageReceived(BMessage* message) override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseUp(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;

    rgb_color Color() const;
    // Alpha becomes 255. Redraws at once when attached.
    void SetColor(rgb_color color);

private:
    void _DragColor(BPoint where);

    rgb_color fColor;
    DelayedDrag fDrag;
};

#endif // COLOR_PREVIEW_H
