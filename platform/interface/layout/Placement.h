// Placing an item inside the cell its layout gives it.
#ifndef VELMOOR_INTERFACE_LAYOUT_PLACEMENT_H
#define VELMOOR_INTERFACE_LAYOUT_PLACEMENT_H

#include <LayoutItem.h>

namespace velmoor::layout {

// Sets the item's frame within the cell (in size units): at least its minimum, at most its
// maximum, placed by its alignment; an item aligned to use the full width or height fills
// the cell in that direction.
void PlaceInCell(BLayoutItem* item, BRect cell);

} // namespace velmoor::layout

#endif // VELMOOR_INTERFACE_LAYOUT_PLACEMENT_H
