// ColorContainer: one swatch of the palette. It shows its color in a framed 20 x 20 square,
// takes any color dropped on it, and drags its color away as the dragged-color message, after
// the user's double-click interval or at the first move of a press. Everything runs in the
// thread of the swatch's window.
#ifndef COLOR_CONTAINER_H
#define COLOR_CONTAINER_H

#include "DelayedDrag.h"

#include <View.h>

class ColorContainer : public BView
{
public:
    explicit ColorContainer(BRect frame);
    ~ColorContainer() override;

    void MessageReceived(BMessage* message) override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseUp(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;

    rgb_color GetColor() const;
    // 0x00RRGGBB; the top byte is ignored.
    void SetColor(uint32 packedColor);
    // Alpha becomes 255. Redraws at once when attached.
    void SetColor(rgb_color color);

private:
    void _DragColor(BPoint where);
    void _HandColorToPicker();

    rgb_color fColor;
    DelayedDrag fDrag;
    bool fLastClickWasSingle;
};

#endif // COLOR_CONTAINER_H
