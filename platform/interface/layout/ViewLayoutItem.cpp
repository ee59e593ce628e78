/*
 * Connects a view to the layout holding its item: sizes, alignment, visibility and frame are read
 * from and written to the view. Each item registers itself in the view's layout data while it
 * lives.
 */
#include "interface/layout/ViewLayoutItem.h"

#include "interface/ViewPrivate.h"

#include <algorithm>

namespace velmoor {

namespace {

// A counter rather than a flag, so that a placement nested inside another does not end the outer
// one.
thread_local int32 sPlacing = 0;

} // namespace

bool IsPlacingView()
{
    return sPlacing > 0;
}

ViewLayoutData* ViewLayoutItem::DataOf(BView* view)
{
    // A reference to the view's own slot, so the new data is stored in the view.
    ViewLayoutData*& data = ViewAccess::LayoutData(view);
    if (data == nullptr)
        data = new ViewLayoutData;
    return data;
}

ViewLayoutItem::ViewLayoutItem(BView* view) : fView(view)
{
    DataOf(view)->items.push_back(this);
}

ViewLayoutItem::~ViewLayoutItem()
{
    // Reads the view's data, so the view must still exist when its item is destroyed.
    DataOf(fView)->items.remove(this);
}

BSize ViewLayoutItem::MinSize()
{
    return fView->MinSize();
}

BSize ViewLayoutItem::MaxSize()
{
    return fView->MaxSize();
}

BSize ViewLayoutItem::PreferredSize()
{
    return fView->PreferredSize();
}

BAlignment ViewLayoutItem::Alignment()
{
    return fView->LayoutAlignment();
}

void ViewLayoutItem::SetExplicitMinSize(BSize size)
{
    fView->SetExplicitMinSize(size);
}

void ViewLayoutItem::SetExplicitMaxSize(BSize size)
{
    fView->SetExplicitMaxSize(size);
}

void ViewLayoutItem::SetExplicitPreferredSize(BSize size)
{
    fView->SetExplicitPreferredSize(size);
}

void ViewLayoutItem::SetExplicitAlignment(BAlignment alignment)
{
    fView->SetExplicitAlignment(alignment);
}

bool ViewLayoutItem::IsVisible()
{
    return !fView->IsHidden(fView);
}

void ViewLayoutItem::SetVisible(bool visible)
{
    if (visible == IsVisible())
        return;
    if (visible)
        fView->Show();
    else
        fView->Hide();
}

BRect ViewLayoutItem::Frame()
{
    return fView->Frame();
}

void ViewLayoutItem::SetFrame(BRect frame)
{
    // The layout's frames are in its target view's coordinates, which is the view's parent.
    BRect current = fView->Frame();
    // Raised around both calls, so code they reach in this thread can tell from IsPlacingView that
    // a layout is setting the frame.
    sPlacing++;
    if (frame.LeftTop() != current.LeftTop())
        fView->MoveTo(frame.LeftTop());
    if (frame.Width() != current.Width() || frame.Height() != current.Height())
        fView->ResizeTo(frame.Width(), frame.Height());
    sPlacing--;
}

void ViewLayoutItem::InvalidateLayout(bool children)
{
    fView->InvalidateLayout(children);
}

void AttachViewToTarget(BLayout* layout, BView* view)
{
    // Without a target the view keeps its present parent; BLayout::_AdoptViews tries again once
    // there is one. A view with another parent leaves it before being added.
    BView* target = layout->TargetView();
    if (target != nullptr && view->Parent() != target) {
        if (view->Parent() != nullptr)
            view->RemoveSelf();
        target->AddChild(view);
    }
}

} // namespace velmoor
