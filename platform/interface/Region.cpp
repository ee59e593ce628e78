/*
 * Keeps a set of pixels as rectangles that don't overlap. An empty region has no fRects and the
 * bounds (0, 0, -1, -1); a single rectangle lives in fBounds alone; several live in fRects, with
 * fBounds around them. Set operations first try shortcuts on the bounds, then copy both operands
 * into pixman, combine them there and store the result back. Code that changes one of the two
 * fields must keep the other in step.
 */
#include <Region.h>

#include "interface/RegionAccess.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velmoor {

// Regions are stored as inclusive integer rectangles and computed with pixman, whose boxes are
// half-open: a clipping_rect (l, t, r, b) is the box (l, t, r + 1, b + 1). Every coordinate a
// region keeps lies within kCoordinateLimit, so that r + 1 and every width pixman computes fit
// in 32 bits; pixman takes widths unsigned and turns a rectangle past that into an empty region.
constexpr int32 kCoordinateLimit = 1 << 30;

// Takes int64 so that callers can add an offset to an int32 coordinate without overflow before it
// is cut to the limit.
int32 ClampCoordinate(int64 value)
{
    return static_cast<int32>(std::clamp<int64>(value, -kCoordinateLimit, kCoordinateLimit));
}

// Clamping keeps the order of the edges, so a valid rectangle stays valid, though one wholly past
// the limit shrinks to a line on it.
clipping_rect ClampRect(clipping_rect r)
{
    return {ClampCoordinate(r.left), ClampCoordinate(r.top), ClampCoordinate(r.right),
            ClampCoordinate(r.bottom)};
}

// Owns a pixman region for the length of a scope and converts between the inclusive rectangles and
// pixman's boxes. It can't be copied, since two owners would free the same data.
class RegionAccess::Pixman
{
public:
    Pixman() { pixman_region32_init(&fRegion); }
    explicit Pixman(const BRegion& region) : Pixman(Rects(region), Count(region)) {}
    // Any rectangles, overlapping or not.
    Pixman(const clipping_rect* rects, int32 count)
    {
        std::vector<pixman_box32_t> boxes;
        boxes.reserve(static_cast<size_t>(count));
        for (int32 i = 0; i < count; i++) {
            // Rectangles that hold no pixel are left out, so count is only an upper bound for the
            // boxes. It must not be negative, as it is cast to an unsigned size.
            if (rects[i].left <= rects[i].right && rects[i].top <= rects[i].bottom)
                boxes.push_back(Box(rects[i]));
        }
        pixman_region32_init_rects(&fRegion, boxes.data(), static_cast<int>(boxes.size()));
    }
    explicit Pixman(clipping_rect r)
    {
        if (r.left <= r.right && r.top <= r.bottom) {
            pixman_box32_t box = Box(r);
            pixman_region32_init_rects(&fRegion, &box, 1);
        } else {
            pixman_region32_init(&fRegion);
        }
    }
    ~Pixman() { pixman_region32_fini(&fRegion); }
    Pixman(const Pixman&) = delete;
    Pixman& operator=(const Pixman&) = delete;

    pixman_region32_t* Get() { return &fRegion; }

    // Replaces the whole region, subtracting 1 from each far edge: the box (0, 0, 10, 10) is
    // stored as (0, 0, 9, 9).
    void StoreInto(BRegion* region)
    {
        int count = 0;
        const pixman_box32_t* boxes = pixman_region32_rectangles(&fRegion, &count);
        region->fRects.clear();
        // A single rectangle goes into fBounds with fRects left empty, the form that the shortcuts
        // below test for. A count of 0 goes on to UpdateBounds(), which writes the empty bounds.
        if (count == 1) {
            region->fBounds = {boxes[0].x1, boxes[0].y1, boxes[0].x2 - 1, boxes[0].y2 - 1};
            return;
        }
        region->fRects.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; i++) {
            region->fRects.push_back({boxes[i].x1, boxes[i].y1, boxes[i].x2 - 1, boxes[i].y2 - 1});
        }
        UpdateBounds(region);
    }

    // Both operands are copied before the result is stored, so other may be the same object as
    // region. The operation takes the result first, then region, then other, an order that matters
    // for subtraction.
    template <typename Operation>
    static void Combine(BRegion* region, const BRegion& other, Operation operation)
    {
        Pixman a(*region);
        Pixman b(other);
        Pixman result;
        operation(result.Get(), a.Get(), b.Get());
        result.StoreInto(region);
    }

private:
    static pixman_box32_t Box(clipping_rect r)
    {
        // Clamped first, so that adding 1 can't overflow.
        r = ClampRect(r);
        return {r.left, r.top, r.right + 1, r.bottom + 1};
    }

    pixman_region32_t fRegion;
};

void RegionAccess::ExcludeEach(BRegion* region, const clipping_rect* rects, int32 count)
{
    if (count <= 0 || Count(*region) == 0)
        return;
    // A single rectangle goes through Exclude() for its shortcuts, which often avoid pixman
    // altogether.
    if (count == 1) {
        region->Exclude(rects[0]);
        return;
    }
    // One subtraction of them all: the same pixels, and the same rectangles, as one by one.
    Pixman a(*region);
    Pixman b(rects, count);
    Pixman result;
    pixman_region32_subtract(result.Get(), a.Get(), b.Get());
    result.StoreInto(region);
}

void RegionAccess::ScaleBy(BRegion* region, int32 scale)
{
    if (scale <= 1)
        return;
    // Scaling keeps the rectangles' order and bands, so the region stays well formed.
    auto up = [scale](clipping_rect r) {
        // The far edge is scaled as an exclusive one. At scale 2, (1, 1, 3, 3) becomes (2, 2, 7,
        // 7), so 3 pixels become 6; plain multiplication would end at 6 and leave a gap before a
        // neighbor that starts at 4 * 2 = 8.
        return clipping_rect{r.left * scale, r.top * scale, (r.right + 1) * scale - 1,
                             (r.bottom + 1) * scale - 1};
    };
    for (clipping_rect& r : region->fRects)
        r = up(r);
    // For a region of one rectangle this is the only step that scales it, as fRects is empty.
    if (Count(*region) > 0)
        region->fBounds = up(region->fBounds);
}

// Only for a region whose rectangles are in fRects. A single rectangle kept in fBounds would be
// taken for an empty region and lost, which is why StoreInto() returns before this call.
void RegionAccess::UpdateBounds(BRegion* region)
{
    if (region->fRects.empty()) {
        region->fBounds = {0, 0, -1, -1};
        return;
    }
    clipping_rect bounds = region->fRects.front();
    for (const clipping_rect& r : region->fRects) {
        bounds.left = std::min(bounds.left, r.left);
        bounds.top = std::min(bounds.top, r.top);
        bounds.right = std::max(bounds.right, r.right);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
    }
    region->fBounds = bounds;
}

} // namespace velmoor

using Access = velmoor::RegionAccess;

namespace {

bool Within(const clipping_rect& inner, const clipping_rect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Edges are inclusive, so the columns 0 to 9 and 10 to 19 are disjoint, while 0 to 9 and 9 to 19
// share a column.
bool Disjoint(const clipping_rect& a, const clipping_rect& b)
{
    return a.right < b.left || b.right < a.left || a.bottom < b.top || b.bottom < a.top;
}

bool IsValid(const clipping_rect& r)
{
    return r.left <= r.right && r.top <= r.bottom;
}

// Clamped before the conversion: a float beyond int32 has no defined integer value.
int32 ToCoordinate(double value)
{
    return static_cast<int32>(
        std::clamp<double>(value, -velmoor::kCoordinateLimit, velmoor::kCoordinateLimit));
}

// Rounds outwards, so each pixel that the rectangle touches is included: (0.5, 0.5, 9.2, 9.2)
// becomes (0, 0, 10, 10).
clipping_rect ToClipping(BRect rect)
{
    if (!rect.IsValid())
        return {0, 0, -1, -1};
    return {ToCoordinate(std::floor(rect.left)), ToCoordinate(std::floor(rect.top)),
            ToCoordinate(std::ceil(rect.right)), ToCoordinate(std::ceil(rect.bottom))};
}

// A float holds whole numbers exactly only up to 2^24, so larger coordinates may be rounded here;
// FrameInt() and RectAtInt() stay exact.
BRect ToRect(clipping_rect r)
{
    return BRect(r.left, r.top, r.right, r.bottom);
}

} // namespace

BRegion::BRegion() : fBounds{0, 0, -1, -1} {}

BRegion::BRegion(const BRegion& region) = default;

BRegion::BRegion(BRect rect) : fBounds{0, 0, -1, -1}
{
    Set(rect);
}

BRegion& BRegion::operator=(const BRegion& region) = default;

// Comparing the lists in order is enough because pixman cuts the same set of pixels into the same
// rectangles in the same order.
bool BRegion::operator==(const BRegion& other) const
{
    int32 count = Access::Count(*this);
    if (count != Access::Count(other))
        return false;
    const clipping_rect* mine = Access::Rects(*this);
    const clipping_rect* theirs = Access::Rects(other);
    for (int32 i = 0; i < count; i++) {
        const clipping_rect& a = mine[i];
        const clipping_rect& b = theirs[i];
        if (a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom)
            return false;
    }
    return true;
}

BRegion::~BRegion() = default;

void BRegion::Set(BRect rect)
{
    Set(ToClipping(rect));
}

void BRegion::Set(clipping_rect rect)
{
    rect = velmoor::ClampRect(rect);
    // Old rectangles have to go, or the region would still count as having several.
    fRects.clear();
    fBounds = IsValid(rect) ? rect : clipping_rect{0, 0, -1, -1};
}

BRect BRegion::Frame() const
{
    return ToRect(fBounds);
}

clipping_rect BRegion::FrameInt() const
{
    return fBounds;
}

BRect BRegion::RectAt(int32 index) const
{
    return ToRect(RectAtInt(index));
}

clipping_rect BRegion::RectAtInt(int32 index) const
{
    // An index out of range gives an invalid rectangle rather than an error.
    if (index < 0 || index >= Access::Count(*this))
        return {0, 0, -1, -1};
    return Access::Rects(*this)[index];
}

int32 BRegion::CountRects() const
{
    return Access::Count(*this);
}

bool BRegion::Intersects(BRect rect) const
{
    return Intersects(ToClipping(rect));
}

bool BRegion::Intersects(clipping_rect rect) const
{
    if (!IsValid(rect))
        return false;
    // Each rectangle is tested, since the bounds also cover gaps that aren't in the region.
    const clipping_rect* rects = Access::Rects(*this);
    for (int32 i = 0, count = Access::Count(*this); i < count; i++) {
        const clipping_rect& r = rects[i];
        if (r.left <= rect.right && rect.left <= r.right && r.top <= rect.bottom &&
            rect.top <= r.bottom)
            return true;
    }
    return false;
}

bool BRegion::Contains(BPoint point) const
{
    // floor rather than a plain cast, which would put -0.5 in pixel 0 instead of -1.
    return Contains(static_cast<int32>(std::floor(point.x)),
                    static_cast<int32>(std::floor(point.y)));
}

bool BRegion::Contains(int32 x, int32 y) const
{
    // Also rejects every point for an empty region, as no x is both at least 0 and at most -1.
    if (x < fBounds.left || x > fBounds.right || y < fBounds.top || y > fBounds.bottom)
        return false;
    const clipping_rect* rects = Access::Rects(*this);
    for (int32 i = 0, count = Access::Count(*this); i < count; i++) {
        const clipping_rect& r = rects[i];
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)
            return true;
    }
    return false;
}

// Subtracts the region from the rectangle and checks that nothing is left. Testing rectangles one
// at a time would fail where several cover it together: (0, 0, 9, 9) lies within the region of (0,
// 0, 9, 4) and (0, 5, 19, 9), but in neither alone.
bool BRegion::Contains(BRect rect) const
{
    clipping_rect r = ToClipping(rect);
    if (!IsValid(r))
        return false;
    Access::Pixman inside(r);
    Access::Pixman self(*this);
    Access::Pixman rest;
    pixman_region32_subtract(rest.Get(), inside.Get(), self.Get());
    return !pixman_region32_not_empty(rest.Get());
}

void BRegion::OffsetBy(int32 dx, int32 dy)
{
    if (fRects.empty()) {
        // One rectangle or none; one cut at the limit is still one.
        if (IsValid(fBounds)) {
            fBounds = {velmoor::ClampCoordinate(int64(fBounds.left) + dx),
                       velmoor::ClampCoordinate(int64(fBounds.top) + dy),
                       velmoor::ClampCoordinate(int64(fBounds.right) + dx),
                       velmoor::ClampCoordinate(int64(fBounds.bottom) + dy)};
        }
        return;
    }
    // Moved past the limit, a rectangle is cut at it.
    bool cut = false;
    for (clipping_rect& r : fRects) {
        clipping_rect moved = {velmoor::ClampCoordinate(int64(r.left) + dx),
                               velmoor::ClampCoordinate(int64(r.top) + dy),
                               velmoor::ClampCoordinate(int64(r.right) + dx),
                               velmoor::ClampCoordinate(int64(r.bottom) + dy)};
        // A changed width or height shows that the limit cut the rectangle. One ending 5 short of
        // the limit and moved right by 10 loses columns, while one that stays inside keeps its
        // size.
        cut = cut || moved.right - moved.left != r.right - r.left ||
              moved.bottom - moved.top != r.bottom - r.top;
        r = moved;
    }
    if (!cut) {
        fBounds.left += dx;
        fBounds.right += dx;
        fBounds.top += dy;
        fBounds.bottom += dy;
        return;
    }
    // Cut rectangles may now touch or overlap: let pixman make them a region again.
    Access::Pixman recut(*this);
    // Storing the result also replaces fBounds, which still has the position from before the move.
    recut.StoreInto(this);
}

void BRegion::OffsetBy(BPoint offset)
{
    // Halves round away from zero: 2.5 moves by 3 and -2.5 by -3.
    OffsetBy(static_cast<int32>(std::lround(offset.x)), static_cast<int32>(std::lround(offset.y)));
}

void BRegion::MakeEmpty()
{
    fRects.clear();
    fBounds = {0, 0, -1, -1};
}

void BRegion::Include(BRect rect)
{
    Include(ToClipping(rect));
}

void BRegion::Include(clipping_rect rect)
{
    if (!IsValid(rect))
        return;
    if (CountRects() == 0) {
        Set(rect);
        return;
    }
    // Wrapped in a region so that the overload below can apply its shortcuts for single
    // rectangles.
    BRegion other;
    other.Set(rect);
    Include(&other);
}

void BRegion::Include(const BRegion* region)
{
    if (region == nullptr || region->CountRects() == 0)
        return;
    if (CountRects() == 0) {
        *this = *region;
        return;
    }
    // A region of one rectangle holding the other is the union (the common case of updates).
    if (fRects.empty() && Within(region->fBounds, fBounds))
        return;
    // The other region must be a single rectangle: the bounds of several may span gaps, and being
    // inside those bounds wouldn't mean being covered.
    if (region->fRects.empty() && Within(fBounds, region->fBounds)) {
        *this = *region;
        return;
    }
    Access::Pixman::Combine(this, *region, pixman_region32_union);
}

void BRegion::Exclude(BRect rect)
{
    Exclude(ToClipping(rect));
}

void BRegion::Exclude(clipping_rect rect)
{
    if (!IsValid(rect) || CountRects() == 0)
        return;
    BRegion other;
    other.Set(rect);
    Exclude(&other);
}

void BRegion::Exclude(const BRegion* region)
{
    // Null counts as an empty region, so nothing is removed. Bounds that don't meet rule out any
    // shared pixel without a look at the rectangles.
    if (region == nullptr || region->CountRects() == 0 || CountRects() == 0 ||
        Disjoint(fBounds, region->fBounds))
        return;
    if (region->fRects.empty() && Within(fBounds, region->fBounds)) {
        MakeEmpty();
        return;
    }
    Access::Pixman::Combine(this, *region, pixman_region32_subtract);
}

void BRegion::IntersectWith(const BRegion* region)
{
    // Null counts as empty here too, but the intersection with nothing is nothing, so this region
    // is cleared, whereas Include() and Exclude() leave it alone.
    if (region == nullptr || region->CountRects() == 0) {
        MakeEmpty();
        return;
    }
    if (CountRects() == 0)
        return;
    if (Disjoint(fBounds, region->fBounds)) {
        MakeEmpty();
        return;
    }
    // Within a rectangle, a region is its own intersection with it (an update of the whole).
    if (region->fRects.empty() && Within(fBounds, region->fBounds))
        return;
    // This region is one rectangle around the other, so the result is the other region, gaps
    // included.
    if (fRects.empty() && Within(region->fBounds, fBounds)) {
        *this = *region;
        return;
    }
    Access::Pixman::Combine(this, *region, pixman_region32_intersect);
}

// Keeps the pixels that are in exactly one of the two regions. With (0, 0, 9, 9) and (5, 0, 14, 9)
// the shared part is (5, 0, 9, 9), the union is (0, 0, 14, 9), and (0, 0, 4, 9) and (10, 0, 14, 9)
// remain.
void BRegion::ExclusiveInclude(const BRegion* region)
{
    if (region == nullptr || region->CountRects() == 0)
        return;
    // The shared part must be taken before Include() changes this region; afterwards the
    // intersection would be the whole of the other one.
    BRegion both(*this);
    both.IntersectWith(region);
    Include(region);
    Exclude(&both);
}

void BRegion::PrintToStream() const
{
    std::printf("BRegion: %d rects, frame (%d, %d, %d, %d)\n", CountRects(), fBounds.left,
                fBounds.top, fBounds.right, fBounds.bottom);
    for (int32 i = 0; i < CountRects(); i++) {
        clipping_rect r = RectAtInt(i);
        std::printf("  (%d, %d, %d, %d)\n", r.left, r.top, r.right, r.bottom);
    }
}
