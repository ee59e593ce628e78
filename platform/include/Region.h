// BRegion: a set of pixels, kept as non-overlapping rectangles.
//
// Rectangles follow the inclusive pixel rule: (0, 0)-(19, 19) is 20 x 20 pixels. A BRect with
// fractional edges covers the pixels from floor(left) to ceil(right) (and likewise vertically).
// The rectangles are kept sorted in bands from top to bottom, left to right within a band.
// A region is a plain value.
#ifndef _REGION_H
#define _REGION_H

#include <Rect.h>

#include <vector>

// A rectangle of whole pixels, inclusive on every side.
struct clipping_rect
{
    int32 left;
    int32 top;
    int32 right;
    int32 bottom;
};

namespace velmoor {
struct RegionAccess;
}

class VELMOOR_EXPORT BRegion
{
public:
    BRegion();
    BRegion(const BRegion& region);
    explicit BRegion(BRect rect);
    BRegion& operator=(const BRegion& region);
    bool operator==(const BRegion& other) const;
    bool operator!=(const BRegion& other) const { return !(*this == other); }
    ~BRegion();

    void Set(BRect rect);
    void Set(clipping_rect rect);

    // The smallest rectangle holding every pixel; invalid (right < left) when empty.
    BRect Frame() const;
    clipping_rect FrameInt() const;
    BRect RectAt(int32 index) const;
    clipping_rect RectAtInt(int32 index) const;
    int32 CountRects() const;

    bool Intersects(BRect rect) const;
    bool Intersects(clipping_rect rect) const;
    bool Contains(BPoint point) const;
    bool Contains(int32 x, int32 y) const;
    // True when every pixel of the rectangle is in the region.
    bool Contains(BRect rect) const;

    void OffsetBy(int32 dx, int32 dy);
    void OffsetBy(BPoint offset);
    void MakeEmpty();

    void Include(BRect rect);
    void Include(clipping_rect rect);
    void Include(const BRegion* region);
    void Exclude(BRect rect);
    void Exclude(clipping_rect rect);
    void Exclude(const BRegion* region);
    void IntersectWith(const BRegion* region);
    // Keeps the pixels that are in exactly one of the two.
    void ExclusiveInclude(const BRegion* region);

    void PrintToStream() const;

private:
    friend struct velmoor::RegionAccess;

    std::vector<clipping_rect> fRects;
    clipping_rect fBounds;
};

#endif // _REGION_H
