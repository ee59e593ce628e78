// The layout engine on plain items: frames computed by groups and grids.
#include <ControlLook.h>
#include <GridLayout.h>
#include <GroupLayout.h>
#include <LayoutUtils.h>
#include <SpaceLayoutItem.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Used by the helpers below. A cell larger than an item's maximum leaves the item centred at that
// maximum, so the expected frames often include half of the spare room as an offset.
const BAlignment kCentered(B_ALIGN_HORIZONTAL_CENTER, B_ALIGN_VERTICAL_CENTER);

// An item of exactly width x height in size units (width + 1 pixels wide).
BSpaceLayoutItem* Fixed(float width, float height)
{
    // Minimum, maximum and preferred size are equal, so a layout can place this item but has no
    // range to stretch or shrink it in.
    return new BSpaceLayoutItem(BSize(width, height), BSize(width, height), BSize(width, height),
                                kCentered);
}

// The argument order is minimum, maximum, preferred, as in the item's constructor. The preferred
// size comes last, which is easy to mix up when adding a case.
BSpaceLayoutItem* Item(BSize min, BSize max, BSize preferred, BAlignment alignment = kCentered)
{
    return new BSpaceLayoutItem(min, max, preferred, alignment);
}

// Lays the layout out at its preferred size from (0, 0).
void LayOutPreferred(BLayout& layout)
{
    // Sizes and rectangles share one convention: a width is right minus left, one less than the
    // pixels covered. The preferred size therefore becomes a frame with no correction.
    layout.SetFrame(BRect(BPoint(0, 0), layout.PreferredSize()));
}

// Compares the edges one by one with non-fatal checks, so a failure still reports the other edges.
// Frames include the origin of the layout's own frame: a grid set at (5, 7) has its first item at
// (5, 7).
void ExpectFrame(BLayoutItem* item, BRect expected)
{
    BRect frame = item->Frame();
    EXPECT_FLOAT_EQ(frame.left, expected.left);
    EXPECT_FLOAT_EQ(frame.top, expected.top);
    EXPECT_FLOAT_EQ(frame.right, expected.right);
    EXPECT_FLOAT_EQ(frame.bottom, expected.bottom);
}

TEST(GroupLayout, SizesAddUpPixelsAndSpacing)
{
    // A 20-pixel and a 30-pixel item 5 pixels apart cover 55 pixels: size 54 = 19 + 1 + 5 + 29.
    BGroupLayout group(B_HORIZONTAL, 5);
    group.AddItem(Fixed(19, 9));
    group.AddItem(Fixed(29, 14));
    EXPECT_EQ(group.PreferredSize(), BSize(54, 14));
    EXPECT_EQ(group.MinSize(), BSize(54, 14));
    EXPECT_EQ(group.MaxSize(), BSize(54, 14));
    // The extra 1 comes from turning the first size into a pixel count: 19 + 1 + 5 + 29 = 54.
    EXPECT_FLOAT_EQ(BLayoutUtils::AddDistances(19, 29, 5), 54);

    LayOutPreferred(group);
    // The row is 15 pixels high and this item 10. Of the 5 spare pixels 2 go above and 3 below,
    // because the offset of 2.5 is cut to a whole pixel.
    ExpectFrame(group.ItemAt(0), BRect(0, 2, 19, 11));
    // Starts at 25: 20 pixels of the first item plus 5 of spacing.
    ExpectFrame(group.ItemAt(1), BRect(25, 0, 54, 14));
}

TEST(GroupLayout, GlueOnBothSidesCentersTheItem)
{
    BGroupLayout group(B_HORIZONTAL, 0);
    group.AddItem(BSpaceLayoutItem::CreateGlue());
    BLayoutItem* item = Fixed(19, 19);
    group.AddItem(item);
    group.AddItem(BSpaceLayoutItem::CreateGlue());

    // Glue prefers zero pixels, which is size -1, so two of them leave the preferred size at the
    // item's own. Their unlimited maximum is what makes the group stretchable.
    EXPECT_EQ(group.PreferredSize(), BSize(19, 19));
    EXPECT_EQ(group.MaxSize().width, B_SIZE_UNLIMITED);

    struct Case
    {
        float width; // of the group, size units
        float left;  // of the item
    };
    // The left value is half the spare pixels. Width 100 is 101 pixels; less the item's 20 that
    // leaves 81, or 40.5 a side. Width 19 has nothing to spare and gives 0.
    const Case cases[] = {{99, 40}, {100, 40.5f}, {19, 0}, {250, 115.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        group.SetFrame(BRect(0, 0, c.width, 19));
        BRect frame = item->Frame();
        EXPECT_FLOAT_EQ(frame.Width(), 19);
        // Whole pixels on both sides, differing by at most one.
        float before = frame.left;
        // Both right edges name the last pixel covered, so their difference is the pixel count
        // after the item. In width 99 the item covers 40 to 59, leaving 40 on either side.
        float after = c.width - frame.right;
        EXPECT_FLOAT_EQ(before, std::round(before));
        EXPECT_LE(std::fabs(before - after), 1.0f);
        // An odd spare pixel may go to either side: for 40.5 both 40 and 41 pass. Where the
        // expected value is whole, the rounding check above leaves just that value.
        EXPECT_NEAR(frame.left, c.left, 0.5f);
    }
}

TEST(GroupLayout, StrutsAndSpacingCodesGiveFixedGaps)
{
    float spacing = be_control_look->DefaultItemSpacing();
    float small = be_control_look->SmallItemSpacing();
    // Fatal on purpose: if the two spacings were equal or zero, a mixed-up code would give the
    // same gap and the cases below would prove nothing.
    ASSERT_GT(spacing, small);
    ASSERT_GT(small, 0);
    EXPECT_FLOAT_EQ(BControlLook::ComposeSpacing(B_USE_DEFAULT_SPACING), spacing);
    EXPECT_FLOAT_EQ(BControlLook::ComposeSpacing(B_USE_SMALL_SPACING), small);
    // An ordinary number is not a code and passes through unchanged, which is why pixel counts and
    // codes can share one parameter.
    EXPECT_FLOAT_EQ(BControlLook::ComposeSpacing(3), 3);

    struct Case
    {
        const char* name;
        // Either pixels or a spacing code; the group resolves it.
        float groupSpacing;
        bool strut;
        // Ignored when strut is false.
        float strutSize;
        float gap; // pixels between the two items
    };
    // Strut sizes count pixels here, not size units: a strut of 7 gives a gap of 7, and one of 0
    // gives none. A strut is an item like the others, so in a spaced group the spacing applies on
    // both sides of it: 2 + 7 + 2 = 11.
    const Case cases[] = {
        {"strut of 7", 0, true, 7, 7},
        {"strut of 20", 0, true, 20, 20},
        {"strut of 0", 0, true, 0, 0},
        {"default spacing strut", 0, true, B_USE_DEFAULT_SPACING, spacing},
        {"small spacing strut", 0, true, B_USE_SMALL_SPACING, small},
        {"group spacing 4", 4, false, 0, 4},
        {"default group spacing", B_USE_DEFAULT_SPACING, false, 0, spacing},
        {"small group spacing", B_USE_SMALL_SPACING, false, 0, small},
        {"strut in a spaced group", 2, true, 7, 2 + 7 + 2},
    };
    for (const Case& c : cases) {
        for (orientation o : {B_HORIZONTAL, B_VERTICAL}) {
            SCOPED_TRACE(testing::Message() << c.name << (o == B_HORIZONTAL ? " across" : " down"));
            BGroupLayout group(o, c.groupSpacing);
            BLayoutItem* first = Fixed(19, 19);
            BLayoutItem* second = Fixed(19, 19);
            group.AddItem(first);
            if (c.strut) {
                // The strut has to match the group's direction, since each factory fixes the
                // length along its own axis.
                group.AddItem(o == B_HORIZONTAL
                                  ? BSpaceLayoutItem::CreateHorizontalStrut(c.strutSize)
                                  : BSpaceLayoutItem::CreateVerticalStrut(c.strutSize));
            }
            group.AddItem(second);
            // Glue at the end takes any extra room, so the gap must not change with it.
            group.AddItem(BSpaceLayoutItem::CreateGlue());
            for (float extra : {0.0f, 40.0f}) {
                // Asked for afresh on each pass, so the extra room is added to the preferred size
                // and does not build up.
                BSize size = group.PreferredSize();
                (o == B_HORIZONTAL ? size.width : size.height) += extra;
                group.SetFrame(BRect(BPoint(0, 0), size));
                // The right and bottom edges are the last pixels covered, hence the - 1: with a
                // strut of 7 the first item ends at 19, the second starts at 27, and 27 - 19 - 1 =
                // 7.
                float gap = o == B_HORIZONTAL ? second->Frame().left - first->Frame().right - 1
                                              : second->Frame().top - first->Frame().bottom - 1;
                EXPECT_FLOAT_EQ(gap, c.gap) << "extra " << extra;
            }
        }
    }
}

TEST(GroupLayout, InsetsTakeCodesAndPixels)
{
    float spacing = be_control_look->DefaultItemSpacing();
    BGroupLayout group(B_VERTICAL, B_USE_SMALL_SPACING);
    // One argument sets all four insets, and spacing codes are accepted as they are for the
    // group's spacing.
    group.SetInsets(B_USE_DEFAULT_SPACING);
    BLayoutItem* top = Fixed(49, 9);
    BLayoutItem* bottom = Fixed(29, 9);
    group.AddItem(top);
    group.AddItem(bottom);
    float small = be_control_look->SmallItemSpacing();
    // Across the group the widest item counts (49); down the group the items add up with the small
    // spacing between them. Both directions then gain two insets.
    EXPECT_EQ(group.PreferredSize(), BSize(49 + 2 * spacing, 9 + 1 + small + 9 + 2 * spacing));
    LayOutPreferred(group);
    ExpectFrame(top, BRect(spacing, spacing, spacing + 49, spacing + 9));
    // The narrower item is centred across the group.
    ExpectFrame(bottom,
                BRect(spacing + 10, spacing + 10 + small, spacing + 39, spacing + 19 + small));

    // The order is left, top, right, bottom. The four different values would expose two sides
    // being swapped.
    group.SetInsets(1, 2, 3, 4);
    float left, topInset, right, bottomInset;
    group.GetInsets(&left, &topInset, &right, &bottomInset);
    // The rectangle serves here just as a tuple of four numbers, so that one comparison covers all
    // the insets.
    EXPECT_EQ(BRect(left, topInset, right, bottomInset), BRect(1, 2, 3, 4));
    // The width gains 1 + 3 and the height 2 + 4. The preferred size was already computed with the
    // old insets, so this also needs SetInsets to drop the cached value.
    EXPECT_EQ(group.PreferredSize(), BSize(49 + 4, 9 + 1 + small + 9 + 6));
}

TEST(GroupLayout, ExtraRoomGoesByWeightUpToTheMaximum)
{
    BGroupLayout group(B_HORIZONTAL, 0);
    BLayoutItem* light = Item(BSize(9, 9), BSize(B_SIZE_UNLIMITED, 9), BSize(9, 9));
    BLayoutItem* heavy = Item(BSize(9, 9), BSize(B_SIZE_UNLIMITED, 9), BSize(9, 9));
    BLayoutItem* capped = Item(BSize(9, 9), BSize(14, 9), BSize(9, 9));
    group.AddItem(light, 1);
    group.AddItem(heavy, 3);
    group.AddItem(capped, 4);
    EXPECT_FLOAT_EQ(group.ItemWeight(1), 3);

    // 30 pixels preferred; 45 more: the capped item takes 5 and stops, 40 go 1:3.
    group.SetFrame(BRect(0, 0, 74, 9));
    EXPECT_FLOAT_EQ(light->Frame().Width() + 1, 10 + 10);
    EXPECT_FLOAT_EQ(heavy->Frame().Width() + 1, 10 + 30);
    EXPECT_FLOAT_EQ(capped->Frame().Width() + 1, 15);
    // The last item ends at the group's right edge, so no room is lost when the cap is hit.
    EXPECT_FLOAT_EQ(capped->Frame().right, 74);

    // Weight 0 keeps an item at its preferred size while others can grow.
    group.SetItemWeight(0, 0);
    // The frame is the same as before, so the new width depends on the weight change making the
    // layout compute its items again.
    group.SetFrame(BRect(0, 0, 74, 9));
    EXPECT_FLOAT_EQ(light->Frame().Width(), 9);
}

TEST(GroupLayout, ShrinksBetweenPreferredAndMinimum)
{
    BGroupLayout group(B_HORIZONTAL, 0);
    BLayoutItem* a = Item(BSize(9, 9), BSize(99, 9), BSize(29, 9));
    BLayoutItem* b = Item(BSize(9, 9), BSize(99, 9), BSize(49, 9));
    group.AddItem(a);
    group.AddItem(b);
    // 10 + 10 pixels, which is size 19; the preferred 30 + 50 pixels give 79 in the same way.
    EXPECT_EQ(group.MinSize(), BSize(19, 9));
    EXPECT_EQ(group.PreferredSize(), BSize(79, 9));

    // 20 pixels short: a can give 20, b 40, so a gives a third.
    group.SetFrame(BRect(0, 0, 59, 9));
    // a gives up 20 / 3 = 6.67 of its 30 pixels. The tolerance allows a whole-pixel result such as
    // 23; the next two checks then require b to take exactly the rest, with no gap or overlap.
    EXPECT_NEAR(a->Frame().Width() + 1, 30 - 20.0f / 3, 0.5f);
    EXPECT_FLOAT_EQ(a->Frame().Width() + b->Frame().Width() + 2, 60);
    EXPECT_FLOAT_EQ(b->Frame().left, a->Frame().right + 1);

    // Below the minimum every item keeps its minimum.
    group.SetFrame(BRect(0, 0, 5, 9));
    // The frame has 6 pixels and the minimums need 20, so the items run past the group's edge
    // rather than shrink further.
    EXPECT_FLOAT_EQ(a->Frame().Width(), 9);
    EXPECT_FLOAT_EQ(b->Frame().Width(), 9);
}

TEST(GroupLayout, NegativeSpacingOverlapsRows)
{
    // Thirteen 22-pixel rows with a spacing of -22/3 (the float 0xC0EAAAAB).
    const float spacing = -7.3333335f;
    BGroupLayout block(B_VERTICAL, spacing);
    for (int i = 0; i < 13; i++) {
        // A layout is itself a layout item, so a row can be added to the block like any other
        // item.
        BGroupLayout* row = new BGroupLayout(B_HORIZONTAL, 0);
        for (int j = 0; j < 13; j++)
            row->AddItem(Fixed(18, 21));
        block.AddItem(row);
    }
    BSize preferred = block.PreferredSize();
    // 13 cells of 19 pixels are 247 pixels, size 246.
    EXPECT_FLOAT_EQ(preferred.width, 246);
    EXPECT_NEAR(preferred.height + 1, 13 * 22 + 12 * spacing, 1e-3);
    // 13 * 22 = 286 pixels less 12 overlaps of 7.33, together 88, leaves 198.
    EXPECT_NEAR(preferred.height + 1, 198, 1e-3);

    LayOutPreferred(block);
    for (int i = 1; i < 13; i++) {
        SCOPED_TRACE(i);
        BRect above = block.ItemAt(i - 1)->Frame();
        BRect below = block.ItemAt(i)->Frame();
        EXPECT_NEAR(above.bottom + 1 - below.top, 7.3333335f, 1e-4);
        // Row positions keep their fractions. The pitch is 22 - 7.33 = 14.67, so row 3 starts at
        // 44; rounding each row to whole pixels would break this check.
        EXPECT_NEAR(below.top, i * (22 + spacing), 1e-3);
        // The overlap moves the rows closer together but does not cut their height.
        EXPECT_FLOAT_EQ(below.Height(), 21);
        // The rows' own items follow them.
        BLayout* row = static_cast<BLayout*>(block.ItemAt(i));
        // Item frames are in the same coordinates as the row's own frame, not relative to it, so
        // moving a row must move its items too.
        EXPECT_FLOAT_EQ(row->ItemAt(12)->Frame().top, below.top);
        EXPECT_FLOAT_EQ(row->ItemAt(12)->Frame().left, 12 * 19);
    }
}

TEST(GroupLayout, StrutsMakeStaggeredRowsOfOneWidth)
{
    // A row of n 19-pixel cells between gaps of floor and ceil of 9.5 * (13 - n) is 247 wide.
    for (int n = 7; n <= 13; n++) {
        SCOPED_TRACE(n);
        BGroupLayout row(B_HORIZONTAL, 0);
        // Half of the width left by the missing cells. For n = 8 it is 47.5, so the struts are 47
        // and 48: 47 + 8 * 19 + 48 = 247. With n = 13 it is 0 and no struts are added.
        float gap = 9.5f * (13 - n);
        if (n < 13)
            row.AddItem(BSpaceLayoutItem::CreateHorizontalStrut(std::floor(gap)));
        for (int j = 0; j < n; j++)
            row.AddItem(Fixed(18, 21));
        if (n < 13)
            row.AddItem(BSpaceLayoutItem::CreateHorizontalStrut(std::ceil(gap)));
        EXPECT_FLOAT_EQ(row.PreferredSize().width + 1, 247);
        LayOutPreferred(row);
        // The leading strut occupies index 0 when there is one.
        BLayoutItem* firstCell = row.ItemAt(n < 13 ? 1 : 0);
        EXPECT_FLOAT_EQ(firstCell->Frame().left, n < 13 ? std::floor(gap) : 0);
    }
}

TEST(GroupLayout, ExplicitSizesHold)
{
    BGroupLayout group(B_VERTICAL, 0);
    BLayoutItem* wide = Item(BSize(9, 9), BSize(B_SIZE_UNLIMITED, B_SIZE_UNLIMITED), BSize(29, 9));
    // A thin rule: as wide as the group, one pixel high.
    wide->SetExplicitMaxSize(BSize(B_SIZE_UNLIMITED, 0));
    BLayoutItem* button = Item(BSize(39, 19), BSize(39, 19), BSize(39, 19));
    button->SetExplicitAlignment(BAlignment(B_ALIGN_RIGHT, B_ALIGN_MIDDLE));
    BLayoutItem* grown = Fixed(9, 9);
    // The unset height leaves the base minimum of 9 in force; the explicit value replaces the
    // width alone.
    grown->SetExplicitMinSize(BSize(59, B_SIZE_UNSET));
    group.AddItem(wide);
    group.AddItem(button);
    group.AddItem(grown);

    EXPECT_EQ(grown->MinSize(), BSize(59, 9));
    // Explicit max below the base min: the min follows.
    EXPECT_EQ(wide->MinSize(), BSize(9, 0));
    // Explicit min above the base max: the max follows.
    EXPECT_FLOAT_EQ(group.MinSize().width, 59);
    // Wider than the group's minimum of 59, so there is spare width in which the three items
    // behave differently.
    group.SetFrame(BRect(0, 0, 99, 99));
    EXPECT_FLOAT_EQ(wide->Frame().Height(), 0);
    EXPECT_FLOAT_EQ(wide->Frame().Width(), 99);
    // The button keeps its size and sits at the right of its cell.
    EXPECT_FLOAT_EQ(button->Frame().Width(), 39);
    EXPECT_FLOAT_EQ(button->Frame().right, 99);
    // The item's maximum has followed its explicit minimum to 59, so it does not grow to the
    // group's 99.
    EXPECT_FLOAT_EQ(grown->Frame().Width(), 59);
}

TEST(GroupLayout, HiddenItemsTakeNoRoom)
{
    BGroupLayout group(B_HORIZONTAL, 5);
    BLayoutItem* a = Fixed(9, 9);
    BLayoutItem* hidden = Fixed(9, 9);
    BLayoutItem* b = Fixed(9, 9);
    group.AddItem(a);
    group.AddItem(hidden);
    group.AddItem(b);
    EXPECT_FLOAT_EQ(group.PreferredSize().width, 9 + 1 + 5 + 9 + 1 + 5 + 9);
    hidden->SetVisible(false);
    // The hidden item takes one spacing with it as well: 40 pixels become 25, not 30.
    EXPECT_FLOAT_EQ(group.PreferredSize().width, 9 + 1 + 5 + 9);
    LayOutPreferred(group);
    // 10 pixels of a plus a single spacing of 5.
    EXPECT_FLOAT_EQ(b->Frame().left, 15);
}

// An item that counts how often its layout told it its sizes went stale.
class CountingItem : public BSpaceLayoutItem
{
public:
    CountingItem()
        : BSpaceLayoutItem(BSize(9, 9), BSize(B_SIZE_UNLIMITED, B_SIZE_UNLIMITED), BSize(9, 9),
                           kCentered)
    {
    }
    int invalidations = 0;

protected:
    // Counts both direct and passed-down notifications; the argument that tells them about
    // children is ignored.
    void LayoutInvalidated(bool) override { invalidations++; }
};

TEST(Layout, InvalidationReachesTheOuterLayout)
{
    BGroupLayout outer(B_VERTICAL, 0);
    BGroupLayout* inner = new BGroupLayout(B_HORIZONTAL, 0);
    CountingItem* item = new CountingItem;
    inner->AddItem(item);
    outer.AddItem(inner);
    // Laying out first gives both layouts valid cached sizes, without which the later checks for
    // invalid ones would show nothing.
    LayOutPreferred(outer);
    EXPECT_TRUE(outer.IsValid());
    EXPECT_EQ(outer.PreferredSize(), BSize(9, 9));

    // A deep change clears the cached sizes all the way out.
    item->SetExplicitPreferredSize(BSize(29, 19));
    EXPECT_FALSE(outer.IsValid());
    EXPECT_FALSE(inner->IsValid());
    EXPECT_EQ(outer.PreferredSize(), BSize(29, 19));
    // Marks the layout as valid again after its new size has been read, so the next check does not
    // depend on a layout pass.
    outer.ResetLayoutInvalidation();
    EXPECT_TRUE(outer.IsValid());

    // Invalidating with children reaches every item.
    int before = item->invalidations;
    outer.InvalidateLayout(true);
    // Exactly one more: the item must not be notified a second time by way of the inner layout.
    EXPECT_EQ(item->invalidations, before + 1);

    // Removing an item hands it back and changes the sizes.
    EXPECT_TRUE(item->RemoveSelf());
    EXPECT_EQ(item->Layout(), nullptr);
    EXPECT_EQ(inner->CountItems(), 0);
    // An empty layout covers zero pixels, which is -1 in size units, not 0.
    EXPECT_FLOAT_EQ(outer.PreferredSize().width, -1);
    // Once removed, the item belongs to no layout, so the test has to delete it.
    delete item;
}

TEST(Layout, ItemsBelongToOneLayout)
{
    BGroupLayout a(B_HORIZONTAL);
    BGroupLayout b(B_HORIZONTAL);
    BLayoutItem* item = Fixed(9, 9);
    EXPECT_TRUE(a.AddItem(item));
    EXPECT_FALSE(b.AddItem(item));
    // A layout cannot contain itself.
    EXPECT_FALSE(a.AddItem(&a));
    EXPECT_FALSE(a.AddItem(nullptr));
    // The refused second AddItem has left the item where it was, at index 0 of the first layout.
    EXPECT_EQ(a.IndexOfItem(item), 0);
    // Indexes past the end give null, for lookup and removal alike.
    EXPECT_EQ(a.ItemAt(1), nullptr);
    EXPECT_EQ(a.RemoveItem(5), nullptr);
    // Deleting an item takes it out of its layout.
    delete item;
    EXPECT_EQ(a.CountItems(), 0);
}

TEST(GridLayout, PlacesItemsByCell)
{
    // Ten columns of 20-pixel cells, one pixel apart: the pitch is 21 pixels.
    BGridLayout grid(1, 1);
    for (int i = 0; i < 40; i++) {
        // Each band fills two rows, column by column: even k goes to the upper row, odd k to the
        // lower. Item 19 lands in column 9, row 1; item 20 starts the second band in column 0, row
        // 2.
        int band = i / 20, k = i % 20;
        ASSERT_TRUE(grid.AddItem(Fixed(19, 19), k / 2, 2 * band + k % 2));
    }
    // The grid was given no dimensions; the counts follow from the cells its items occupy.
    EXPECT_EQ(grid.CountColumns(), 10);
    EXPECT_EQ(grid.CountRows(), 4);
    // Ten pitches of 21 include one spacing too many, and a size is one less than its pixels: 210
    // - 2 = 208.
    EXPECT_EQ(grid.PreferredSize(), BSize(10 * 21 - 2, 4 * 21 - 2));
    EXPECT_EQ(grid.MaxSize(), grid.PreferredSize());

    grid.SetFrame(BRect(5, 7, 5 + 208, 7 + 82));
    struct Case
    {
        int index;
        int column;
        int row;
    };
    const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 0}, {19, 9, 1}, {20, 0, 2}, {39, 9, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // One overload looks up by cell, the other by the order in which items were added.
        EXPECT_EQ(grid.ItemAt(c.column, c.row), grid.ItemAt(c.index));
        ExpectFrame(grid.ItemAt(c.index), BRect(5 + 21 * c.column, 7 + 21 * c.row,
                                                5 + 21 * c.column + 19, 7 + 21 * c.row + 19));
    }
}

TEST(GridLayout, SpansCoverTheirCellsAndSpacing)
{
    // The first spacing lies between columns, the second between rows. They differ so that
    // swapping them shows up in the frames.
    BGridLayout grid(4, 6);
    BLayoutItem* topLeft = Fixed(19, 9);
    BLayoutItem* topRight = Fixed(29, 9);
    // Its preferred width is just one pixel, so it does not widen the columns; its unlimited
    // maximum lets it fill whatever they span.
    BLayoutItem* wide = Item(BSize(0, 9), BSize(B_SIZE_UNLIMITED, 9), BSize(0, 9));
    BLayoutItem* tall = Item(BSize(9, 0), BSize(9, B_SIZE_UNLIMITED), BSize(9, 0));
    ASSERT_TRUE(grid.AddItem(topLeft, 0, 0));
    ASSERT_TRUE(grid.AddItem(topRight, 1, 0));
    // The arguments are column, row, columns spanned, rows spanned.
    ASSERT_TRUE(grid.AddItem(wide, 0, 1, 2, 1));
    ASSERT_TRUE(grid.AddItem(tall, 2, 0, 1, 2));
    // Taken and negative cells are refused.
    BLayoutItem* refused = Fixed(9, 9);
    // Cell (1, 1) holds no item of its own but is covered by the wide one. The last refusal below
    // is for a span of zero columns.
    EXPECT_FALSE(grid.AddItem(refused, 1, 1));
    EXPECT_FALSE(grid.AddItem(refused, -1, 0));
    EXPECT_FALSE(grid.AddItem(refused, 0, 0, 0, 1));
    // No layout accepted the item, so it is still the test's to delete.
    delete refused;

    LayOutPreferred(grid);
    ExpectFrame(topLeft, BRect(0, 0, 19, 9));
    ExpectFrame(topRight, BRect(24, 0, 53, 9));
    // Two columns and the spacing between them.
    ExpectFrame(wide, BRect(0, 16, 53, 25));
    // Two rows and the spacing between them.
    ExpectFrame(tall, BRect(58, 0, 67, 25));
}

TEST(GridLayout, SpanningItemWidensItsColumns)
{
    BGridLayout grid(0, 0);
    grid.AddItem(Fixed(9, 9), 0, 0);
    grid.AddItem(Fixed(9, 9), 1, 0);
    grid.AddItem(Fixed(59, 9), 0, 1, 2, 1);
    // 60 pixels over two columns of 10: each column needs 30.
    EXPECT_FLOAT_EQ(grid.MinSize().width, 59);
    LayOutPreferred(grid);
    // The item covers 10 pixels of the second column's 30 and is centred: the column starts at 30
    // and 10 pixels stay free on each side.
    EXPECT_FLOAT_EQ(grid.ItemAt(1)->Frame().left, 30 + 10);
}

TEST(GridLayout, EmptyColumnsTakeNoRoomAndWeightsShareExtra)
{
    BGridLayout grid(10, 0);
    BLayoutItem* a = Item(BSize(9, 9), BSize(B_SIZE_UNLIMITED, 9), BSize(9, 9));
    BLayoutItem* b = Item(BSize(9, 9), BSize(B_SIZE_UNLIMITED, 9), BSize(9, 9));
    grid.AddItem(a, 0, 0);
    grid.AddItem(b, 3, 0);
    // Columns 1 and 2 are empty and add neither width nor spacing, so one spacing of 10 remains
    // between the two items.
    EXPECT_FLOAT_EQ(grid.PreferredSize().width, 9 + 1 + 10 + 9);
    grid.SetColumnWeight(3, 2);
    EXPECT_FLOAT_EQ(grid.ColumnWeight(3), 2);
    // A column without a set weight counts as 1, even an empty one.
    EXPECT_FLOAT_EQ(grid.ColumnWeight(1), 1);
    // 30 pixels more than preferred, shared 1:2 between columns 0 and 3: 10 and 20.
    grid.SetFrame(BRect(0, 0, 29 + 30, 9));
    EXPECT_FLOAT_EQ(a->Frame().Width() + 1, 10 + 10);
    EXPECT_FLOAT_EQ(b->Frame().Width() + 1, 10 + 20);
    EXPECT_FLOAT_EQ(b->Frame().left, 20 + 10);

    grid.SetMinColumnWidth(0, 39);
    // The minimum is in size units, so 39 reserves 40 pixels: 40 + 10 + 10 = 60, size 59.
    EXPECT_FLOAT_EQ(grid.MinSize().width, 39 + 1 + 10 + 9);
}

TEST(LayoutUtils, ComposeTakesExplicitValuesWhereSet)
{
    struct Case
    {
        BSize explicitSize;
        BSize layoutSize;
        BSize expected;
    };
    // Width and height are chosen independently. The last case shows that -1 is a real explicit
    // value, an empty extent, and is not mistaken for unset.
    const Case cases[] = {
        {BSize(), BSize(5, 6), BSize(5, 6)},
        {BSize(1, B_SIZE_UNSET), BSize(5, 6), BSize(1, 6)},
        {BSize(B_SIZE_UNSET, 2), BSize(5, 6), BSize(5, 2)},
        {BSize(B_SIZE_UNLIMITED, -1), BSize(5, 6), BSize(B_SIZE_UNLIMITED, -1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BLayoutUtils::ComposeSize(c.explicitSize, c.layoutSize), c.expected);

    BAlignment base(B_ALIGN_LEFT, B_ALIGN_MIDDLE);
    EXPECT_EQ(BLayoutUtils::ComposeAlignment(BAlignment(), base), base);
    EXPECT_EQ(
        BLayoutUtils::ComposeAlignment(BAlignment(B_ALIGN_RIGHT, B_ALIGN_VERTICAL_UNSET), base),
        BAlignment(B_ALIGN_RIGHT, B_ALIGN_MIDDLE));

    // The right and bottom edges stay on the frame's and the size is counted back from them: 99 -
    // 9 = 90 and 49 - 9 = 40.
    EXPECT_EQ(BLayoutUtils::AlignInFrame(BRect(0, 0, 99, 49), BSize(9, 9),
                                         BAlignment(B_ALIGN_RIGHT, B_ALIGN_BOTTOM)),
              BRect(90, 40, 99, 49));
    // Full width overrides the given width of 9, while the height of 9 still applies because the
    // vertical alignment is an ordinary one.
    EXPECT_EQ(BLayoutUtils::AlignInFrame(BRect(0, 0, 99, 49), BSize(9, 9),
                                         BAlignment(B_ALIGN_USE_FULL_WIDTH, B_ALIGN_TOP)),
              BRect(0, 0, 99, 9));
}

} // namespace
