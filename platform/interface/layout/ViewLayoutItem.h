// The layout item that stands for a view in a layout, and the view's own layout data.
#ifndef VELMOOR_INTERFACE_LAYOUT_VIEW_LAYOUT_ITEM_H
#define VELMOOR_INTERFACE_LAYOUT_VIEW_LAYOUT_ITEM_H

#include <Layout.h>
#include <LayoutItem.h>
#include <View.h>

#include <algorithm>
#include <vector>

namespace velmoor {

// The items that stand for a view in layouts: almost always one, kept without an allocation
// of its own (a window of a few hundred views made one each).
class ViewItemList
{
public:
    BLayoutItem* const* begin() const { return fMore.empty() ? &fFirst : fMore.data(); }
    BLayoutItem* const* end() const { return begin() + size(); }
    size_t size() const { return fMore.empty() ? (fFirst != nullptr ? 1 : 0) : fMore.size(); }
    bool empty() const { return size() == 0; }
    BLayoutItem* back() const { return *(end() - 1); }

    void push_back(BLayoutItem* item)
    {
        if (fMore.empty() && fFirst == nullptr) {
            fFirst = item;
            return;
        }
        if (fMore.empty()) {
            fMore.push_back(fFirst);
            fFirst = nullptr;
        }
        fMore.push_back(item);
    }
    void remove(BLayoutItem* item)
    {
        if (fMore.empty()) {
            if (fFirst == item)
                fFirst = nullptr;
            return;
        }
        fMore.erase(std::remove(fMore.begin(), fMore.end(), item), fMore.end());
        if (fMore.size() == 1) {
            fFirst = fMore.front();
            fMore = {};
        }
    }

private:
    BLayoutItem* fFirst = nullptr;   // the one item, while there are no more
    std::vector<BLayoutItem*> fMore; // every item, once there are two or more
};

// What a view keeps for the layout system (BView::fLayoutData).
struct ViewLayoutData
{
    BSize minSize;
    BSize maxSize;
    BSize preferredSize;
    BAlignment alignment;
    // The size the view asks for without a layout: its frame's, as made or as last resized
    // by anyone but a layout.
    BSize baseSize = BSize(0, 0);
    BLayout* layout = nullptr; // owned
    // The items that stand for the view in layouts; they belong to those layouts.
    ViewItemList items;
    // False from an invalidation until the sizes have been taken into account again.
    bool valid = false;
    // The children must be placed anew (the layout changed or the view was resized).
    bool needsLayout = true;
    bool invalidating = false;
    bool destroying = false;
};

// Lays a view out by delegating every question to the view.
class ViewLayoutItem : public BLayoutItem
{
public:
    explicit ViewLayoutItem(BView* view);
    ~ViewLayoutItem() override;

    BSize MinSize() override;
    BSize MaxSize() override;
    BSize PreferredSize() override;
    BAlignment Alignment() override;

    void SetExplicitMinSize(BSize size) override;
    void SetExplicitMaxSize(BSize size) override;
    void SetExplicitPreferredSize(BSize size) override;
    void SetExplicitAlignment(BAlignment alignment) override;

    bool IsVisible() override;
    void SetVisible(bool visible) override;

    BRect Frame() override;
    void SetFrame(BRect frame) override;

    BView* View() override { return fView; }
    void InvalidateLayout(bool children = false) override;

    // The view's layout data, made on first use.
    static ViewLayoutData* DataOf(BView* view);

private:
    BView* fView;
};

// True while a layout item sets its view's frame in this thread.
bool IsPlacingView();

// Makes the view a child of the layout's target view, when the layout has one and the view is
// not its child yet.
void AttachViewToTarget(BLayout* layout, BView* view);

} // namespace velmoor

#endif // VELMOOR_INTERFACE_LAYOUT_VIEW_LAYOUT_ITEM_H
