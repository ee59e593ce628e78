/*
 * Keeps a polygon as a growing list of points, in the order they were added. Frame() is computed
 * from the list at each call, so there is no stored box to update when AddPoints() or MapTo()
 * changes it.
 */
#include <Polygon.h>

#include "interface/PixelGeometry.h"

#include <algorithm>
#include <cstdio>

BPolygon::BPolygon() = default;

BPolygon::BPolygon(const BPoint* points, int32 count)
{
    AddPoints(points, count);
}

BPolygon::BPolygon(const BPolygon& other) = default;

BPolygon& BPolygon::operator=(const BPolygon& other) = default;

BPolygon::~BPolygon() = default;

BRect BPolygon::Frame() const
{
    return velmoor::BoundsOfPoints(fPoints);
}

void BPolygon::AddPoints(const BPoint* points, int32 count)
{
    if (points == nullptr || count <= 0)
        return;
    fPoints.insert(fPoints.end(), points, points + count);
}

int32 BPolygon::CountPoints() const
{
    return static_cast<int32>(fPoints.size());
}

const BPoint* BPolygon::Points() const
{
    return fPoints.data();
}

// Scales and moves the points so that source lands on destination: from (0, 0, 10, 10) to (20, 20,
// 40, 60), the point (5, 5) becomes (30, 40). A source without width or height would divide by
// zero, so the points stay as they are.
void BPolygon::MapTo(BRect source, BRect destination)
{
    if (source.Width() == 0 || source.Height() == 0)
        return;
    float sx = destination.Width() / source.Width();
    float sy = destination.Height() / source.Height();
    for (BPoint& p : fPoints) {
        p.x = destination.left + (p.x - source.left) * sx;
        p.y = destination.top + (p.y - source.top) * sy;
    }
}

void BPolygon::PrintToStream() const
{
    std::printf("BPolygon: %d points\n", CountPoints());
    for (const BPoint& p : fPoints)
        std::printf("  (%g, %g)\n", p.x, p.y);
}
