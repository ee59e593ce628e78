/*
 * Paints its whole bounds with the stored color, black until SetColor is called.
 */
#include "SquareView.h"

#include <InterfaceDefs.h>

SquareView::SquareView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags)
{
    // A frame from 0 to 40 gives a size of 40, which covers 41 pixels.
    SetExplicitMinSize(BSize(frame.Width(), frame.Height()));
    SetExplicitMaxSize(BSize(frame.Width(), frame.Height()));
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    fColor = make_color(0, 0, 0, 0);
}

SquareView::~SquareView() = default;

void SquareView::Draw(BRect)
{
    SetHighColor(fColor);
    FillRect(Bounds());
}

void SquareView::SetColor(rgb_color color)
{
    fColor = color;
}
