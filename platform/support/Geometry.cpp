/*
 * Does the arithmetic of points, rectangles and alignments. Edges are inclusive: a point on the
 * right or bottom edge is contained, and valid rectangles that share just an edge intersect. The
 * modifying calls return the object itself so that they can be chained, and the Copy forms run the
 * same call on a local copy.
 */
#include <Alignment.h>
#include <Rect.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

void BPoint::ConstrainTo(BRect rect)
{
    // The lower bound is applied last, so with crossed edges the result is the left edge.
    x = std::max(std::min(x, rect.right), rect.left);
    y = std::max(std::min(y, rect.bottom), rect.top);
}

void BPoint::PrintToStream() const
{
    printf("BPoint(x:%.2f, y:%.2f)\n", x, y);
}

int32 BRect::IntegerWidth() const
{
    // The distance between the edges, rounded up, not a count of pixels: 0 to 9 gives 9, and 0 to
    // 9.2 gives 10.
    return static_cast<int32>(std::ceil(right - left));
}

int32 BRect::IntegerHeight() const
{
    return static_cast<int32>(std::ceil(bottom - top));
}

BRect& BRect::InsetBy(float dx, float dy)
{
    // Nothing is clamped: 0 to 10 inset by 6 becomes 6 to 4, and a negative amount grows the
    // rectangle.
    left += dx;
    right -= dx;
    top += dy;
    bottom -= dy;
    return *this;
}

BRect& BRect::OffsetBy(float dx, float dy)
{
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
    return *this;
}

BRect& BRect::OffsetTo(float x, float y)
{
    // The far edges need the old left and top, so they are moved first: 2 to 5 moved to 10 ends at
    // 10 + 5 - 2 = 13.
    right = x + right - left;
    bottom = y + bottom - top;
    left = x;
    top = y;
    return *this;
}

BRect BRect::InsetByCopy(float dx, float dy) const
{
    BRect copy = *this;
    return copy.InsetBy(dx, dy);
}

BRect BRect::OffsetByCopy(float dx, float dy) const
{
    BRect copy = *this;
    return copy.OffsetBy(dx, dy);
}

BRect BRect::OffsetToCopy(float x, float y) const
{
    BRect copy = *this;
    return copy.OffsetTo(x, y);
}

bool BRect::Contains(BPoint p) const
{
    return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
}

bool BRect::Contains(BRect r) const
{
    return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
}

bool BRect::Intersects(BRect r) const
{
    if (!IsValid() || !r.IsValid())
        return false;
    return std::max(left, r.left) <= std::min(right, r.right) &&
           std::max(top, r.top) <= std::min(bottom, r.bottom);
}

BRect BRect::operator&(BRect other) const
{
    // Rectangles that don't meet give crossed edges: 0 to 5 and 8 to 12 yield left 8, right 5.
    return BRect(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                 std::min(bottom, other.bottom));
}

BRect BRect::operator|(BRect other) const
{
    // An invalid rectangle counts as empty, so a union can be gathered starting from one.
    if (!IsValid())
        return other;
    if (!other.IsValid())
        return *this;
    return BRect(std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                 std::max(bottom, other.bottom));
}

void BRect::PrintToStream() const
{
    printf("BRect(l:%.1f, t:%.1f, r:%.1f, b:%.1f)\n", left, top, right, bottom);
}

float BAlignment::RelativeHorizontal() const
{
    // A fraction from 0 at the left to 1 at the right; -1 is no position, so test for it before
    // multiplying.
    switch (horizontal) {
    case B_ALIGN_LEFT:
        return 0;
    case B_ALIGN_RIGHT:
        return 1;
    case B_ALIGN_CENTER:
        return 0.5f;
    default:
        return -1;
    }
}

float BAlignment::RelativeVertical() const
{
    switch (vertical) {
    case B_ALIGN_TOP:
        return 0;
    case B_ALIGN_BOTTOM:
        return 1;
    case B_ALIGN_MIDDLE:
        return 0.5f;
    default:
        return -1;
    }
}
