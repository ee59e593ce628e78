/*
 * Draw() fills the ellipse with the color last given to SetColor(); equal minimum and maximum
 * sizes keep layouts from stretching it.
 */
#include "CircleView.h"

#include <InterfaceDefs.h>

CircleView::CircleView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags)
{
    SetExplicitMinSize(BSize(frame.Width(), frame.Height()));
    SetExplicitMaxSize(BSize(frame.Width(), frame.Height()));
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    // Alpha stays 0 until SetColor() is called.
    fColor = make_color(0, 0, 0, 0);
}

CircleView::~CircleView() = default;

void CircleView::Draw(BRect)
{
    SetHighColor(fColor);
    FillEllipse(Bounds());
}

void CircleView::SetColor(rgb_color color)
{
    fColor = color;
}
