#include "interface/layout/Placement.h"

#include <algorithm>
#include <cmath>

namespace velmoor::layout {

namespace {

// start and size of one direction of the cell, in pixels; the item's own extent comes back
// in size, its start in start.
void PlaceRange(float& start, float& size, float min, float max, float relative)
{
    float room = size;
    if (relative < 0) {
        size = std::max(room, min);
        return;
    }
    size = std::clamp(room, min, std::max(min, max));
    if (size < room)
        start += std::floor((room - size) * relative);
}

} // namespace

void PlaceInCell(BLayoutItem* item, BRect cell)
{
    BSize min = item->MinSize();
    BSize max = item->MaxSize();
    BAlignment alignment = item->Alignment();

    float left = cell.left;
    float width = cell.Width() + 1;
    PlaceRange(left, width, min.width + 1, max.width + 1, alignment.RelativeHorizontal());
    float top = cell.top;
    float height = cell.Height() + 1;
    PlaceRange(top, height, min.height + 1, max.height + 1, alignment.RelativeVertical());
    item->SetFrame(BRect(left, top, left + width - 1, top + height - 1));
}

} // namespace velmoor::layout
