// ShapeshowView: the picker menu, three color wells and the three shapes they paint.
//
// Each well's notification comes here; the view paints the well's shape in the color and gives
// the well a fresh model message, as a well appends to the one it has. The menu lists the
// programs that support the picker type and sets the type's preferred application.
#ifndef SHAPESHOW_SHAPESHOW_VIEW_H
#define SHAPESHOW_SHAPESHOW_VIEW_H

#include <View.h>

class BColorWell;
class BPopUpMenu;
class CircleView;
class SquareView;
class TriangleView;

class ShapeshowView : public BView
{
public:
    ShapeshowView();
    ~ShapeshowView() override;

    void MessageReceived(BMessage* message) override;
    void AttachedToWindow() override;

private:
    void _BuildPickerMenu();

    // All belong to the view tree; these pointers do not own them.
    TriangleView* fTriangleView;
    SquareView* fSquareView;
    CircleView* fCircleView;
    BColorWell* fTriangleWell;
    BColorWell* fSquareWell;
    BColorWell* fCircleWell;
    BPopUpMenu* fPickerMenu;
};

#endif // SHAPESHOW_SHAPESHOW_VIEW_H
