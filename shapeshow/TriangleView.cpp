/*
 * Paints a triangle scaled to the view's bounds in the stored color, black until SetColor is
 * called.
 */
#include "TriangleView.h"

#include <InterfaceDefs.h>

TriangleView::TriangleView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags)
{
    SetExplicitMinSize(BSize(frame.Width(), frame.Height()));
    SetExplicitMaxSize(BSize(frame.Width(), frame.Height()));
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    fColor = make_color(0, 0, 0, 0);
}

TriangleView::~TriangleView() = default;

void TriangleView::Draw(BRect)
{
    SetHighColor(fColor);
    BRect bounds = Bounds();
    // With a frame from 0 to 40 the apex is (20, 0) and the base runs from (0, 40) to (40, 40).
    float width = bounds.Width();
    float height = bounds.Height();
    // Triangle points name pixel edges: from the top middle to both bottom corners.
    FillTriangle(BPoint(width / 2, 0), BPoint(0, height), BPoint(width, height));
}

void TriangleView::SetColor(rgb_color color)
{
    fColor = color;
}
