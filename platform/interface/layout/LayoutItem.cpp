/*
 * Gives layout items their default behaviour and their link to the layout that holds them. The
 * layout's AddItem and RemoveItem set that link through _SetLayout.
 */
#include <LayoutItem.h>

#include <Layout.h>
#include <LayoutUtils.h>

BLayoutItem::BLayoutItem() = default;

BLayoutItem::~BLayoutItem()
{
    // Takes the item off the list, so the layout never deletes it again.
    if (fLayout != nullptr)
        fLayout->RemoveItem(this);
}

bool BLayoutItem::RemoveSelf()
{
    // The item is not deleted; the caller owns it afterwards.
    return fLayout != nullptr && fLayout->RemoveItem(this);
}

void BLayoutItem::SetExplicitSize(BSize size)
{
    SetExplicitMinSize(size);
    SetExplicitMaxSize(size);
    SetExplicitPreferredSize(size);
}

BView* BLayoutItem::View()
{
    return nullptr;
}

void BLayoutItem::InvalidateLayout(bool children)
{
    LayoutInvalidated(children);
    if (fLayout != nullptr)
        fLayout->InvalidateLayout(false);
}

void BLayoutItem::AlignInFrame(BRect frame)
{
    SetFrame(BLayoutUtils::AlignInFrame(frame, MaxSize(), Alignment()));
}

void BLayoutItem::LayoutInvalidated(bool) {}

void BLayoutItem::AttachedToLayout() {}

void BLayoutItem::DetachedFromLayout(BLayout*) {}

void BLayoutItem::_SetLayout(BLayout* layout)
{
    BLayout* was = fLayout;
    // Set before the hooks, because BLayout::AttachedToLayout looks for its target view through
    // this link.
    fLayout = layout;
    if (was != nullptr)
        DetachedFromLayout(was);
    if (layout != nullptr)
        AttachedToLayout();
}
