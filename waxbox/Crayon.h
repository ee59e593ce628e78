// Crayon: one crayon of the crayon box, a 20 x 45 control that shows an upright crayon in its
// color and sends that color to its target when pressed (B_VALUE_CHANGED with "be:value" and
// "when"). The color is not in the picture: the control fills itself with the color and draws
// an 8-bit color-mapped picture over it whose tip and body are transparent. Dark colors get a
// picture with a grey body, so that the black outline and wrapper stay visible.
//
// Everything runs in the thread of the window that holds the crayon.
#ifndef CRAYON_H
#define CRAYON_H

#include "StaggeredBoxItem.h"

class Crayon : public StaggeredBoxItem
{
public:
    // Colorless: (0, 0, 0, 0).
    Crayon();
    // The color as given, alpha included.
    explicit Crayon(rgb_color color);
    ~Crayon() override;

    void AttachedToWindow() override;
    void Draw(BRect updateRect) override;

protected:
    // The picture of the color it has now: the filled one for a dark color.
    void ShowPictureOfColor(StaggeredBoxPicture* picture, StaggeredBoxPicture* filledPicture);
    // Fills the bounds with the color and draws the picture of the color over it, once a
    // picture has been shown.
    void DrawPicture(StaggeredBoxPicture* picture, StaggeredBoxPicture* filledPicture);
};

#endif // CRAYON_H
