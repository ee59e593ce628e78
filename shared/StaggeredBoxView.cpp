/*
 * Keeps one current color in step between a selected item and a fixed set of palette items. Items
 * are targeted at this view on attachment, so a press arrives in MessageReceived, which updates
 * the selected item and then posts the message on to the window. The derived constructor must call
 * SetItems before the view is attached, since AttachedToWindow uses the items unchecked.
 */
#include "StaggeredBoxView.h"

#include "ColorPickerProtocol.h"
#include "StaggeredBoxItem.h"

#include <AppDefs.h>
#include <Message.h>
#include <Window.h>

StaggeredBoxView::StaggeredBoxView(const char* name, rgb_color color)
    : BView(name, B_WILL_DRAW, nullptr), fColor(color), fSelected(nullptr), fItems()
{
}

StaggeredBoxView::~StaggeredBoxView() = default;

void StaggeredBoxView::SetItems(StaggeredBoxItem* selected,
                                StaggeredBoxItem* const (&items)[kStaggeredBoxCount],
                                float rowSpacing)
{
    fSelected = selected;
    for (int32 i = 0; i < kStaggeredBoxCount; i++)
        fItems[i] = items[i];
    LayOutStaggeredBox(this, fSelected, fItems, rowSpacing);
}

void StaggeredBoxView::AttachedToWindow()
{
    fSelected->SetTarget(this);
    for (StaggeredBoxItem* item : fItems)
        item->SetTarget(this);
    SetColor(fColor);
    // Items may be built colorless, as the pencils are with (0, 0, 0, 0); their palette colors
    // arrive here, by index.
    for (int32 i = 0; i < kStaggeredBoxCount; i++)
        fItems[i]->SetColor(kStaggeredBoxColors[i]);
    for (StaggeredBoxItem* item : fItems)
        item->Invalidate();
}

void StaggeredBoxView::SetColor(rgb_color color)
{
    fColor = color;
    // fSelected is null until SetItems runs; a color set earlier is kept in fColor and shown on
    // attachment.
    if (fSelected != nullptr) {
        // The item forces alpha to 255 while fColor keeps it: (51, 102, 204, 0) is shown as (51,
        // 102, 204, 255).
        fSelected->SetColor(color);
        fSelected->Invalidate(fSelected->Bounds());
    }
}

rgb_color StaggeredBoxView::Color() const
{
    return fColor;
}

void StaggeredBoxView::MessageReceived(BMessage* message)
{
    // Drops on an item come here through the item, which passes them up.
    if (!message->WasDropped() && message->what != B_VALUE_CHANGED) {
        BView::MessageReceived(message);
        return;
    }
    rgb_color color;
    // The field's name doesn't matter, so "be:value" and a drop's "RGBColor" both work. A message
    // without a color ends here, unreported.
    if (!FindFirstColor(message, &color))
        return;
    SetColor(color);
    // As it came: code, fields and the dropped mark.
    if (Window() != nullptr)
        Window()->PostMessage(message);
}
