/*
 * Stores a path as two lists, the operations and the points they use: one for a move or a line,
 * three for a bezier, none for a close. The building calls append to both, and readers step
 * through the points by those counts, so the two lists must stay in step. Iterate passes the path
 * to overridable hooks, and the archive constructor checks the counts before it accepts stored
 * data.
 */
#include <Shape.h>

#include <Message.h>

#include "interface/PixelGeometry.h"

#include <algorithm>

BShapeIterator::BShapeIterator() = default;

BShapeIterator::~BShapeIterator() = default;

// The default hooks report success, so a subclass overrides only the operations it cares about.
status_t BShapeIterator::IterateMoveTo(BPoint*)
{
    return B_OK;
}

status_t BShapeIterator::IterateLineTo(int32, BPoint*)
{
    return B_OK;
}

status_t BShapeIterator::IterateBezierTo(int32, BPoint*)
{
    return B_OK;
}

status_t BShapeIterator::IterateClose()
{
    return B_OK;
}

// The hooks receive pointers into a copy of the points, so changing them leaves the shape as it
// was. The first status other than B_OK ends the walk and is returned.
status_t BShapeIterator::Iterate(const BShape* shape)
{
    if (shape == nullptr)
        return B_BAD_VALUE;
    // Runs of the same operation go out together, as one call each.
    std::vector<BPoint> points = shape->fPoints;
    size_t op = 0;
    size_t point = 0;
    const std::vector<BShape::Op>& ops = shape->fOps;
    while (op < ops.size()) {
        BShape::Op kind = ops[op];
        size_t run = 1;
        // Moves and closes go out singly. Move, line, line, bezier becomes IterateMoveTo,
        // IterateLineTo with 2 and IterateBezierTo with 1, starting at points 0, 1 and 3.
        while (kind != BShape::Op::kMove && kind != BShape::Op::kClose && op + run < ops.size() &&
               ops[op + run] == kind)
            run++;
        status_t status = B_OK;
        switch (kind) {
        case BShape::Op::kMove:
            status = IterateMoveTo(&points[point]);
            point += 1;
            break;
        case BShape::Op::kLine:
            status = IterateLineTo(static_cast<int32>(run), &points[point]);
            point += run;
            break;
        case BShape::Op::kBezier:
            status = IterateBezierTo(static_cast<int32>(run), &points[point]);
            point += 3 * run;
            break;
        case BShape::Op::kClose:
            status = IterateClose();
            break;
        }
        if (status != B_OK)
            return status;
        op += run;
    }
    return B_OK;
}

BShape::BShape() = default;

BShape::BShape(const BShape& other) = default;

BShape::BShape(BMessage* archive) : BArchivable(archive)
{
    if (archive == nullptr)
        return;
    const void* data = nullptr;
    ssize_t size = 0;
    if (archive->FindData("ops", B_RAW_TYPE, &data, &size) == B_OK) {
        const uint8* bytes = static_cast<const uint8*>(data);
        for (ssize_t i = 0; i < size; i++) {
            // Every byte is checked before any is cast to an Op; one bad byte leaves the shape
            // empty.
            if (bytes[i] > static_cast<uint8>(Op::kClose))
                return;
        }
        std::vector<Op> ops;
        for (ssize_t i = 0; i < size; i++)
            ops.push_back(static_cast<Op>(bytes[i]));
        std::vector<BPoint> points;
        BPoint point;
        for (int32 i = 0; archive->FindPoint("pts", i, &point) == B_OK; i++)
            points.push_back(point);
        size_t needed = 0;
        for (Op op : ops)
            needed += op == Op::kBezier ? 3 : (op == Op::kClose ? 0 : 1);
        // Walking the shape indexes the points without a range check, so a mismatch would read
        // past the end. Move, line, bezier, close needs 1 + 1 + 3 + 0 = 5 points.
        if (needed != points.size())
            return;
        fOps = std::move(ops);
        fPoints = std::move(points);
    }
}

BShape::~BShape() = default;

BShape& BShape::operator=(const BShape& other) = default;

bool BShape::operator==(const BShape& other) const
{
    return fOps == other.fOps && fPoints == other.fPoints;
}

status_t BShape::Archive(BMessage* into, bool deep) const
{
    status_t status = BArchivable::Archive(into, deep);
    if (status != B_OK)
        return status;
    if (!fOps.empty()) {
        // The number of operations is passed as the size in bytes, which requires Op to be one
        // byte wide.
        status = into->AddData("ops", B_RAW_TYPE, fOps.data(), static_cast<ssize_t>(fOps.size()));
    }
    for (size_t i = 0; status == B_OK && i < fPoints.size(); i++)
        status = into->AddPoint("pts", fPoints[i]);
    return status;
}

BArchivable* BShape::Instantiate(BMessage* from)
{
    if (!validate_instantiation(from, "BShape"))
        return nullptr;
    return new (std::nothrow) BShape(from);
}

void BShape::Clear()
{
    fOps.clear();
    fPoints.clear();
}

// Bezier control points count too, so the result can be larger than the curve itself.
BRect BShape::Bounds() const
{
    return velmoor::BoundsOfPoints(fPoints);
}

BPoint BShape::CurrentPosition() const
{
    // After a close the pen is back at the start of the closed figure.
    if (!fOps.empty() && fOps.back() == Op::kClose) {
        size_t point = 0;
        BPoint start;
        // Replays the operations to find the point of the last move, since a close stores no point
        // of its own.
        for (Op op : fOps) {
            if (op == Op::kMove)
                start = fPoints[point];
            point += op == Op::kBezier ? 3 : (op == Op::kClose ? 0 : 1);
        }
        return start;
    }
    return fPoints.empty() ? BPoint() : fPoints.back();
}

status_t BShape::AddShape(const BShape* other)
{
    if (other == nullptr)
        return B_BAD_VALUE;
    fOps.insert(fOps.end(), other->fOps.begin(), other->fOps.end());
    fPoints.insert(fPoints.end(), other->fPoints.begin(), other->fPoints.end());
    return B_OK;
}

status_t BShape::MoveTo(BPoint point)
{
    fOps.push_back(Op::kMove);
    fPoints.push_back(point);
    return B_OK;
}

status_t BShape::LineTo(BPoint point)
{
    // A line on an empty shape or after a close starts a new figure, so it gets an explicit move
    // to the current position first.
    if (fOps.empty() || fOps.back() == Op::kClose)
        MoveTo(CurrentPosition());
    fOps.push_back(Op::kLine);
    fPoints.push_back(point);
    return B_OK;
}

status_t BShape::BezierTo(BPoint controlPoints[3])
{
    if (controlPoints == nullptr)
        return B_BAD_VALUE;
    return BezierTo(controlPoints[0], controlPoints[1], controlPoints[2]);
}

status_t BShape::BezierTo(const BPoint& control1, const BPoint& control2, const BPoint& endPoint)
{
    if (fOps.empty() || fOps.back() == Op::kClose)
        MoveTo(CurrentPosition());
    fOps.push_back(Op::kBezier);
    fPoints.push_back(control1);
    fPoints.push_back(control2);
    fPoints.push_back(endPoint);
    return B_OK;
}

status_t BShape::Close()
{
    // Closing an empty or already closed shape adds nothing, so two closes never follow each other
    // through this call.
    if (fOps.empty() || fOps.back() == Op::kClose)
        return B_OK;
    fOps.push_back(Op::kClose);
    return B_OK;
}
