// BLayout: arranges its items inside a view (its owner) or inside the frame its own layout
// gives it when it is nested in another layout as an item.
//
// A layout owns its items. Its sizes are computed from its items and cached until
// InvalidateLayout, which also tells the owner view or the holding layout, so that a change
// anywhere reaches the window. Insets may be pixels or spacing codes (LayoutDefs.h). Used in
// the thread of the window that holds the owner.
#ifndef _LAYOUT_H
#define _LAYOUT_H

#include <AbstractLayoutItem.h>
#include <InterfaceDefs.h>

#include <vector>

class BView;

class VELMOOR_EXPORT BLayout : public BAbstractLayoutItem
{
public:
    BLayout();
    ~BLayout() override;

    // The view whose layout this is; null for a nested layout.
    BView* Owner() const { return fOwner; }
    // The view that gets the views added to this layout as children: the owner, or for a
    // nested layout the owner of the nearest layout above that has one.
    BView* TargetView() const;
    BView* View() override;

    // Adds an item for the view and makes the view a child of the target view (at once, or
    // when the layout gets a target). Null when the layout refuses it.
    virtual BLayoutItem* AddView(BView* child);
    virtual BLayoutItem* AddView(int32 index, BView* child);
    virtual bool AddItem(BLayoutItem* item);
    virtual bool AddItem(int32 index, BLayoutItem* item);
    // Takes the view's item out and deletes it; the view leaves its parent.
    virtual bool RemoveView(BView* child);
    // Takes the item out; the caller owns it afterwards.
    virtual bool RemoveItem(BLayoutItem* item);
    virtual BLayoutItem* RemoveItem(int32 index);

    BLayoutItem* ItemAt(int32 index) const;
    int32 CountItems() const { return static_cast<int32>(fItems.size()); }
    int32 IndexOfItem(const BLayoutItem* item) const;
    int32 IndexOfView(BView* child) const;

    void SetInsets(float left, float top, float right, float bottom);
    void SetInsets(float horizontal, float vertical);
    void SetInsets(float insets);
    // The insets in pixels, spacing codes resolved.
    void GetInsets(float* left, float* top, float* right, float* bottom) const;

    void InvalidateLayout(bool children = false) override;
    bool IsValid() const { return fValid; }
    // Marks the cached sizes as taken into account, so that the next invalidation calls
    // LayoutInvalidated again.
    void ResetLayoutInvalidation();

    // Gives the items their frames within LayoutArea(); without force only when something
    // changed since the last time.
    void LayoutItems(bool force = false);
    // The room the items share: the owner's bounds or the layout's frame, before insets.
    BRect LayoutArea();

    void SetFrame(BRect frame) override;
    void SetVisible(bool visible) override;

protected:
    // Sets the items' frames within LayoutArea() less the insets.
    virtual void DoLayout() = 0;

    // A subclass may refuse an item or keep data for it; the base accepts every item.
    virtual bool ItemAdded(BLayoutItem* item, int32 atIndex);
    virtual void ItemRemoved(BLayoutItem* item, int32 fromIndex);
    virtual void OwnerChanged(BView* was);

    void LayoutInvalidated(bool children) override;
    void AttachedToLayout() override;
    void DetachedFromLayout(BLayout* layout) override;

    // The visible items, in order: what a subclass lays out.
    std::vector<BLayoutItem*> VisibleItems() const;

private:
    friend class BView;

    void _SetOwner(BView* owner);
    // Makes the views of this layout and of its nested layouts children of the target view.
    void _AdoptViews();

    BView* fOwner = nullptr;
    std::vector<BLayoutItem*> fItems;
    float fLeftInset = 0;
    float fTopInset = 0;
    float fRightInset = 0;
    float fBottomInset = 0;
    bool fValid = false;
    bool fNeedsLayout = true;
    bool fInvalidating = false;
};

#endif // _LAYOUT_H
