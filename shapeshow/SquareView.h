// SquareView: fills the whole of its bounds in one color, on the panel background. It does nothing
// on its own: its owner sets the color and then invalidates it.
#ifndef SHAPESHOW_SQUARE_VIEW_H
#define SHAPESHOW_SQUARE_VIEW_H

#include <View.h>

class SquareView : public BView
{
public:
    // The frame's size becomes the view's fixed size in layouts.
    SquareView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
    ~SquareView() override;

    void Draw(BRect updateRect) override;

    // Stores the color, alpha included, without redrawing.
    void SetColor(rgb_color color);

private:
    rgb_color fColor;
};

#endif // SHAPESHOW_SQUARE_VIEW_H
