// The layout system's part of BView.
//
// A view without a layout asks for the size GetPreferredSize() gives as its minimum, maximum
// and preferred size. By default that is its frame's size as it was made, or as it was last
// resized by its own code (not by a layout, which would otherwise feed its own results back),
// so a view made with a frame keeps that size in a layout unless explicit sizes say
// otherwise. A view with a layout asks for its layout's sizes. Children placed by a layout do
// not follow their parent's resizing by their resizing modes.
#include <Layout.h>
#include <LayoutUtils.h>
#include <View.h>
#include <Window.h>

#include "interface/layout/ViewLayoutItem.h"

using velmoor::ViewLayoutData;
using velmoor::ViewLayoutItem;

namespace {

const BAlignment kDefaultAlignment(B_ALIGN_HORIZONTAL_CENTER, B_ALIGN_VERTICAL_CENTER);

// How deep this thread is in Layout() calls: resizes made by a layout pass need no new pass.
thread_local int32 sLayoutDepth = 0;

// True when one of the view's items is in a layout that places views in parent.
bool IsInLayoutOf(BView* view, BView* parent)
{
    for (BLayoutItem* item : ViewLayoutItem::DataOf(view)->items) {
        if (item->Layout() != nullptr && item->Layout()->TargetView() == parent)
            return true;
    }
    return false;
}

} // namespace

BSize BView::MinSize()
{
    ViewLayoutData* data = ViewLayoutItem::DataOf(this);
    BSize base;
    if (data->layout != nullptr) {
        base = data->layout->MinSize();
    } else {
        GetPreferredSize(&base.width, &base.height);
    }
    return BLayoutUtils::ComposeMinSize(data->minSize, data->maxSize, base);
}

BSize BView::MaxSize()
{
    ViewLayoutData* data = ViewLayoutItem::DataOf(this);
    BSize base;
    if (data->layout != nullptr) {
        base = data->layout->MaxSize();
    } else {
        GetPreferredSize(&base.width, &base.height);
    }
    return BLayoutUtils::ComposeMaxSize(data->minSize, data->maxSize, base);
}

BSize BView::PreferredSize()
{
    ViewLayoutData* data = ViewLayoutItem::DataOf(this);
    BSize base;
    if (data->layout != nullptr) {
        base = data->layout->PreferredSize();
    } else {
        GetPreferredSize(&base.width, &base.height);
    }
    BSize preferred = BLayoutUtils::ComposeSize(data->preferredSize, base);
    BSize min = MinSize();
    BSize max = MaxSize();
    BLayoutUtils::FixSizeConstraints(min, max, preferred);
    return preferred;
}

BAlignment BView::LayoutAlignment()
{
    ViewLayoutData* data = ViewLayoutItem::DataOf(this);
    BAlignment base = data->layout != nullptr ? data->layout->Alignment() : kDefaultAlignment;
    return BLayoutUtils::ComposeAlignment(data->alignment, base);
}

void BView::SetExplicitMinSize(BSize size)
{
    ViewLayoutItem::DataOf(this)->minSize = size;
    InvalidateLayout();
}

void BView::SetExplicitMaxSize(BSize size)
{
    ViewLayoutItem::DataOf(this)->maxSize = size;
    InvalidateLayout();
}

void BView::SetExplicitPreferredSize(BSize size)
{
    ViewLayoutItem::DataOf(this)->preferredSize = size;
    InvalidateLayout();
}

void BView::SetExplicitSize(BSize size)
{
    ViewLayoutData* data = ViewLayoutItem::DataOf(this);
    data->minSize = size;
    data->maxSize = size;
    data->preferredSize = size;
    InvalidateLayout();
}

void BView::SetExplicitAlignment(BAlignment alignment)
{
    ViewLayoutItem::DataOf(this)->alignment = alignment;
    InvalidateLayout();
}

BSize BView::ExplicitMinSize() const
{
    return fLayoutData != nullptr ? fLayoutData->minSize : BSize();
}

BSize BView::ExplicitMaxSize() const
{
    return fLayoutData != nullptr ? fLayoutData->maxSize : BSize();
}

BSize BView::ExplicitPreferredSize() const
{
    return fLayoutData != nullptr ? fLayoutData->preferredSize : BSize();
}

BAlignment BView::ExplicitAlignment() const
{
    return fLayoutData != nullptr ? fLayoutData->alignment : BAlignment();
}

void BView::GetPreferredSize(float* width, float* height)
{
    BSize size = ViewLayoutItem::DataOf(this)->baseSize;
    if (fLayoutData != nullptr && fLayoutData->layout != nullptr)
        size = fLayoutData->layout->PreferredSize();
    if (width != nullptr)
        *width = size.width;
    if (height != nullptr)
        *height = size.height;
}

void BView::ResizeToPreferred()
{
    float width, height;
    GetPreferredSize(&width, &height);
    ResizeTo(width, height);
}

void BView::SetLayout(BLayout* layout)
{
    ViewLayoutData* data = ViewLayoutItem::DataOf(this);
    if (layout == data->layout)
        return;
    // A layout serves one view, and a nested layout none.
    if (layout != nullptr && (layout->Owner() != nullptr || layout->Layout() != nullptr))
        return;
    BLayout* old = data->layout;
    data->layout = nullptr;
    if (old != nullptr) {
        old->_SetOwner(nullptr);
        delete old;
    }
    data->layout = layout;
    if (layout != nullptr) {
        layout->_SetOwner(this);
        // Children that were here before take part in the layout as well.
        for (int32 i = 0; i < CountChildren(); i++) {
            BView* child = ChildAt(i);
            if (!IsInLayoutOf(child, this))
                layout->AddView(child);
        }
    }
    InvalidateLayout();
}

BLayout* BView::GetLayout() const
{
    return fLayoutData != nullptr ? fLayoutData->layout : nullptr;
}

void BView::InvalidateLayout(bool descendants)
{
    ViewLayoutData* data = ViewLayoutItem::DataOf(this);
    // The layout and its owner tell each other; the guard ends the round trip.
    if (data->invalidating || data->destroying)
        return;
    data->invalidating = true;
    data->valid = false;
    data->needsLayout = true;

    LayoutInvalidated(descendants);
    if (data->layout != nullptr)
        data->layout->InvalidateLayout(descendants);
    // The layout reaches the children it holds; the others are told here.
    if (descendants) {
        for (int32 i = 0; i < CountChildren(); i++) {
            if (data->layout == nullptr || !IsInLayoutOf(ChildAt(i), this))
                ChildAt(i)->InvalidateLayout(true);
        }
    }

    // Everything that holds this view must ask for its sizes again, up to the window.
    velmoor::ViewItemList items = data->items;
    for (BLayoutItem* item : items) {
        if (item->Layout() != nullptr)
            item->Layout()->InvalidateLayout(false);
    }
    if (Parent() != nullptr)
        Parent()->InvalidateLayout(false);
    else if (Window() != nullptr && Window()->TopView() == this)
        Window()->InvalidateLayout(false);
    data->invalidating = false;
}

void BView::LayoutInvalidated(bool) {}

void BView::ResetLayoutInvalidation()
{
    ViewLayoutItem::DataOf(this)->valid = true;
}

bool BView::IsLayoutValid() const
{
    return fLayoutData != nullptr && fLayoutData->valid;
}

void BView::DoLayout()
{
    if (fLayoutData != nullptr && fLayoutData->layout != nullptr)
        fLayoutData->layout->LayoutItems(true);
}

void BView::Layout(bool force)
{
    ViewLayoutData* data = ViewLayoutItem::DataOf(this);
    sLayoutDepth++;
    if (force || data->needsLayout) {
        data->needsLayout = false;
        DoLayout();
    }
    for (int32 i = 0; i < CountChildren(); i++)
        ChildAt(i)->Layout(force);
    data->valid = true;
    sLayoutDepth--;
}

void BView::_InitLayout(BLayout* layout)
{
    ViewLayoutItem::DataOf(this)->baseSize = Bounds().Size();
    if (layout != nullptr)
        SetLayout(layout);
}

void BView::_DestroyLayout()
{
    if (fLayoutData == nullptr)
        return;
    fLayoutData->destroying = true;
    BLayout* layout = fLayoutData->layout;
    fLayoutData->layout = nullptr;
    delete layout;
    // Deleting an item takes it out of its layout and off the list.
    while (!fLayoutData->items.empty())
        delete fLayoutData->items.back();
    delete fLayoutData;
    fLayoutData = nullptr;
}

void BView::_LayoutChildAdded(BView* child)
{
    BLayout* layout = GetLayout();
    if (layout != nullptr && !IsInLayoutOf(child, this))
        layout->AddView(child);
    InvalidateLayout();
}

void BView::_LayoutChildRemoved(BView* child)
{
    velmoor::ViewItemList items = ViewLayoutItem::DataOf(child)->items;
    for (BLayoutItem* item : items) {
        if (item->Layout() != nullptr && item->Layout()->TargetView() == this)
            delete item;
    }
    InvalidateLayout();
}

void BView::_LayoutResized()
{
    ViewLayoutData* data = ViewLayoutItem::DataOf(this);
    if (data->destroying)
        return;
    if (!velmoor::IsPlacingView())
        data->baseSize = Bounds().Size();
    data->needsLayout = true;
    // A resize from outside a layout pass leaves this view's children to place: ask the
    // window for a pass (it finds the sizes unchanged and comes down to this view).
    if (sLayoutDepth == 0 && data->layout != nullptr && Window() != nullptr)
        Window()->InvalidateLayout(false);
}

void BView::_LayoutAttached()
{
    InvalidateLayout();
}
