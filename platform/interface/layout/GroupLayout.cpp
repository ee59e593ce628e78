/*
 * Lines up the visible items in one row or column. All calculation is done in terms of along and
 * across the orientation, so one path serves both directions, and only the helpers and the final
 * rectangles tell width from height. Along the group the extents add up and Distribute() shares
 * the room by weight, while across it each item gets the full room. fWeights holds one weight per
 * item in item order, hidden ones included, and the size cache lasts until LayoutInvalidated().
 */
#include <GroupLayout.h>

#include <ControlLook.h>
#include <LayoutUtils.h>

#include "interface/layout/Distribution.h"
#include "interface/layout/Placement.h"

#include <algorithm>

using velmoor::layout::AddExtents;
using velmoor::layout::Slot;
using velmoor::layout::ToExtent;
using velmoor::layout::ToSize;

namespace {

// The extent along (horizontal: width) or across a size.
float Along(BSize size, orientation o)
{
    return ToExtent(o == B_HORIZONTAL ? size.width : size.height);
}

float Across(BSize size, orientation o)
{
    return ToExtent(o == B_HORIZONTAL ? size.height : size.width);
}

BSize MakeSize(float along, float across, orientation o)
{
    // The way back from Along() and Across(): extents become sizes and return to width and height.
    float alongSize = ToSize(along);
    float acrossSize = ToSize(across);
    return o == B_HORIZONTAL ? BSize(alongSize, acrossSize) : BSize(acrossSize, alongSize);
}

} // namespace

BGroupLayout::BGroupLayout(orientation orientation, float spacing)
    : fOrientation(orientation), fSpacing(spacing)
{
}

BGroupLayout::~BGroupLayout() = default;

void BGroupLayout::SetOrientation(orientation orientation)
{
    if (orientation == fOrientation)
        return;
    fOrientation = orientation;
    InvalidateLayout();
}

void BGroupLayout::SetSpacing(float spacing)
{
    if (spacing == fSpacing)
        return;
    fSpacing = spacing;
    InvalidateLayout();
}

float BGroupLayout::ItemWeight(int32 index) const
{
    // An index outside the list answers 0, unlike the 1 that a newly added item starts with.
    if (index < 0 || index >= static_cast<int32>(fWeights.size()))
        return 0;
    return fWeights[index];
}

void BGroupLayout::SetItemWeight(int32 index, float weight)
{
    if (index < 0 || index >= static_cast<int32>(fWeights.size()))
        return;
    fWeights[index] = std::max(weight, 0.0f);
    InvalidateLayout();
}

BLayoutItem* BGroupLayout::AddView(BView* child)
{
    return BLayout::AddView(child);
}

BLayoutItem* BGroupLayout::AddView(int32 index, BView* child)
{
    return BLayout::AddView(index, child);
}

BLayoutItem* BGroupLayout::AddView(BView* child, float weight)
{
    return AddView(-1, child, weight);
}

BLayoutItem* BGroupLayout::AddView(int32 index, BView* child, float weight)
{
    BLayoutItem* item = AddView(index, child);
    // The item is looked up rather than taking index as its place, since index can be -1 here, as
    // from the overload above. The weight can be set only after the add, when ItemAdded() has made
    // its entry.
    if (item != nullptr)
        SetItemWeight(IndexOfItem(item), weight);
    return item;
}

bool BGroupLayout::AddItem(BLayoutItem* item)
{
    return BLayout::AddItem(item);
}

bool BGroupLayout::AddItem(int32 index, BLayoutItem* item)
{
    return BLayout::AddItem(index, item);
}

bool BGroupLayout::AddItem(BLayoutItem* item, float weight)
{
    return AddItem(CountItems(), item, weight);
}

bool BGroupLayout::AddItem(int32 index, BLayoutItem* item, float weight)
{
    if (!AddItem(index, item))
        return false;
    SetItemWeight(IndexOfItem(item), weight);
    return true;
}

bool BGroupLayout::ItemAdded(BLayoutItem*, int32 atIndex)
{
    // The entry goes in at the item's index so that later weights stay with their items;
    // ItemRemoved() undoes this.
    fWeights.insert(fWeights.begin() + atIndex, 1.0f);
    return true;
}

void BGroupLayout::ItemRemoved(BLayoutItem*, int32 fromIndex)
{
    fWeights.erase(fWeights.begin() + fromIndex);
}

void BGroupLayout::LayoutInvalidated(bool)
{
    // Only marks the cached sizes as stale; the next size request works them out.
    fSizesValid = false;
}

BSize BGroupLayout::BaseMinSize()
{
    _ValidateSizes();
    return fMinSize;
}

BSize BGroupLayout::BaseMaxSize()
{
    _ValidateSizes();
    return fMaxSize;
}

BSize BGroupLayout::BasePreferredSize()
{
    _ValidateSizes();
    return fPreferredSize;
}

void BGroupLayout::_ValidateSizes()
{
    if (fSizesValid)
        return;

    float left, top, right, bottom;
    GetInsets(&left, &top, &right, &bottom);
    // Insets are sorted by direction once here, so the sums below need not ask for the orientation
    // again.
    float insetsAlong = fOrientation == B_HORIZONTAL ? left + right : top + bottom;
    float insetsAcross = fOrientation == B_HORIZONTAL ? top + bottom : left + right;
    float spacing = BControlLook::ComposeSpacing(fSpacing);

    float minAlong = 0, maxAlong = 0, preferredAlong = 0;
    // Across the group every item shares one row (or column), which can be no larger than
    // the smallest maximum allows, nor smaller than the largest minimum needs.
    float minAcross = 0, maxAcross = B_SIZE_UNLIMITED, preferredAcross = 0;
    int32 count = 0;
    for (BLayoutItem* item : VisibleItems()) {
        BSize min = item->MinSize();
        BSize max = item->MaxSize();
        BSize preferred = item->PreferredSize();
        minAlong += Along(min, fOrientation);
        // An item's maximum below its minimum is lifted to the minimum, as FixSlot() does in
        // DoLayout(), so that the sizes reported here agree with the layout.
        maxAlong =
            AddExtents(maxAlong, std::max(Along(max, fOrientation), Along(min, fOrientation)));
        // std::clamp needs its lower bound not to exceed the upper one, which the inner std::max
        // ensures.
        preferredAlong += std::clamp(Along(preferred, fOrientation), Along(min, fOrientation),
                                     std::max(Along(max, fOrientation), Along(min, fOrientation)));
        minAcross = std::max(minAcross, Across(min, fOrientation));
        maxAcross = std::min(maxAcross, Across(max, fOrientation));
        preferredAcross = std::max(preferredAcross, Across(preferred, fOrientation));
        count++;
    }
    float spacings = count > 1 ? spacing * (count - 1) : 0;
    // When one item's minimum exceeds another's maximum, the minimum wins: 40 against 30 gives a
    // maximum of 40.
    maxAcross = std::max(maxAcross, minAcross);

    // Two items with minimum extents 51 and 31, a spacing of 5 and insets of 10 on both ends need
    // 82 + 5 + 20 = 107 pixels, which MakeSize() reports as size 106.
    minAlong += spacings + insetsAlong;
    preferredAlong += spacings + insetsAlong;
    maxAlong = AddExtents(maxAlong, spacings + insetsAlong);
    // With nothing visible the sum holds only insets, which would stop an empty group from
    // growing. maxAcross needs no such case, as it starts out unlimited.
    if (count == 0)
        maxAlong = B_SIZE_UNLIMITED;
    minAcross += insetsAcross;
    preferredAcross += insetsAcross;
    maxAcross = AddExtents(maxAcross, insetsAcross);

    fMinSize = MakeSize(minAlong, minAcross, fOrientation);
    fMaxSize = MakeSize(maxAlong, maxAcross, fOrientation);
    fPreferredSize = MakeSize(preferredAlong, preferredAcross, fOrientation);
    BLayoutUtils::FixSizeConstraints(fMinSize, fMaxSize, fPreferredSize);
    fSizesValid = true;
}

void BGroupLayout::DoLayout()
{
    std::vector<BLayoutItem*> items = VisibleItems();
    if (items.empty())
        return;

    float left, top, right, bottom;
    GetInsets(&left, &top, &right, &bottom);
    BRect area = velmoor::layout::InsetSides(LayoutArea(), left, top, right, bottom);

    float spacing = BControlLook::ComposeSpacing(fSpacing);
    bool horizontal = fOrientation == B_HORIZONTAL;
    // The + 1 turns inclusive edges into pixels, the unit of the slots.
    float roomAlong = (horizontal ? area.Width() : area.Height()) + 1;
    float roomAcross = (horizontal ? area.Height() : area.Width()) + 1;

    std::vector<Slot> slots;
    slots.reserve(items.size());
    for (BLayoutItem* item : items) {
        Slot slot;
        slot.min = Along(item->MinSize(), fOrientation);
        slot.max = Along(item->MaxSize(), fOrientation);
        slot.preferred = Along(item->PreferredSize(), fOrientation);
        // items leaves out hidden ones, so its positions do not match fWeights; the weight is
        // found by the item's index in the layout.
        slot.weight = ItemWeight(IndexOfItem(item));
        velmoor::layout::FixSlot(slot);
        slots.push_back(slot);
    }
    // There is one gap fewer than items, and the early return above guarantees at least one item.
    // Too little room still yields the minimums, so the cells may run past the area.
    std::vector<float> cells = velmoor::layout::Distribute(
        slots, roomAlong - spacing * static_cast<float>(items.size() - 1));

    float position = horizontal ? area.left : area.top;
    float acrossStart = horizontal ? area.top : area.left;
    for (size_t i = 0; i < items.size(); i++) {
        // A cell at position 10 with extent 20 covers 10 to 29; with a spacing of 5 the next one
        // starts at 35. Across the group the cell spans the whole area, and PlaceInCell() fits the
        // item into it.
        BRect cell = horizontal ? BRect(position, acrossStart, position + cells[i] - 1,
                                        acrossStart + roomAcross - 1)
                                : BRect(acrossStart, position, acrossStart + roomAcross - 1,
                                        position + cells[i] - 1);
        velmoor::layout::PlaceInCell(items[i], cell);
        position += cells[i] + spacing;
    }
}
