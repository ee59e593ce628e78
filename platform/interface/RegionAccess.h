// Direct access to a region's rectangles, for the drawing code's inner loops.
#ifndef VELMOOR_INTERFACE_REGION_ACCESS_H
#define VELMOOR_INTERFACE_REGION_ACCESS_H

#include <Region.h>

namespace velmoor {

struct RegionAccess
{
    // A region of one rectangle keeps it as its bounds alone, with no rectangles stored.
    static const clipping_rect* Rects(const BRegion& region)
    {
        return region.fRects.empty() ? &region.fBounds : region.fRects.data();
    }
    static int32 Count(const BRegion& region)
    {
        if (!region.fRects.empty())
            return static_cast<int32>(region.fRects.size());
        return region.fBounds.left <= region.fBounds.right &&
                       region.fBounds.top <= region.fBounds.bottom
                   ? 1
                   : 0;
    }

    // Region.cpp
    class Pixman;
    static void UpdateBounds(BRegion* region);
    // Takes every one of the rectangles out at once (a view's children from its area).
    static void ExcludeEach(BRegion* region, const clipping_rect* rects, int32 count);
    // Each pixel becomes a scale x scale block: logical pixels to device ones.
    static void ScaleBy(BRegion* region, int32 scale);
};

} // namespace velmoor

#endif // VELMOOR_INTERFACE_REGION_ACCESS_H
