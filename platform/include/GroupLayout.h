// BGroupLayout: items in one row (horizontal) or one column (vertical), with a spacing
// between neighbours and a weight per item that says how much of any extra room it takes.
//
// Along the group each item gets at least its minimum and at most its maximum, starting from
// its preferred size; across it every item gets the group's full height (or width), up to
// its maximum, and is placed by its alignment. A negative spacing overlaps neighbours.
#ifndef _GROUP_LAYOUT_H
#define _GROUP_LAYOUT_H

#include <Layout.h>

#include <vector>

class VELMOOR_EXPORT BGroupLayout : public BLayout
{
public:
    explicit BGroupLayout(orientation orientation, float spacing = B_USE_DEFAULT_SPACING);
    ~BGroupLayout() override;

    orientation Orientation() const { return fOrientation; }
    void SetOrientation(orientation orientation);
    // The spacing as given: pixels or a spacing code.
    float Spacing() const { return fSpacing; }
    void SetSpacing(float spacing);

    float ItemWeight(int32 index) const;
    void SetItemWeight(int32 index, float weight);

    using BLayout::AddItem;
    using BLayout::AddView;
    BLayoutItem* AddView(BView* child) override;
    BLayoutItem* AddView(int32 index, BView* child) override;
    BLayoutItem* AddView(BView* child, float weight);
    BLayoutItem* AddView(int32 index, BView* child, float weight);
    bool AddItem(BLayoutItem* item) override;
    bool AddItem(int32 index, BLayoutItem* item) override;
    bool AddItem(BLayoutItem* item, float weight);
    bool AddItem(int32 index, BLayoutItem* item, float weight);

    BSize BaseMinSize() override;
    BSize BaseMaxSize() override;
    BSize BasePreferredSize() override;

protected:
    void DoLayout() override;
    bool ItemAdded(BLayoutItem* item, int32 atIndex) override;
    void ItemRemoved(BLayoutItem* item, int32 fromIndex) override;
    void LayoutInvalidated(bool children) override;

private:
    void _ValidateSizes();

    orientation fOrientation;
    float fSpacing;
    std::vector<float> fWeights; // one per item, in item order
    bool fSizesValid = false;
    BSize fMinSize;
    BSize fMaxSize;
    BSize fPreferredSize;
};

#endif // _GROUP_LAYOUT_H
