// BShape: an outline of lines and Bézier curves, filled or stroked by a view.
//
// Points are in the drawing view's coordinates and name pixel edges, not pixel centres: a shape
// through (0, 0), (19, 0), (19, 22), (0, 22) fills exactly the 19 x 22 pixels it encloses.
// A shape is a plain value; BShapeIterator walks its operations in order.
#ifndef _SHAPE_H
#define _SHAPE_H

#include <Archivable.h>
#include <Rect.h>

#include <vector>

class BShape;

class VELMOOR_EXPORT BShapeIterator
{
public:
    BShapeIterator();
    virtual ~BShapeIterator();

    virtual status_t IterateMoveTo(BPoint* point);
    virtual status_t IterateLineTo(int32 lineCount, BPoint* linePoints);
    // Each curve takes three points: two control points and the end point.
    virtual status_t IterateBezierTo(int32 bezierCount, BPoint* bezierPoints);
    virtual status_t IterateClose();

    status_t Iterate(const BShape* shape);
};

class VELMOOR_EXPORT BShape : public BArchivable
{
public:
    BShape();
    BShape(const BShape& other);
    explicit BShape(BMessage* archive);
    ~BShape() override;
    BShape& operator=(const BShape& other);
    bool operator==(const BShape& other) const;
    bool operator!=(const BShape& other) const { return !(*this == other); }

    status_t Archive(BMessage* into, bool deep = true) const override;
    static BArchivable* Instantiate(BMessage* from);

    void Clear();
    // The rectangle holding every point (control points included); invalid when empty.
    BRect Bounds() const;
    BPoint CurrentPosition() const;

    status_t AddShape(const BShape* other);
    status_t MoveTo(BPoint point);
    status_t LineTo(BPoint point);
    status_t BezierTo(BPoint controlPoints[3]);
    status_t BezierTo(const BPoint& control1, const BPoint& control2, const BPoint& endPoint);
    status_t Close();

private:
    friend class BShapeIterator;

    enum class Op : uint8
    {
        kMove,
        kLine,
        kBezier,
        kClose
    };

    std::vector<Op> fOps;
    std::vector<BPoint> fPoints;
};

#endif // _SHAPE_H
