#include "SelectedCrayon.h"

#include "CrayonPicture.h"

#include <Size.h>

namespace {

constexpr int32 kCrayonWidth = 20;
constexpr int32 kCrayonHeight = 272;

// A long crayon: the small crayon's top, a long body, the small crayon's wrapper band again
// near the bottom, a short body and a black bottom edge.
constexpr auto kPicture = RunTablePicture<kCrayonWidth, kCrayonHeight>(kCrayonKey)
                              .CopyRows(kSmallCrayonPicture, 0, 40)
                              .Rows(41, 251, "G 0, K 1, T 2-17, K 18, G 19")
                              .CopyRowsTo(kSmallCrayonPicture, 30, 40, 252)
                              .Rows(263, 270, "G 0, K 1, T 2-17, K 18, G 19")
                              .Rows(271, 271, "G 0-1, K 2-17, G 18-19");
constexpr auto kCrayonRows = kPicture.RowTable<kPicture.DistinctRowCount()>();
// The tip and the last rows above the bottom edge keep the color.
constexpr auto kFilledPicture = kPicture.Replace(22, 266, kCrayonTransparent, kCrayonMiddleGrey);
constexpr auto kFilledCrayonRows = kFilledPicture.RowTable<kFilledPicture.DistinctRowCount()>();
constinit StaggeredBoxPicture gCrayonPicture(kCrayonRows);
constinit StaggeredBoxPicture gFilledCrayonPicture(kFilledCrayonRows);

} // namespace

SelectedCrayon::SelectedCrayon(rgb_color color) : Crayon(color)
{
    SetExplicitMaxSize(BSize(kCrayonWidth - 1, kCrayonHeight - 1));
}

SelectedCrayon::~SelectedCrayon() = default;

void SelectedCrayon::AttachedToWindow()
{
    ResizeTo(kCrayonWidth - 1, kCrayonHeight - 1);
    ShowPictureOfColor(&gCrayonPicture, &gFilledCrayonPicture);
}

void SelectedCrayon::Draw(BRect)
{
    DrawPicture(&gCrayonPicture, &gFilledCrayonPicture);
}
