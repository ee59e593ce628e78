// ColoredPencil: one pencil of the pencil case, a 20 x 45 control that shows a sharpened pencil
// in its color and sends that color to its target when pressed (B_VALUE_CHANGED with
// "be:value" and "when"). The control fills itself with the color and draws an 8-bit
// color-mapped picture over it whose lead and body are transparent; the picture is the same
// for every color, and its bitmap is shown from when the pencil is attached.
//
// Everything runs in the thread of the window that holds the pencil.
#ifndef COLORED_PENCIL_H
#define COLORED_PENCIL_H

#include "StaggeredBoxItem.h"

class ColoredPencil : public StaggeredBoxItem
{
public:
    // Colorless: (0, 0, 0, 0).
    ColoredPencil();
    // The color as given, alpha included.
    explicit ColoredPencil(rgb_color color);
    ~ColoredPencil() override;

    void AttachedToWindow() override;
    void Draw(BRect updateRect) override;
};

#endif // COLORED_PENCIL_H
