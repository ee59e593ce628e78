// Placing an item inside the cell its layout gives it, and the area inside insets.
#ifndef VELMOOR_INTERFACE_LAYOUT_PLACEMENT_H
#define VELMOOR_INTERFACE_LAYOUT_PLACEMENT_H

#include <LayoutItem.h>

namespace velmoor::layout {

// Sets the item's frame within the cell (in size units): at least its minimum, at most its
// maximum, placed by its alignment; an item aligned to use the full width or height fills
// the cell in that direction.
void PlaceInCell(BLayoutItem* item, BRect cell);

// The rect less the insets given for each of its sides.
inline BRect InsetSides(BRect rect, float left, float top, float right, float bottom)
{
    return BRect(rect.left + left, rect.top + top, rect.right - right, rect.bottom - bottom);
}

} // namespace velmoor::layout

#endif // VELMOOR_INTERFACE_LAYOUT_PLACEMENT_H
