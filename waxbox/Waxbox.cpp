/*
 * Builds the crayon box by creating the tall crayon in the starting color and the small ones
 * colorless, then handing them all to the base view in one call.
 */
#include "Waxbox.h"

#include "Crayon.h"
#include "SelectedCrayon.h"

#include <InterfaceDefs.h>

namespace {

// The rows of the box are one pixel apart.
constexpr float kRowSpacing = 1.0f;

} // namespace

Waxbox::Waxbox(rgb_color color) : StaggeredBoxView("waxbox", color)
{
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    StaggeredBoxItem* selected = new SelectedCrayon(color);
    StaggeredBoxItem* items[kMaxCrayonCount];
    for (StaggeredBoxItem*& crayon : items)
        crayon = new Crayon();
    SetItems(selected, items, kRowSpacing);
}

Waxbox::~Waxbox() = default;
