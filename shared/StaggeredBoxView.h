// What the crayon box and the pencil case views share: a selected item that shows the current
// color beside the 48 items (StaggeredBox.h). A press on an item makes its color current; so
// does a color posted to the view as B_VALUE_CHANGED (the client's first color, a color picked
// from the screen) or dropped on it. Each is then reported to the window as it came, the
// item's own message included; a picker panel forwards it to its client. No item is ever
// marked: only the selected item shows the color.
//
// Everything runs in the thread of the window that holds the view.
#ifndef STAGGERED_BOX_VIEW_H
#define STAGGERED_BOX_VIEW_H

#include <View.h>

#include "StaggeredBox.h"

class StaggeredBoxItem;

class StaggeredBoxView : public BView
{
public:
    ~StaggeredBoxView() override;

    void MessageReceived(BMessage* message) override;
    void AttachedToWindow() override;

    // Shows the color in the selected item; reports nothing. Alpha is kept as given.
    void SetColor(rgb_color color);
    rgb_color Color() const;

protected:
    StaggeredBoxView(const char* name, rgb_color color);
    // The items become children, laid out by LayOutStaggeredBox; once, from the constructor.
    void SetItems(StaggeredBoxItem* selected, StaggeredBoxItem* const (&items)[kStaggeredBoxCount],
                  float rowSpacing);

private:
    rgb_color fColor;
    StaggeredBoxItem* fSelected;
    StaggeredBoxItem* fItems[kStaggeredBoxCount];
};

#endif // STAGGERED_BOX_VIEW_H
