/*
 * Combines the sizes and alignment set explicitly on an item with those the item reports itself
 * through the Base methods. The setters store a value and invalidate the layout, and the getters
 * compose the result anew on each call.
 */
#include <AbstractLayoutItem.h>

#include <LayoutUtils.h>

BAbstractLayoutItem::BAbstractLayoutItem() = default;

BAbstractLayoutItem::~BAbstractLayoutItem() = default;

BSize BAbstractLayoutItem::MinSize()
{
    return BLayoutUtils::ComposeMinSize(fMinSize, fMaxSize, BaseMinSize());
}

BSize BAbstractLayoutItem::MaxSize()
{
    return BLayoutUtils::ComposeMaxSize(fMinSize, fMaxSize, BaseMaxSize());
}

BSize BAbstractLayoutItem::PreferredSize()
{
    // The composed limits are used, not the base ones, so that an explicit minimum or maximum also
    // bounds the preferred size.
    BSize min = MinSize();
    BSize max = MaxSize();
    BSize preferred = BLayoutUtils::ComposeSize(fPreferredSize, BasePreferredSize());
    BLayoutUtils::FixSizeConstraints(min, max, preferred);
    return preferred;
}

BAlignment BAbstractLayoutItem::Alignment()
{
    return BLayoutUtils::ComposeAlignment(fAlignment, BaseAlignment());
}

void BAbstractLayoutItem::SetExplicitMinSize(BSize size)
{
    fMinSize = size;
    InvalidateLayout();
}

void BAbstractLayoutItem::SetExplicitMaxSize(BSize size)
{
    fMaxSize = size;
    InvalidateLayout();
}

void BAbstractLayoutItem::SetExplicitPreferredSize(BSize size)
{
    fPreferredSize = size;
    InvalidateLayout();
}

void BAbstractLayoutItem::SetExplicitAlignment(BAlignment alignment)
{
    fAlignment = alignment;
    InvalidateLayout();
}

void BAbstractLayoutItem::SetVisible(bool visible)
{
    // Setting the same visibility again must not cost a new layout.
    if (visible == fVisible)
        return;
    fVisible = visible;
    InvalidateLayout();
}

void BAbstractLayoutItem::SetFrame(BRect frame)
{
    // The frame is only stored: it is a result of layout, not an input to it, so nothing is
    // invalidated.
    fFrame = frame;
}

BSize BAbstractLayoutItem::BaseMinSize()
{
    return BSize(0, 0);
}

BSize BAbstractLayoutItem::BaseMaxSize()
{
    return BSize(B_SIZE_UNLIMITED, B_SIZE_UNLIMITED);
}

BSize BAbstractLayoutItem::BasePreferredSize()
{
    return BSize(0, 0);
}

BAlignment BAbstractLayoutItem::BaseAlignment()
{
    return BAlignment(B_ALIGN_HORIZONTAL_CENTER, B_ALIGN_VERTICAL_CENTER);
}
