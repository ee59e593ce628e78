#include "Crayon.h"

#include "CrayonPicture.h"

#include <Bitmap.h>

namespace {

constexpr int32 kCrayonWidth = 20;
constexpr int32 kCrayonHeight = 45;
static_assert(kSmallCrayonPicture.Pixels().size() == size_t(kCrayonWidth * kCrayonHeight));
constexpr auto kCrayonRows = kSmallCrayonPicture.RowTable<kSmallCrayonPicture.DistinctRowCount()>();
// Under the shoulder the body is grey; only the tip shows the color.
constexpr auto kFilledCrayon =
    kSmallCrayonPicture.Replace(22, 43, kCrayonTransparent, kCrayonMiddleGrey);
constexpr auto kFilledCrayonRows = kFilledCrayon.RowTable<kFilledCrayon.DistinctRowCount()>();
constinit StaggeredBoxPicture gCrayonPicture(kCrayonRows);
constinit StaggeredBoxPicture gFilledCrayonPicture(kFilledCrayonRows);

// A color whose plain sum of red, green and blue is at most this is drawn with the grey body.
constexpr int32 kDarkSum = 126;

} // namespace

Crayon::Crayon() : Crayon(make_color(0, 0, 0, 0)) {}

Crayon::Crayon(rgb_color color)
    : StaggeredBoxItem(BRect(0, 0, kCrayonWidth - 1, kCrayonHeight - 1), "Crayon", color)
{
}

Crayon::~Crayon() = default;

void Crayon::AttachedToWindow()
{
    // The box sets the target; the base would make the window the target.
    ShowPictureOfColor(&gCrayonPicture, &gFilledCrayonPicture);
}

void Crayon::Draw(BRect)
{
    DrawPicture(&gCrayonPicture, &gFilledCrayonPicture);
}

void Crayon::ShowPictureOfColor(StaggeredBoxPicture* picture, StaggeredBoxPicture* filledPicture)
{
    rgb_color color = Color();
    bool dark = int32(color.red) + color.green + color.blue <= kDarkSum;
    ShowPicture(dark ? filledPicture : picture);
}

void Crayon::DrawPicture(StaggeredBoxPicture* picture, StaggeredBoxPicture* filledPicture)
{
    PushState();
    SetHighColor(Color());
    SetLowColor(Parent() != nullptr ? Parent()->ViewColor() : ViewColor());
    FillRect(Bounds(), B_SOLID_HIGH);
    if (Bitmap() != nullptr) {
        ShowPictureOfColor(picture, filledPicture);
        if (const BBitmap* bitmap = Bitmap()) {
            SetDrawingMode(B_OP_OVER);
            DrawBitmap(bitmap, Bounds());
        }
    }
    PopState();
}
