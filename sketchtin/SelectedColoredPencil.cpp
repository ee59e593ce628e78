#include "SelectedColoredPencil.h"

#include "PencilPicture.h"

#include <Size.h>

namespace {

constexpr int32 kColoredPencilWidth = 20;
constexpr int32 kColoredPencilHeight = 272;

// A long pencil: the small pencil's point and a long body with a dark grey bottom edge.
constexpr auto kColoredPencilPicture =
    RunTablePicture<kColoredPencilWidth, kColoredPencilHeight>(kPencilKey)
        .CopyRows(kSmallPencilPicture, 0, 24)
        .Rows(25, 270, "G 0, D 1, T 2-17, D 18, G 19")
        .Rows(271, 271, "G 0-1, D 2-17, G 18-19");
constexpr auto kColoredPencilRows =
    kColoredPencilPicture.RowTable<kColoredPencilPicture.DistinctRowCount()>();
constinit StaggeredBoxPicture gColoredPencilPicture(kColoredPencilRows);

} // namespace

SelectedColoredPencil::SelectedColoredPencil(rgb_color color) : ColoredPencil(color)
{
    SetExplicitMaxSize(BSize(kColoredPencilWidth - 1, kColoredPencilHeight - 1));
}

SelectedColoredPencil::~SelectedColoredPencil() = default;

void SelectedColoredPencil::AttachedToWindow()
{
    ResizeTo(kColoredPencilWidth - 1, kColoredPencilHeight - 1);
    ShowPicture(&gColoredPencilPicture);
    // Shown again in its own color, now that it has its picture.
    SetColor(Color());
}
