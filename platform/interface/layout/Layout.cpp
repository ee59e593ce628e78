/*
 * Keeps an ordered list of items, owns them, and carries sizes, visibility and invalidation
 * between them and the view the layout serves. Adding or removing an item updates the list, runs
 * the matching hook, sets the item's back pointer and then invalidates. Invalidation climbs to the
 * owner view or, without one, to the enclosing layout; LayoutItems later calls DoLayout to place
 * the items. Views in the items become children of the nearest owner view, at once if there is
 * one, or later when a layout gains an owner or is nested.
 */
#include <Layout.h>

#include <ControlLook.h>
#include <View.h>

#include "interface/layout/ViewLayoutItem.h"

#include <algorithm>

BLayout::BLayout() = default;

BLayout::~BLayout()
{
    for (BLayoutItem* item : fItems) {
        // Clearing the back pointer first keeps the item's destructor from calling RemoveItem on
        // the list this loop is walking.
        item->fLayout = nullptr;
        delete item;
    }
    fItems.clear();
}

BView* BLayout::View()
{
    return fOwner;
}

BView* BLayout::TargetView() const
{
    // A nested layout without an owner uses the view of the closest enclosing layout that has one;
    // null means no layout up the chain has an owner yet.
    for (const BLayout* layout = this; layout != nullptr; layout = layout->Layout()) {
        if (layout->fOwner != nullptr)
            return layout->fOwner;
    }
    return nullptr;
}

BLayoutItem* BLayout::AddView(BView* child)
{
    return AddView(-1, child);
}

BLayoutItem* BLayout::AddView(int32 index, BView* child)
{
    if (child == nullptr)
        return nullptr;
    auto* item = new velmoor::ViewLayoutItem(child);
    if (!AddItem(index < 0 ? CountItems() : index, item)) {
        delete item;
        return nullptr;
    }
    // Comes after AddItem, since a refused item must leave the view's parent as it was.
    velmoor::AttachViewToTarget(this, child);
    return item;
}

bool BLayout::RemoveView(BView* child)
{
    int32 index = IndexOfView(child);
    if (index < 0)
        return false;
    // RemoveItem hands the item back to the caller, so it is deleted here; the view itself is not.
    delete RemoveItem(index);
    if (child->Parent() != nullptr && child->Parent() == TargetView())
        child->RemoveSelf();
    return true;
}

int32 BLayout::IndexOfView(BView* child) const
{
    for (int32 i = 0; i < CountItems(); i++) {
        // Items without a view return null from View, so a null child would match them if it were
        // not ruled out.
        if (fItems[i]->View() == child && child != nullptr)
            return i;
    }
    return -1;
}

bool BLayout::AddItem(BLayoutItem* item)
{
    return AddItem(CountItems(), item);
}

// Takes ownership on success; on false the item still belongs to the caller. An item already in a
// layout is refused. The index is clamped, so 9 in a list of three appends at 3.
bool BLayout::AddItem(int32 index, BLayoutItem* item)
{
    if (item == nullptr || item->Layout() != nullptr || item == this)
        return false;
    index = std::clamp(index, int32(0), CountItems());
    fItems.insert(fItems.begin() + index, item);
    // The hook sees the item in the list but with no layout set yet, and can refuse it by
    // returning false.
    if (!ItemAdded(item, index)) {
        fItems.erase(fItems.begin() + index);
        return false;
    }
    item->_SetLayout(this);
    InvalidateLayout();
    return true;
}

bool BLayout::RemoveItem(BLayoutItem* item)
{
    int32 index = IndexOfItem(item);
    return index >= 0 && RemoveItem(index) != nullptr;
}

// Gives ownership back to the caller, or null for an index out of range. ItemRemoved runs when the
// item has left the list but still points to this layout.
BLayoutItem* BLayout::RemoveItem(int32 index)
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    BLayoutItem* item = fItems[index];
    fItems.erase(fItems.begin() + index);
    ItemRemoved(item, index);
    item->_SetLayout(nullptr);
    InvalidateLayout();
    return item;
}

BLayoutItem* BLayout::ItemAt(int32 index) const
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    return fItems[index];
}

int32 BLayout::IndexOfItem(const BLayoutItem* item) const
{
    auto found = std::find(fItems.begin(), fItems.end(), item);
    return found == fItems.end() ? -1 : static_cast<int32>(found - fItems.begin());
}

// Values are stored as given; GetInsets passes them through ComposeSpacing on each read.
void BLayout::SetInsets(float left, float top, float right, float bottom)
{
    fLeftInset = left;
    fTopInset = top;
    fRightInset = right;
    fBottomInset = bottom;
    InvalidateLayout();
}

void BLayout::SetInsets(float horizontal, float vertical)
{
    SetInsets(horizontal, vertical, horizontal, vertical);
}

void BLayout::SetInsets(float insets)
{
    SetInsets(insets, insets, insets, insets);
}

void BLayout::GetInsets(float* left, float* top, float* right, float* bottom) const
{
    if (left != nullptr)
        *left = BControlLook::ComposeSpacing(fLeftInset);
    if (top != nullptr)
        *top = BControlLook::ComposeSpacing(fTopInset);
    if (right != nullptr)
        *right = BControlLook::ComposeSpacing(fRightInset);
    if (bottom != nullptr)
        *bottom = BControlLook::ComposeSpacing(fBottomInset);
}

void BLayout::InvalidateLayout(bool children)
{
    // An owner view tells its layout and the layout tells its owner: the guard ends the
    // round trip.
    if (fInvalidating)
        return;
    fInvalidating = true;
    fValid = false;
    fNeedsLayout = true;
    // Each item reports back to this layout, where the guard stops it.
    if (children) {
        for (BLayoutItem* item : fItems)
            item->InvalidateLayout(true);
    }
    LayoutInvalidated(children);
    if (fOwner != nullptr)
        fOwner->InvalidateLayout(children);
    else if (Layout() != nullptr)
        Layout()->InvalidateLayout(false);
    fInvalidating = false;
}

// Leaves fNeedsLayout alone, so a pending placement still happens at the next LayoutItems.
void BLayout::ResetLayoutInvalidation()
{
    fValid = true;
}

void BLayout::LayoutItems(bool force)
{
    if (!force && !fNeedsLayout)
        return;
    // Cleared before DoLayout, so an invalidation made during the placement stays recorded for the
    // next call.
    fNeedsLayout = false;
    fValid = true;
    DoLayout();
}

BRect BLayout::LayoutArea()
{
    if (fOwner != nullptr)
        return fOwner->Bounds();
    return Frame();
}

void BLayout::SetFrame(BRect frame)
{
    // Compared before the base class stores the new frame. An unchanged frame still lets a pending
    // layout run.
    bool moved = frame != Frame();
    BAbstractLayoutItem::SetFrame(frame);
    LayoutItems(moved);
}

void BLayout::SetVisible(bool visible)
{
    if (visible == IsVisible())
        return;
    for (BLayoutItem* item : fItems)
        item->SetVisible(visible);
    BAbstractLayoutItem::SetVisible(visible);
}

bool BLayout::ItemAdded(BLayoutItem*, int32)
{
    return true;
}

void BLayout::ItemRemoved(BLayoutItem*, int32) {}

void BLayout::OwnerChanged(BView*) {}

void BLayout::LayoutInvalidated(bool) {}

void BLayout::AttachedToLayout()
{
    _AdoptViews();
}

void BLayout::DetachedFromLayout(BLayout*) {}

std::vector<BLayoutItem*> BLayout::VisibleItems() const
{
    std::vector<BLayoutItem*> visible;
    visible.reserve(fItems.size());
    for (BLayoutItem* item : fItems) {
        if (item->IsVisible())
            visible.push_back(item);
    }
    return visible;
}

void BLayout::_SetOwner(BView* owner)
{
    BView* was = fOwner;
    fOwner = owner;
    // fOwner is already the new view here; the hook receives the previous one.
    if (was != owner)
        OwnerChanged(was);
    _AdoptViews();
    InvalidateLayout();
}

void BLayout::_AdoptViews()
{
    if (TargetView() == nullptr)
        return;
    for (BLayoutItem* item : fItems) {
        // A nested layout with its own owner answers View with that owner, so just the owner is
        // attached; one without an owner is searched further.
        if (BView* view = item->View(); view != nullptr)
            velmoor::AttachViewToTarget(this, view);
        else if (auto* nested = dynamic_cast<BLayout*>(item); nested != nullptr)
            nested->_AdoptViews();
    }
}
