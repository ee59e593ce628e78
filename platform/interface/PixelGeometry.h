// Small geometry shared by the views, the window, the painter and the outlines. A
// clipping_rect is inclusive on every side, so one whose right is left of its left holds no
// pixel.
#ifndef VELMOOR_INTERFACE_PIXEL_GEOMETRY_H
#define VELMOOR_INTERFACE_PIXEL_GEOMETRY_H

#include <Rect.h>
#include <Region.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace velmoor {

// Halves round up, on both sides of zero, so a shape moved by a whole pixel keeps its size.
inline int32 RoundToPixel(float value)
{
    return static_cast<int32>(std::floor(value + 0.5f));
}

inline bool IsEmpty(const clipping_rect& r)
{
    return r.left > r.right || r.top > r.bottom;
}

inline clipping_rect Intersect(const clipping_rect& a, const clipping_rect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// The smallest rectangle holding every point; an empty BRect for none.
inline BRect BoundsOfPoints(const std::vector<BPoint>& points)
{
    if (points.empty())
        return BRect();
    BRect bounds(points.front(), points.front());
    for (const BPoint& p : points) {
        bounds.left = std::min(bounds.left, p.x);
        bounds.top = std::min(bounds.top, p.y);
        bounds.right = std::max(bounds.right, p.x);
        bounds.bottom = std::max(bounds.bottom, p.y);
    }
    return bounds;
}

} // namespace velmoor

#endif // VELMOOR_INTERFACE_PIXEL_GEOMETRY_H
