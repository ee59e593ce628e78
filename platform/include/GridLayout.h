// BGridLayout: items in the cells of a grid, each covering one or more columns and rows.
//
// Columns and rows take the widths and heights their items need, with a horizontal and a
// vertical spacing between them; extra room goes to them by their weights. Columns and rows
// that no item covers take no room and no spacing.
#ifndef _GRID_LAYOUT_H
#define _GRID_LAYOUT_H

#include <Layout.h>

#include <vector>

class VELMOOR_EXPORT BGridLayout : public BLayout
{
public:
    explicit BGridLayout(float horizontal = B_USE_DEFAULT_SPACING,
                         float vertical = B_USE_DEFAULT_SPACING);
    ~BGridLayout() override;

    int32 CountColumns() const;
    int32 CountRows() const;

    float HorizontalSpacing() const { return fHorizontalSpacing; }
    float VerticalSpacing() const { return fVerticalSpacing; }
    void SetHorizontalSpacing(float spacing);
    void SetVerticalSpacing(float spacing);
    void SetSpacing(float horizontal, float vertical);

    float ColumnWeight(int32 column) const;
    void SetColumnWeight(int32 column, float weight);
    float RowWeight(int32 row) const;
    void SetRowWeight(int32 row, float weight);
    // Least width (height) of a column (row), in size units.
    float MinColumnWidth(int32 column) const;
    void SetMinColumnWidth(int32 column, float width);
    float MinRowHeight(int32 row) const;
    void SetMinRowHeight(int32 row, float height);

    // The item at a cell, or null.
    BLayoutItem* ItemAt(int32 column, int32 row) const;
    using BLayout::ItemAt;

    using BLayout::AddItem;
    using BLayout::AddView;
    // Without a cell, an item goes into a new column of the first row.
    BLayoutItem* AddView(BView* child) override;
    BLayoutItem* AddView(int32 index, BView* child) override;
    BLayoutItem* AddView(BView* child, int32 column, int32 row, int32 columnCount = 1,
                         int32 rowCount = 1);
    bool AddItem(BLayoutItem* item) override;
    bool AddItem(int32 index, BLayoutItem* item) override;
    // Fails when the cells are taken or the position is negative.
    bool AddItem(BLayoutItem* item, int32 column, int32 row, int32 columnCount = 1,
                 int32 rowCount = 1);

    BSize BaseMinSize() override;
    BSize BaseMaxSize() override;
    BSize BasePreferredSize() override;

protected:
    void DoLayout() override;
    bool ItemAdded(BLayoutItem* item, int32 atIndex) override;
    void ItemRemoved(BLayoutItem* item, int32 fromIndex) override;
    void LayoutInvalidated(bool children) override;

private:
    struct Cell
    {
        int32 column;
        int32 row;
        int32 columnCount;
        int32 rowCount;
    };

    bool _IsFree(int32 column, int32 row, int32 columnCount, int32 rowCount) const;
    void _ValidateSizes();

    std::vector<Cell> fCells; // one per item, in item order

    float fHorizontalSpacing;
    float fVerticalSpacing;
    std::vector<float> fColumnWeights;
    std::vector<float> fRowWeights;
    std::vector<float> fMinColumnWidths;
    std::vector<float> fMinRowHeights;
    // The cell asked for by the AddItem in progress; column -1 when none was.
    Cell fPending = {-1, 0, 1, 1};
    bool fSizesValid = false;
    BSize fMinSize;
    BSize fMaxSize;
    BSize fPreferredSize;
};

#endif // _GRID_LAYOUT_H
