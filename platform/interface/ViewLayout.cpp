// The layout system's part of BView. Until the layout system takes this file over, a view
// keeps its explicit sizes and alignment, reports them (or its current size) as its
// preferences, and lays out nothing.
#include <View.h>

namespace velmoor {

struct ViewLayoutData
{
    BSize minSize;
    BSize maxSize;
    BSize preferredSize;
    BAlignment alignment;
    BLayout* layout = nullptr;
    bool valid = false;
};

} // namespace velmoor

namespace {

float Compose(float explicitValue, float fallback)
{
    return explicitValue != B_SIZE_UNSET ? explicitValue : fallback;
}

} // namespace

void BView::_InitLayout(BLayout* layout)
{
    fLayoutData = new velmoor::ViewLayoutData;
    fLayoutData->layout = layout;
}

void BView::_DestroyLayout()
{
    delete fLayoutData;
    fLayoutData = nullptr;
}

void BView::_LayoutChildAdded(BView*) {}

void BView::_LayoutChildRemoved(BView*) {}

void BView::_LayoutResized() {}

void BView::_LayoutAttached() {}

BSize BView::MinSize()
{
    return BSize(Compose(fLayoutData->minSize.width, 0), Compose(fLayoutData->minSize.height, 0));
}

BSize BView::MaxSize()
{
    return BSize(Compose(fLayoutData->maxSize.width, B_SIZE_UNLIMITED),
                 Compose(fLayoutData->maxSize.height, B_SIZE_UNLIMITED));
}

BSize BView::PreferredSize()
{
    float width = 0;
    float height = 0;
    GetPreferredSize(&width, &height);
    return BSize(Compose(fLayoutData->preferredSize.width, width),
                 Compose(fLayoutData->preferredSize.height, height));
}

BAlignment BView::LayoutAlignment()
{
    BAlignment alignment = fLayoutData->alignment;
    if (!alignment.IsHorizontalSet())
        alignment.SetHorizontal(B_ALIGN_HORIZONTAL_CENTER);
    if (!alignment.IsVerticalSet())
        alignment.SetVertical(B_ALIGN_VERTICAL_CENTER);
    return alignment;
}

void BView::SetExplicitMinSize(BSize size)
{
    fLayoutData->minSize = size;
    InvalidateLayout();
}

void BView::SetExplicitMaxSize(BSize size)
{
    fLayoutData->maxSize = size;
    InvalidateLayout();
}

void BView::SetExplicitPreferredSize(BSize size)
{
    fLayoutData->preferredSize = size;
    InvalidateLayout();
}

void BView::SetExplicitSize(BSize size)
{
    fLayoutData->minSize = size;
    fLayoutData->maxSize = size;
    fLayoutData->preferredSize = size;
    InvalidateLayout();
}

void BView::SetExplicitAlignment(BAlignment alignment)
{
    fLayoutData->alignment = alignment;
    InvalidateLayout();
}

BSize BView::ExplicitMinSize() const
{
    return fLayoutData->minSize;
}

BSize BView::ExplicitMaxSize() const
{
    return fLayoutData->maxSize;
}

BSize BView::ExplicitPreferredSize() const
{
    return fLayoutData->preferredSize;
}

BAlignment BView::ExplicitAlignment() const
{
    return fLayoutData->alignment;
}

void BView::GetPreferredSize(float* width, float* height)
{
    if (width != nullptr)
        *width = fFrame.Width();
    if (height != nullptr)
        *height = fFrame.Height();
}

void BView::ResizeToPreferred()
{
    float width = 0;
    float height = 0;
    GetPreferredSize(&width, &height);
    ResizeTo(width, height);
}

void BView::SetLayout(BLayout* layout)
{
    fLayoutData->layout = layout;
    InvalidateLayout();
}

BLayout* BView::GetLayout() const
{
    return fLayoutData->layout;
}

void BView::InvalidateLayout(bool descendants)
{
    fLayoutData->valid = false;
    LayoutInvalidated(descendants);
}

void BView::LayoutInvalidated(bool) {}

void BView::ResetLayoutInvalidation()
{
    fLayoutData->valid = true;
}

bool BView::IsLayoutValid() const
{
    return fLayoutData->valid;
}

void BView::DoLayout() {}

void BView::Layout(bool force)
{
    if (!force && fLayoutData->valid)
        return;
    DoLayout();
    fLayoutData->valid = true;
    for (BView* child : fChildren)
        child->Layout(force);
}
