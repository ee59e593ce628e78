// CircleView: fills the ellipse inscribed in its bounds in one color, on the panel background. It
// does nothing on its own: its owner sets the color and then invalidates it.
#ifndef SHAPESHOW_CIRCLE_VIEW_H
#define SHAPESHOW_CIRCLE_VIEW_H

#include <View.h>

class CircleView : public BView
{
public:
    // The frame's size becomes the view's fixed size in layouts.
    CircleView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
    ~CircleView() override;

    void Draw(BRect updateRect) override;

    // Stores the color, alpha included, without redrawing.
    void SetColor(rgb_color color);

private:
    rgb_color fColor;
};

#endif // SHAPESHOW_CIRCLE_VIEW_H
