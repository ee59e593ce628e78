#include "Sketchtin.h"

#include "ColoredPencil.h"
#include "SelectedColoredPencil.h"

namespace {

// The rows of the case touch.
constexpr float kRowSpacing = 0.0f;

} // namespace

Sketchtin::Sketchtin(rgb_color color) : StaggeredBoxView("sketchtin", color)
{
    // The view keeps the platform's view color; the pencils set their own.
    StaggeredBoxItem* selected = new SelectedColoredPencil(color);
    StaggeredBoxItem* items[kMaxColoredPencilCount];
    for (StaggeredBoxItem*& pencil : items)
        pencil = new ColoredPencil();
    SetItems(selected, items, kRowSpacing);
}

Sketchtin::~Sketchtin() = default;
