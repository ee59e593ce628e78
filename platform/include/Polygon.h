// BPolygon: a closed polygon of points, filled or stroked by a view. Its points name pixel
// edges, as a BShape's do.
#ifndef _POLYGON_H
#define _POLYGON_H

#include <Rect.h>

#include <vector>

class VELMOOR_EXPORT BPolygon
{
public:
    BPolygon();
    BPolygon(const BPoint* points, int32 count);
    BPolygon(const BPolygon& other);
    BPolygon& operator=(const BPolygon& other);
    ~BPolygon();

    BRect Frame() const;
    void AddPoints(const BPoint* points, int32 count);
    int32 CountPoints() const;
    const BPoint* Points() const;
    // Maps every point from the rectangle source to the rectangle destination.
    void MapTo(BRect source, BRect destination);
    void PrintToStream() const;

private:
    std::vector<BPoint> fPoints;
};

#endif // _POLYGON_H
