// Regions: rectangles in, pixels out.
#include <Region.h>

#include "interface/RegionAccess.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// Checks region arithmetic by counting and probing pixels instead of relying on how a region
// stores its rectangles. Area adds up the rectangles, and Contains is asked point by point where
// an operation's result has to be proved. RectsOf and SameRects compare the stored lists
// themselves, for the test where two ways of excluding must agree exactly. Of builds the operands
// for the table of operations. The last test moves to the ends of the integer range.
int64 Area(const BRegion& region)
{
    int64 area = 0;
    for (int32 i = 0; i < region.CountRects(); i++) {
        clipping_rect r = region.RectAtInt(i);
        // Both edges belong to the rectangle, so 0 to 9 is 10 pixels. The sum is the true area
        // only because the rectangles of a region do not overlap.
        area += int64(r.right - r.left + 1) * (r.bottom - r.top + 1);
    }
    return area;
}

TEST(RegionTest, IncludeExcludeAndIntersectCountPixels)
{
    BRegion region(BRect(0, 0, 9, 9));
    EXPECT_EQ(Area(region), 100);
    region.Include(BRect(5, 5, 14, 14));
    // The two squares share columns and rows 5 to 9, 25 pixels that must count once.
    EXPECT_EQ(Area(region), 100 + 100 - 25);
    EXPECT_EQ(region.Frame(), BRect(0, 0, 14, 14));
    region.Exclude(BRect(0, 0, 4, 4));
    EXPECT_EQ(Area(region), 175 - 25);
    EXPECT_FALSE(region.Contains(BPoint(2, 2)));
    EXPECT_TRUE(region.Contains(BPoint(9, 0)));
    EXPECT_TRUE(region.Contains(BPoint(14, 14)));
    EXPECT_FALSE(region.Contains(BPoint(15, 14)));

    BRegion other(BRect(8, 8, 20, 20));
    region.IntersectWith(&other);
    EXPECT_EQ(Area(region), 7 * 7);
    EXPECT_EQ(region.Frame(), BRect(8, 8, 14, 14));
    // The corner cut out earlier lies outside this part, so what is left is a plain square, held
    // as one rectangle.
    EXPECT_EQ(region.CountRects(), 1);

    // Rectangles never overlap, whatever went in.
    BRegion overlapping;
    // Ten squares of 6 x 6, each one pixel further down and right. The first brings 36 pixels and
    // each later one 11 new ones, 135 in all; overlapping rectangles would make the area larger
    // than the pixels counted below.
    for (int32 i = 0; i < 10; i++)
        overlapping.Include(BRect(i, i, i + 5, i + 5));
    int64 covered = 0;
    for (int32 y = -1; y < 20; y++) {
        for (int32 x = -1; x < 20; x++)
            covered += overlapping.Contains(x, y) ? 1 : 0;
    }
    EXPECT_EQ(Area(overlapping), covered);
}

std::vector<clipping_rect> RectsOf(const BRegion& region)
{
    std::vector<clipping_rect> rects;
    for (int32 i = 0; i < region.CountRects(); i++)
        rects.push_back(region.RectAtInt(i));
    return rects;
}

// Stricter than having the same pixels: the rectangles must also be split in the same way and come
// in the same order.
bool SameRects(const BRegion& a, const BRegion& b)
{
    std::vector<clipping_rect> x = RectsOf(a), y = RectsOf(b);
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); i++) {
        if (x[i].left != y[i].left || x[i].top != y[i].top || x[i].right != y[i].right ||
            x[i].bottom != y[i].bottom)
            return false;
    }
    return true;
}

BRegion Of(std::initializer_list<clipping_rect> rects)
{
    BRegion region;
    for (const clipping_rect& r : rects)
        region.Include(r);
    return region;
}

// Pixel by pixel over a grid holding every case, against what the operation means.
TEST(RegionTest, OperationsGiveTheirPixelsWhenOneSideIsARectangleHoldingTheOther)
{
    enum class Op
    {
        kInclude,
        kExclude,
        kIntersect
    };
    struct Case
    {
        const char* name;
        BRegion a;
        Op op;
        BRegion b;
        // How many rectangles the result is stored as, which shows that neighbours are merged.
        // Rectangles are cut into bands of rows: {2, 2, 9, 9} with {20, 0, 25, 9} gives one for
        // rows 0 and 1 and two for rows 2 to 9, so 3. A hole in the middle leaves 4: above, left,
        // right and below.
        int32 rects;
    } cases[] = {
        {"include within a rectangle", Of({{0, 0, 29, 19}}), Op::kInclude,
         Of({{5, 5, 9, 9}, {12, 3, 14, 18}}), 1},
        {"include a rectangle holding all", Of({{5, 5, 9, 9}, {12, 3, 14, 18}}), Op::kInclude,
         Of({{0, 0, 29, 19}}), 1},
        {"include beside", Of({{0, 0, 9, 9}}), Op::kInclude, Of({{10, 0, 19, 9}}), 1},
        {"exclude far away", Of({{0, 0, 9, 9}, {20, 0, 29, 9}}), Op::kExclude,
         Of({{0, 12, 29, 19}}), 2},
        {"exclude a rectangle holding all", Of({{2, 2, 9, 9}, {20, 0, 25, 9}}), Op::kExclude,
         Of({{0, 0, 29, 19}}), 0},
        {"exclude from the middle", Of({{0, 0, 29, 19}}), Op::kExclude, Of({{10, 5, 19, 9}}), 4},
        {"intersect with a rectangle holding all", Of({{2, 2, 9, 9}, {20, 0, 25, 9}}),
         Op::kIntersect, Of({{0, 0, 29, 19}}), 3},
        {"intersect a rectangle holding all", Of({{0, 0, 29, 19}}), Op::kIntersect,
         Of({{2, 2, 9, 9}, {20, 0, 25, 9}}), 3},
        {"intersect far away", Of({{0, 0, 9, 9}}), Op::kIntersect, Of({{20, 10, 29, 19}}), 0},
        {"intersect overlapping", Of({{0, 0, 14, 14}}), Op::kIntersect, Of({{10, 10, 29, 19}}), 1},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Works on a copy, because the untouched operands are needed below to say what each pixel
        // should be.
        BRegion result(c.a);
        if (c.op == Op::kInclude)
            result.Include(&c.b);
        else if (c.op == Op::kExclude)
            result.Exclude(&c.b);
        else
            result.IntersectWith(&c.b);
        // The operands lie within 0 to 29 and 0 to 19, and the grid goes one pixel beyond on each
        // side to catch a result that grew. The assertion stops at the first wrong pixel rather
        // than reporting up to 704 of them.
        for (int32 y = -1; y <= 20; y++) {
            for (int32 x = -1; x <= 30; x++) {
                bool a = c.a.Contains(x, y), b = c.b.Contains(x, y);
                bool expected = c.op == Op::kInclude   ? a || b
                                : c.op == Op::kExclude ? a && !b
                                                       : a && b;
                ASSERT_EQ(result.Contains(x, y), expected) << x << "," << y;
            }
        }
        EXPECT_EQ(result.CountRects(), c.rects);
    }
}

// A view's visible part: its area without every child, taken out at once.
TEST(RegionTest, ExcludingManyRectanglesAtOnceEqualsOneByOne)
{
    // 48 children of 21 x 45 pixels, with gaps of 9 columns and 5 rows. The last ends at 234, 298,
    // inside the 250 x 310 area, so a strip remains on each side.
    std::vector<clipping_rect> grid;
    for (int32 row = 0; row < 6; row++) {
        for (int32 column = 0; column < 8; column++)
            grid.push_back({4 + column * 30, 4 + row * 50, 24 + column * 30, 48 + row * 50});
    }
    struct Case
    {
        const char* name;
        std::vector<clipping_rect> rects;
    } cases[] = {
        {"none", {}},
        {"one", {{10, 10, 20, 20}}},
        {"a grid of children", grid},
        {"overlapping", {{10, 10, 60, 60}, {40, 40, 90, 90}, {50, 0, 55, 300}}},
        {"touching", {{0, 0, 9, 9}, {10, 0, 19, 9}, {0, 10, 19, 19}}},
        {"beyond the area and empty ones",
         {{-50, -50, -10, -10}, {200, 100, 400, 400}, {5, 5, 4, 4}}},
        {"covering it all", {{-1, -1, 300, 400}, {10, 10, 20, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BRegion once(BRect(0, 0, 249, 309));
        // Copied before anything is taken out, so both ways start from the same area.
        BRegion each(once);
        velmoor::RegionAccess::ExcludeEach(&once, c.rects.data(),
                                           static_cast<int32>(c.rects.size()));
        for (const clipping_rect& r : c.rects)
            each.Exclude(r);
        EXPECT_TRUE(SameRects(once, each)) << once.CountRects() << " " << each.CountRects();
        // The frame is compared as well as the list, since a region could hold the right
        // rectangles and still report stale bounds.
        EXPECT_EQ(once.FrameInt().left, each.FrameInt().left);
        EXPECT_EQ(once.FrameInt().bottom, each.FrameInt().bottom);
    }
}

TEST(RegionTest, ContainsRectAndIntersects)
{
    BRegion region(BRect(0, 0, 9, 9));
    region.Include(BRect(20, 0, 29, 9));
    EXPECT_TRUE(region.Contains(BRect(2, 2, 9, 9)));
    EXPECT_FALSE(region.Contains(BRect(2, 2, 10, 9))) << "column 10 is outside";
    EXPECT_FALSE(region.Contains(BRect(5, 0, 25, 5)));
    // The two share a single pixel, (9, 9). The next rectangle fills the gap of columns 10 to 19
    // exactly and touches both parts without sharing a pixel.
    EXPECT_TRUE(region.Intersects(BRect(9, 9, 19, 19)));
    EXPECT_FALSE(region.Intersects(BRect(10, 0, 19, 9)));
}

TEST(RegionTest, EmptyRegionsAndOffsets)
{
    BRegion empty;
    EXPECT_EQ(empty.CountRects(), 0);
    EXPECT_FALSE(empty.Frame().IsValid());
    EXPECT_FALSE(empty.Contains(BPoint(0, 0)));
    BRegion region(BRect(0, 0, 4, 4));
    region.IntersectWith(&empty);
    EXPECT_EQ(region.CountRects(), 0);
    // A region emptied by an intersection has to be usable again, so the next steps build on it.
    region.Include(BRect(0, 0, 4, 4));
    region.OffsetBy(10, 20);
    EXPECT_EQ(region.Frame(), BRect(10, 20, 14, 24));
    region.Exclude(BRect(0, 0, 100, 100));
    EXPECT_EQ(region.CountRects(), 0);
    region.Set(BRect(3, 3, 2, 2));
    EXPECT_EQ(region.CountRects(), 0) << "an invalid rectangle holds no pixel";
    // The left and top go down from 0.5 to 0, the right and bottom up from 1.2 to 2.
    region.Set(BRect(0.5, 0.5, 1.2, 1.2));
    EXPECT_EQ(region.Frame(), BRect(0, 0, 2, 2)) << "fractions widen to whole pixels";
}

// Coordinates at the ends of the integer range: a rectangle reaching them holds its pixels
// (pixman's boxes end one past the last pixel, and its widths are unsigned), and one moved past
// them is cut there instead of turning inside out.
TEST(RegionTest, RectanglesAtTheEndsOfTheRangeKeepTheirPixels)
{
    const int32 kMax = std::numeric_limits<int32>::max();
    const int32 kMin = std::numeric_limits<int32>::min();
    struct Case
    {
        const char* name;
        // A right edge at the maximum would need an end one past it, which no int32 holds. From
        // the minimum to the maximum is 2^32 columns, which is 0 in an unsigned 32-bit width.
        clipping_rect huge;
    } cases[] = {
        {"to the right end", {0, 0, kMax, 9}},
        {"to the bottom end", {0, 0, 9, kMax}},
        {"from the left end", {kMin, 0, 9, 9}},
        {"across the whole range", {kMin, kMin, kMax, kMax}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BRegion region;
        region.Set(c.huge);
        region.Include(clipping_rect{0, 20, 9, 29});
        EXPECT_TRUE(region.Contains(5, 5));
        EXPECT_TRUE(region.Contains(5, 25));
        region.Exclude(clipping_rect{0, 0, 9, 9});
        EXPECT_FALSE(region.Contains(5, 5));
        EXPECT_TRUE(region.Contains(5, 25));
        // The same square that was just excluded, so nothing may be left of it after the
        // intersection.
        BRegion small(BRect(0, 0, 9, 9));
        small.IntersectWith(&region);
        EXPECT_EQ(small.CountRects(), 0);
    }

    // 3e9 is beyond the int32 range, where a plain conversion from float is undefined, so the
    // edges have to be limited first. A rectangle reaching that far is still not contained in a
    // small region.
    BRegion wide(BRect(-3e9f, 0, 3e9f, 9));
    EXPECT_TRUE(wide.Contains(BPoint(0, 5)));
    EXPECT_TRUE(wide.Contains(BPoint(1e6f, 5)));
    EXPECT_FALSE(BRegion(BRect(0, 0, 9, 9)).Contains(BRect(0, 0, 3e9f, 5)));

    BRegion moved(BRect(0, 0, 9, 9));
    // The left edge lands on the maximum less 5 and the right edge would be 4 beyond the maximum,
    // so part of the square has to be cut off.
    moved.OffsetBy(kMax - 5, 0);
    for (int32 i = 0; i < moved.CountRects(); i++) {
        clipping_rect r = moved.RectAtInt(i);
        EXPECT_LE(r.left, r.right);
        EXPECT_LE(r.top, r.bottom);
    }
    clipping_rect frame = moved.FrameInt();
    // A loose bound: the region must still lie far to the right, without fixing the exact column.
    // It also fails for an empty frame at 0, where the loop above would have checked nothing.
    EXPECT_GT(frame.left, 1 << 29);
    // Adding a distant square shows that the region cut at the end still works as an operand and
    // keeps its pixels.
    moved.Include(clipping_rect{0, 0, 9, 9});
    EXPECT_TRUE(moved.Contains(frame.left, 5));
    EXPECT_TRUE(moved.Contains(5, 5));
}

} // namespace
