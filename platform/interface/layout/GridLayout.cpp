/*
 * Arranges items in a grid whose columns and rows are worked out separately by the same code. Each
 * visible item makes one claim per direction, the claims are merged into tracks, and the tracks
 * are either summed into the layout's own sizes or placed to give the cell rectangles. fCells runs
 * parallel to the item list, so ItemAdded() and ItemRemoved() must keep the two in step. The
 * summed sizes are cached until LayoutInvalidated() clears fSizesValid, while DoLayout() plans
 * afresh each time.
 */
#include <GridLayout.h>

#include <ControlLook.h>
#include <LayoutUtils.h>

#include "interface/layout/Distribution.h"
#include "interface/layout/Placement.h"
#include "interface/layout/ViewLayoutItem.h"

#include <algorithm>

using velmoor::layout::AddExtents;
using velmoor::layout::kUnlimited;
using velmoor::layout::Slot;
using velmoor::layout::ToExtent;
using velmoor::layout::ToSize;

namespace {

float WeightAt(const std::vector<float>& weights, int32 index)
{
    // A column or row without a stored weight weighs 1, so untouched tracks share extra room
    // evenly.
    return index >= 0 && index < static_cast<int32>(weights.size()) ? weights[index] : 1.0f;
}

float ValueAt(const std::vector<float>& values, int32 index)
{
    // -1 means that no minimum is set, which ComputeTracks() must be able to tell from a minimum
    // of 0.
    return index >= 0 && index < static_cast<int32>(values.size()) ? values[index] : -1.0f;
}

void SetAt(std::vector<float>& values, int32 index, float value, float fill)
{
    if (index < 0)
        return;
    // The gap opened by growing takes fill, which callers choose to equal what the getter answers
    // for an unset index. Setting column 3 first thus leaves the answers for columns 0 to 2
    // unchanged.
    if (index >= static_cast<int32>(values.size()))
        values.resize(index + 1, fill);
    values[index] = value;
}

// One column or row while sizes are worked out.
struct Track
{
    Slot slot;
    // Set when a visible item covers the track. Other tracks take neither room nor spacing.
    bool used = false;
};

// What one item asks of the tracks in one direction.
struct Claim
{
    int32 first;
    int32 count;
    float min;
    float max;
    float preferred;
};

// Spreads need over the tracks [first, first + count) by their weights (evenly when they
// have none), adding to the member field.
void Spread(std::vector<Track>& tracks, int32 first, int32 count, float need, float Slot::*member)
{
    float weights = 0;
    for (int32 i = first; i < first + count; i++)
        weights += tracks[i].slot.weight;
    for (int32 i = first; i < first + count; i++) {
        // A need of 40 over weights 1 and 3 adds 10 and 30; over two weights of 0 it adds 20 and
        // 20. The division by count needs a claim of at least one track.
        float share = weights > 0 ? need * tracks[i].slot.weight / weights : need / count;
        tracks[i].slot.*member += share;
    }
}

std::vector<Track> ComputeTracks(const std::vector<Claim>& claims, int32 trackCount,
                                 const std::vector<float>& weights,
                                 const std::vector<float>& minSizes, float spacing)
{
    std::vector<Track> tracks(trackCount);
    for (int32 i = 0; i < trackCount; i++) {
        tracks[i].slot.weight = std::max(WeightAt(weights, i), 0.0f);
        float minSize = ValueAt(minSizes, i);
        // The minimum set for the track goes in before the claims, which can then only raise it.
        if (minSize >= 0)
            tracks[i].slot.min = ToExtent(minSize);
    }

    for (const Claim& claim : claims) {
        for (int32 i = claim.first; i < claim.first + claim.count; i++)
            tracks[i].used = true;
        // Items over several tracks wait for the second pass: what they lack is known only once
        // the single-track items have sized the tracks.
        if (claim.count != 1)
            continue;
        Track& track = tracks[claim.first];
        track.slot.min = std::max(track.slot.min, claim.min);
        track.slot.preferred = std::max(track.slot.preferred, claim.preferred);
        // A column is as wide as its widest minimum needs, up to its narrowest maximum.
        track.slot.max = std::min(track.slot.max, claim.max);
    }
    // The tracks must be in order before the next pass measures them. A track with only a set
    // minimum still has a preferred extent of 0 here, and without being raised it would make a
    // spanning item seem to lack more than it does.
    for (Track& track : tracks)
        velmoor::layout::FixSlot(track.slot);

    // Items over several tracks widen them by what they lack beyond the tracks and the
    // spacing between them.
    for (const Claim& claim : claims) {
        if (claim.count == 1)
            continue;
        float min = 0, preferred = 0;
        int32 used = 0;
        for (int32 i = claim.first; i < claim.first + claim.count; i++) {
            min += tracks[i].slot.min;
            preferred += tracks[i].slot.preferred;
            used++;
        }
        // An item also covers the spacing between its tracks. One that needs 100 over tracks of 30
        // and 40 with a spacing of 10 lacks 20, so equal weights widen the tracks to 40 and 50. A
        // later spanning item is measured against these widened tracks.
        float spacings = spacing * static_cast<float>(used - 1);
        if (claim.min > min + spacings)
            Spread(tracks, claim.first, claim.count, claim.min - min - spacings, &Slot::min);
        if (claim.preferred > preferred + spacings) {
            Spread(tracks, claim.first, claim.count, claim.preferred - preferred - spacings,
                   &Slot::preferred);
        }
    }
    // Spread() can push a minimum past the preferred extent or the maximum, which are raised to it
    // here.
    for (Track& track : tracks)
        velmoor::layout::FixSlot(track.slot);
    return tracks;
}

// Sum of extents of the used tracks with spacing between them, plus insets.
void SumTracks(const std::vector<Track>& tracks, float spacing, float insets, float& min,
               float& max, float& preferred)
{
    min = max = preferred = 0;
    int32 used = 0;
    for (const Track& track : tracks) {
        if (!track.used)
            continue;
        min += track.slot.min;
        preferred += track.slot.preferred;
        // Saturates, so one unlimited track makes the whole direction unlimited.
        max = AddExtents(max, track.slot.max);
        used++;
    }
    float spacings = used > 1 ? spacing * static_cast<float>(used - 1) : 0;
    min += spacings + insets;
    preferred += spacings + insets;
    // With no used track the sum would be 0 and would pin the grid to its insets, so an empty grid
    // is left free to grow.
    max = used == 0 ? kUnlimited : AddExtents(max, spacings + insets);
}

// Start and extent of every track within room pixels from start; unused tracks take none.
void PlaceTracks(const std::vector<Track>& tracks, float spacing, float start, float room,
                 std::vector<float>& starts, std::vector<float>& extents)
{
    std::vector<Slot> slots;
    for (const Track& track : tracks) {
        if (track.used)
            slots.push_back(track.slot);
    }
    // Spacing comes off before the sharing, since Distribute() deals only in slots.
    float spacings = slots.size() > 1 ? spacing * static_cast<float>(slots.size() - 1) : 0;
    std::vector<float> sizes = velmoor::layout::Distribute(slots, room - spacings);

    starts.assign(tracks.size(), start);
    extents.assign(tracks.size(), 0);
    float position = start;
    size_t next = 0;
    for (size_t i = 0; i < tracks.size(); i++) {
        // For a used, an unused and a used track with extents 20 and 30, spacing 5 and start 0,
        // the starts are 0, 25 and 25: the unused track leaves position alone. next counts used
        // tracks only, in the order they were pushed into slots.
        starts[i] = position;
        if (!tracks[i].used)
            continue;
        extents[i] = sizes[next++];
        position += extents[i] + spacing;
    }
}

} // namespace

BGridLayout::BGridLayout(float horizontal, float vertical)
    : fHorizontalSpacing(horizontal), fVerticalSpacing(vertical)
{
}

BGridLayout::~BGridLayout() = default;

int32 BGridLayout::CountColumns() const
{
    // The count is the end of the cell that reaches furthest, so an item in column 1 that spans 2
    // columns gives 3. Hidden items count too, which keeps every cell within the tracks made from
    // this number.
    int32 count = 0;
    for (const Cell& cell : fCells)
        count = std::max(count, cell.column + cell.columnCount);
    return count;
}

int32 BGridLayout::CountRows() const
{
    int32 count = 0;
    for (const Cell& cell : fCells)
        count = std::max(count, cell.row + cell.rowCount);
    return count;
}

void BGridLayout::SetHorizontalSpacing(float spacing)
{
    fHorizontalSpacing = spacing;
    InvalidateLayout();
}

void BGridLayout::SetVerticalSpacing(float spacing)
{
    fVerticalSpacing = spacing;
    InvalidateLayout();
}

void BGridLayout::SetSpacing(float horizontal, float vertical)
{
    fHorizontalSpacing = horizontal;
    fVerticalSpacing = vertical;
    InvalidateLayout();
}

float BGridLayout::ColumnWeight(int32 column) const
{
    return WeightAt(fColumnWeights, column);
}

void BGridLayout::SetColumnWeight(int32 column, float weight)
{
    // Negative weights become 0, which keeps the track from growing while a weighted one still
    // can.
    SetAt(fColumnWeights, column, std::max(weight, 0.0f), 1.0f);
    InvalidateLayout();
}

float BGridLayout::RowWeight(int32 row) const
{
    return WeightAt(fRowWeights, row);
}

void BGridLayout::SetRowWeight(int32 row, float weight)
{
    SetAt(fRowWeights, row, std::max(weight, 0.0f), 1.0f);
    InvalidateLayout();
}

float BGridLayout::MinColumnWidth(int32 column) const
{
    return ValueAt(fMinColumnWidths, column);
}

void BGridLayout::SetMinColumnWidth(int32 column, float width)
{
    // A negative width removes the minimum again, because ComputeTracks() skips negative values.
    SetAt(fMinColumnWidths, column, width, -1.0f);
    InvalidateLayout();
}

float BGridLayout::MinRowHeight(int32 row) const
{
    return ValueAt(fMinRowHeights, row);
}

void BGridLayout::SetMinRowHeight(int32 row, float height)
{
    SetAt(fMinRowHeights, row, height, -1.0f);
    InvalidateLayout();
}

BLayoutItem* BGridLayout::ItemAt(int32 column, int32 row) const
{
    for (size_t i = 0; i < fCells.size(); i++) {
        const Cell& cell = fCells[i];
        // An item is found from any column and row it spans, not just from its first. Cells do not
        // overlap, so the first match is the only one.
        if (column >= cell.column && column < cell.column + cell.columnCount && row >= cell.row &&
            row < cell.row + cell.rowCount)
            return ItemAt(static_cast<int32>(i));
    }
    return nullptr;
}

BLayoutItem* BGridLayout::AddView(BView* child)
{
    return BLayout::AddView(child);
}

BLayoutItem* BGridLayout::AddView(int32 index, BView* child)
{
    return BLayout::AddView(index, child);
}

BLayoutItem* BGridLayout::AddView(BView* child, int32 column, int32 row, int32 columnCount,
                                  int32 rowCount)
{
    if (child == nullptr)
        return nullptr;
    auto* item = new velmoor::ViewLayoutItem(child);
    // Until AddItem() accepts the item it belongs to this method, so a refused one is deleted
    // here. The view is attached only afterwards, so that a refusal does not attach it.
    if (!AddItem(item, column, row, columnCount, rowCount)) {
        delete item;
        return nullptr;
    }
    velmoor::AttachViewToTarget(this, child);
    return item;
}

bool BGridLayout::AddItem(BLayoutItem* item)
{
    return BLayout::AddItem(item);
}

bool BGridLayout::AddItem(int32 index, BLayoutItem* item)
{
    return BLayout::AddItem(index, item);
}

bool BGridLayout::AddItem(BLayoutItem* item, int32 column, int32 row, int32 columnCount,
                          int32 rowCount)
{
    if (column < 0 || row < 0 || columnCount < 1 || rowCount < 1 ||
        !_IsFree(column, row, columnCount, rowCount))
        return false;
    // fPending carries the cell to ItemAdded(), which gets only the item and its index. It is
    // reset right after the call, or a later add without a cell would land on the same place.
    fPending = {column, row, columnCount, rowCount};
    bool added = BLayout::AddItem(CountItems(), item);
    fPending = {-1, 0, 1, 1};
    return added;
}

bool BGridLayout::_IsFree(int32 column, int32 row, int32 columnCount, int32 rowCount) const
{
    for (const Cell& cell : fCells) {
        // Two ranges overlap when each starts before the other ends. Columns 1 and 2 (column 1,
        // count 2) do not collide with a cell in column 3, as 3 < 3 is false. Hidden items keep
        // their cells taken.
        if (column < cell.column + cell.columnCount && cell.column < column + columnCount &&
            row < cell.row + cell.rowCount && cell.row < row + rowCount)
            return false;
    }
    return true;
}

bool BGridLayout::ItemAdded(BLayoutItem*, int32 atIndex)
{
    Cell cell = fPending;
    // A negative column means that no cell was asked for, so the item goes into row 0 to the right
    // of everything: with columns 0 to 2 taken it gets column 3. The columns are counted before
    // the insertion, so the new cell does not count itself.
    if (cell.column < 0)
        cell = {CountColumns(), 0, 1, 1};
    // Inserted at the item's own index, so that the cells behind it move along with their items.
    fCells.insert(fCells.begin() + atIndex, cell);
    return true;
}

void BGridLayout::ItemRemoved(BLayoutItem*, int32 fromIndex)
{
    fCells.erase(fCells.begin() + fromIndex);
}

void BGridLayout::LayoutInvalidated(bool)
{
    // The sizes are worked out again on the next request, not here, so several changes in a row
    // cost one calculation.
    fSizesValid = false;
}

BSize BGridLayout::BaseMinSize()
{
    _ValidateSizes();
    return fMinSize;
}

BSize BGridLayout::BaseMaxSize()
{
    _ValidateSizes();
    return fMaxSize;
}

BSize BGridLayout::BasePreferredSize()
{
    _ValidateSizes();
    return fPreferredSize;
}

namespace {

struct Span
{
    int32 firstColumn;
    int32 firstRow;
    // Inclusive, unlike a claim's first and count: column 1 with a count of 2 ends in column 2.
    int32 lastColumn;
    int32 lastRow;
};

// The visible items and the tracks they need, in both directions.
struct Plan
{
    // items and spans share their indices, which are not those of the layout once an item is
    // hidden.
    std::vector<BLayoutItem*> items;
    std::vector<Span> spans;
    std::vector<Track> columns;
    std::vector<Track> rows;
};

Claim MakeClaim(BLayoutItem* item, int32 first, int32 count, bool horizontal)
{
    BSize min = item->MinSize();
    BSize max = item->MaxSize();
    BSize preferred = item->PreferredSize();
    Claim claim;
    claim.first = first;
    claim.count = count;
    // Sizes become extents here, so that tracks can be added up without counting the extra pixel
    // of each.
    claim.min = ToExtent(horizontal ? min.width : min.height);
    claim.max = ToExtent(horizontal ? max.width : max.height);
    claim.preferred = ToExtent(horizontal ? preferred.width : preferred.height);
    return claim;
}

// cells holds the layout's cell of every item, in item order.
template <typename Cells>
Plan MakePlan(const BLayout& layout, const Cells& cells, int32 columnCount, int32 rowCount,
              const std::vector<float>& columnWeights, const std::vector<float>& rowWeights,
              const std::vector<float>& minWidths, const std::vector<float>& minHeights,
              float horizontalSpacing, float verticalSpacing)
{
    Plan plan;
    std::vector<Claim> columnClaims, rowClaims;
    for (int32 i = 0; i < layout.CountItems(); i++) {
        BLayoutItem* item = layout.ItemAt(i);
        // A hidden item claims nothing, but i still counts it, because cells is indexed by the
        // item's place in the layout.
        if (!item->IsVisible())
            continue;
        const auto& cell = cells[i];
        plan.items.push_back(item);
        plan.spans.push_back(Span{cell.column, cell.row, cell.column + cell.columnCount - 1,
                                  cell.row + cell.rowCount - 1});
        columnClaims.push_back(MakeClaim(item, cell.column, cell.columnCount, true));
        rowClaims.push_back(MakeClaim(item, cell.row, cell.rowCount, false));
    }
    plan.columns =
        ComputeTracks(columnClaims, columnCount, columnWeights, minWidths, horizontalSpacing);
    plan.rows = ComputeTracks(rowClaims, rowCount, rowWeights, minHeights, verticalSpacing);
    return plan;
}

} // namespace

void BGridLayout::_ValidateSizes()
{
    if (fSizesValid)
        return;

    float left, top, right, bottom;
    GetInsets(&left, &top, &right, &bottom);
    // The stored spacing may be one of the B_USE_ constants rather than a length, so it is
    // resolved before any arithmetic.
    float horizontalSpacing = BControlLook::ComposeSpacing(fHorizontalSpacing);
    float verticalSpacing = BControlLook::ComposeSpacing(fVerticalSpacing);
    Plan plan = MakePlan(*this, fCells, CountColumns(), CountRows(), fColumnWeights, fRowWeights,
                         fMinColumnWidths, fMinRowHeights, horizontalSpacing, verticalSpacing);

    float minWidth, maxWidth, preferredWidth, minHeight, maxHeight, preferredHeight;
    SumTracks(plan.columns, horizontalSpacing, left + right, minWidth, maxWidth, preferredWidth);
    SumTracks(plan.rows, verticalSpacing, top + bottom, minHeight, maxHeight, preferredHeight);

    // The sums are extents including the insets and go back to sizes: an extent of 120 becomes a
    // size of 119.
    fMinSize = BSize(ToSize(minWidth), ToSize(minHeight));
    fMaxSize = BSize(ToSize(maxWidth), ToSize(maxHeight));
    fPreferredSize = BSize(ToSize(preferredWidth), ToSize(preferredHeight));
    BLayoutUtils::FixSizeConstraints(fMinSize, fMaxSize, fPreferredSize);
    fSizesValid = true;
}

void BGridLayout::DoLayout()
{
    float left, top, right, bottom;
    GetInsets(&left, &top, &right, &bottom);
    BRect area = velmoor::layout::InsetSides(LayoutArea(), left, top, right, bottom);
    float horizontalSpacing = BControlLook::ComposeSpacing(fHorizontalSpacing);
    float verticalSpacing = BControlLook::ComposeSpacing(fVerticalSpacing);
    Plan plan = MakePlan(*this, fCells, CountColumns(), CountRows(), fColumnWeights, fRowWeights,
                         fMinColumnWidths, fMinRowHeights, horizontalSpacing, verticalSpacing);
    // Leaving early is fine for a grid with nothing visible, as there is no frame to set.
    if (plan.items.empty())
        return;

    std::vector<float> columnStarts, columnExtents, rowStarts, rowExtents;
    // The + 1 turns the inclusive width of the area into pixels, the unit that PlaceTracks()
    // shares out.
    PlaceTracks(plan.columns, horizontalSpacing, area.left, area.Width() + 1, columnStarts,
                columnExtents);
    PlaceTracks(plan.rows, verticalSpacing, area.top, area.Height() + 1, rowStarts, rowExtents);

    for (size_t i = 0; i < plan.items.size(); i++) {
        const Span& span = plan.spans[i];
        // The cell runs from the start of the first track to the end of the last and so takes in
        // the spacing between them. The - 1 returns to inclusive edges: a track at 10 with extent
        // 20 ends at 29.
        BRect cell(columnStarts[span.firstColumn], rowStarts[span.firstRow],
                   columnStarts[span.lastColumn] + columnExtents[span.lastColumn] - 1,
                   rowStarts[span.lastRow] + rowExtents[span.lastRow] - 1);
        velmoor::layout::PlaceInCell(plan.items[i], cell);
    }
}
