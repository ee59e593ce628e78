// A point in a view's, a window's or the screen's coordinates.
#ifndef _POINT_H
#define _POINT_H

#include <SupportDefs.h>

class BRect;

class VELMOOR_EXPORT BPoint
{
public:
    float x = 0;
    float y = 0;

    constexpr BPoint() = default;
    constexpr BPoint(float px, float py) : x(px), y(py) {}

    void Set(float px, float py)
    {
        x = px;
        y = py;
    }
    // Moves the point to the nearest of the rectangle's points when it lies outside.
    void ConstrainTo(BRect rect);
    void PrintToStream() const;

    BPoint operator+(const BPoint& other) const { return BPoint(x + other.x, y + other.y); }
    BPoint operator-(const BPoint& other) const { return BPoint(x - other.x, y - other.y); }
    BPoint operator-() const { return BPoint(-x, -y); }
    BPoint& operator+=(const BPoint& other)
    {
        x += other.x;
        y += other.y;
        return *this;
    }
    BPoint& operator-=(const BPoint& other)
    {
        x -= other.x;
        y -= other.y;
        return *this;
    }
    bool operator==(const BPoint& other) const { return x == other.x && y == other.y; }
    bool operator!=(const BPoint& other) const { return !(*this == other); }
};

constexpr BPoint B_ORIGIN(0, 0);

#endif // _POINT_H
