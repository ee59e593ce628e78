// The layout system's part of BWindow. Until the layout system takes this file over, the
// window lays out its top view when it is shown and when its layout was invalidated, and
// with B_AUTO_UPDATE_SIZE_LIMITS it fixes its size limits from the top view's minimum and
// maximum sizes.
#include <Window.h>

#include <View.h>

#include "interface/WindowPrivate.h"

#include <algorithm>

void BWindow::SetLayout(BLayout* layout)
{
    TopView()->SetLayout(layout);
}

BLayout* BWindow::GetLayout() const
{
    return TopView()->GetLayout();
}

void BWindow::InvalidateLayout(bool descendants)
{
    TopView()->InvalidateLayout(descendants);
    fPrivate->ScheduleLayout();
}

void BWindow::Layout(bool force)
{
    _UpdateLayout(false);
    TopView()->Layout(force);
}

void BWindow::_UpdateLayout(bool)
{
    BView* top = TopView();
    if (top->GetLayout() == nullptr)
        return;
    if (Flags() & B_AUTO_UPDATE_SIZE_LIMITS) {
        BSize min = top->MinSize();
        BSize max = top->MaxSize();
        SetSizeLimits(min.width, max.width, min.height, max.height);
        BRect frame = Frame();
        float width = std::clamp(frame.Width(), min.width, max.width);
        float height = std::clamp(frame.Height(), min.height, max.height);
        if (width != frame.Width() || height != frame.Height())
            ResizeTo(width, height);
    }
    top->Layout(false);
}
