// Direct access to a region's rectangles, for the drawing code's inner loops.
#ifndef VELMOOR_INTERFACE_REGION_ACCESS_H
#define VELMOOR_INTERFACE_REGION_ACCESS_H

#include <Region.h>

namespace velmoor {

struct RegionAccess
{
    static const clipping_rect* Rects(const BRegion& region) { return region.fRects.data(); }
    static int32 Count(const BRegion& region) { return static_cast<int32>(region.fRects.size()); }

    // Region.cpp
    class Pixman;
    static void UpdateBounds(BRegion* region);
    // Each pixel becomes a scale x scale block: logical pixels to device ones.
    static void ScaleBy(BRegion* region, int32 scale);
};

} // namespace velmoor

#endif // VELMOOR_INTERFACE_REGION_ACCESS_H
