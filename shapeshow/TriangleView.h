// TriangleView: fills a triangle with its apex at the top middle and its base along the bottom edge
// in one color, on the panel background. It does nothing on its own: its owner sets the color and
// then invalidates it.
#ifndef SHAPESHOW_TRIANGLE_VIEW_H
#define SHAPESHOW_TRIANGLE_VIEW_H

#include <View.h>

class TriangleView : public BView
{
public:
    // The frame's size becomes the view's fixed size in layouts.
    TriangleView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
    ~TriangleView() override;

    void Draw(BRect updateRect) override;

    // Stores the color, alpha included, without redrawing.
    void SetColor(rgb_color color);

private:
    rgb_color fColor;
};

#endif // SHAPESHOW_TRIANGLE_VIEW_H
