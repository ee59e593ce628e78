// The layout system's part of BWindow: the top view's layout is the window's, and it is laid
// out before updates whenever something in it was invalidated.
//
// With B_AUTO_UPDATE_SIZE_LIMITS the window's size limits follow the layout's minimum and
// maximum sizes; a window that is also not resizable (in a direction) is fixed at the
// layout's preferred size there, so it takes exactly the size its layout asks for. When it is
// shown the window takes its layout's preferred size.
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

void BWindow::_UpdateLayout(bool showing)
{
    BView* top = TopView();
    if ((Flags() & B_AUTO_UPDATE_SIZE_LIMITS) && top->GetLayout() != nullptr) {
        BSize min = top->MinSize();
        BSize max = top->MaxSize();
        BSize preferred = top->PreferredSize();
        uint32 flags = Flags();
        if (flags & (B_NOT_RESIZABLE | B_NOT_H_RESIZABLE))
            min.width = max.width = preferred.width;
        if (flags & (B_NOT_RESIZABLE | B_NOT_V_RESIZABLE))
            min.height = max.height = preferred.height;
        SetSizeLimits(min.width, max.width, min.height, max.height);

        BRect frame = Frame();
        float width = showing ? preferred.width : std::clamp(frame.Width(), min.width, max.width);
        float height =
            showing ? preferred.height : std::clamp(frame.Height(), min.height, max.height);
        if ((width != frame.Width() || height != frame.Height()) &&
            (showing || !fPrivate->SizeForced()))
            ResizeTo(width, height);
    }
    top->Layout(false);
}
