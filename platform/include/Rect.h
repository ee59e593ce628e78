// A rectangle in the platform's inclusive pixel coordinates: (0, 0)-(19, 19) covers 20 x 20
// pixels, and Width() of it is 19.
#ifndef _RECT_H
#define _RECT_H

#include <Point.h>
#include <Size.h>

// Holds four float edges and works out corners, width and height from them on each call, so code
// may write an edge directly without updating anything else. The constructors and setters here
// store edges as given and never swap them, so a rectangle can end up inverted; IsValid() tells.
// The inset and offset overloads that take a BPoint forward its x and y to the float versions.
class VELMOOR_EXPORT BRect
{
public:
    float left = 0;
    float top = 0;
    // With left at 0, -1 makes the default rectangle invalid; 0 would already cover one pixel.
    float right = -1;
    float bottom = -1;

    constexpr BRect() = default;
    constexpr BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    constexpr BRect(BPoint leftTop, BPoint rightBottom)
        : left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y)
    {
    }
    // The size counts as Width() does: width 19 at left 0 gives right 19, which is 20 pixels.
    constexpr BRect(BPoint leftTop, BSize size)
        : left(leftTop.x), top(leftTop.y), right(leftTop.x + size.width),
          bottom(leftTop.y + size.height)
    {
    }

    void Set(float l, float t, float r, float b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }

    BPoint LeftTop() const { return BPoint(left, top); }
    BPoint RightBottom() const { return BPoint(right, bottom); }
    BPoint LeftBottom() const { return BPoint(left, bottom); }
    BPoint RightTop() const { return BPoint(right, top); }
    // The opposite corner stays put, so this resizes the rectangle and can invert it.
    void SetLeftTop(BPoint p)
    {
        left = p.x;
        top = p.y;
    }
    void SetRightBottom(BPoint p)
    {
        right = p.x;
        bottom = p.y;
    }

    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
    // Pixels covered minus one, rounded up: the integer form of Width().
    int32 IntegerWidth() const;
    int32 IntegerHeight() const;
    BSize Size() const { return BSize(Width(), Height()); }
    // Equal edges pass, since they still cover one pixel.
    bool IsValid() const { return left <= right && top <= bottom; }

    BRect& InsetBy(float dx, float dy);
    BRect& InsetBy(BPoint d) { return InsetBy(d.x, d.y); }
    BRect& OffsetBy(float dx, float dy);
    BRect& OffsetBy(BPoint d) { return OffsetBy(d.x, d.y); }
    BRect& OffsetTo(float x, float y);
    BRect& OffsetTo(BPoint p) { return OffsetTo(p.x, p.y); }
    BRect InsetByCopy(float dx, float dy) const;
    BRect OffsetByCopy(float dx, float dy) const;
    BRect OffsetToCopy(float x, float y) const;
    BRect OffsetToCopy(BPoint p) const { return OffsetToCopy(p.x, p.y); }

    bool Contains(BPoint p) const;
    bool Contains(BRect r) const;
    bool Intersects(BRect r) const;

    // Intersection and union.
    BRect operator&(BRect other) const;
    BRect operator|(BRect other) const;
    // Compares edges exactly, so two invalid rectangles with different edges are unequal.
    bool operator==(const BRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const BRect& o) const { return !(*this == o); }

    void PrintToStream() const;
};

#endif // _RECT_H
