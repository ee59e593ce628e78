/*
 * Draws a pencil in two layers, a solid fill in its color and a shared picture over it, so a color
 * change needs no new bitmap.
 */
#include "ColoredPencil.h"

#include "PencilPicture.h"

#include <Bitmap.h>
#include <InterfaceDefs.h>

namespace {

constexpr int32 kPencilWidth = 20;
constexpr int32 kPencilHeight = 45;
// The control's size must match the picture's: 20 x 45 is 900 pixels.
static_assert(kSmallPencilPicture.Pixels().size() == size_t(kPencilWidth * kPencilHeight));
constexpr auto kPencilRows = kSmallPencilPicture.RowTable<kSmallPencilPicture.DistinctRowCount()>();
constinit StaggeredBoxPicture gPencilPicture(kPencilRows);

} // namespace

ColoredPencil::ColoredPencil() : ColoredPencil(make_color(0, 0, 0, 0)) {}

ColoredPencil::ColoredPencil(rgb_color color)
    : StaggeredBoxItem(BRect(0, 0, kPencilWidth - 1, kPencilHeight - 1), "ColoredPencil", color)
{
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}

ColoredPencil::~ColoredPencil() = default;

void ColoredPencil::AttachedToWindow()
{
    // The pencil case sets the target; the base would make the window the target.
    ShowPicture(&gPencilPicture);
}

void ColoredPencil::Draw(BRect)
{
    PushState();
    SetHighColor(Color());
    SetLowColor(ViewColor());
    // The fill comes first because B_OP_OVER skips the bitmap's transparent pixels, leaving the
    // color visible there. With no bitmap, the pencil is a plain colored rectangle.
    FillRect(Bounds(), B_SOLID_HIGH);
    if (const BBitmap* bitmap = Bitmap()) {
        SetDrawingMode(B_OP_OVER);
        DrawBitmapAsync(bitmap, Bounds());
    }
    PopState();
}
