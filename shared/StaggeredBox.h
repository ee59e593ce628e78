// What the crayon box and the pencil case share: their 48 colors, and their arrangement, a
// tall selected item at the left and the 48 items in six rows of eight, the even rows shifted
// right by the small spacing so that the items stand staggered as in a box.
#ifndef STAGGERED_BOX_H
#define STAGGERED_BOX_H

#include <GraphicsDefs.h>
#include <SupportDefs.h>

class BView;

constexpr int32 kStaggeredBoxCount = 48;
constexpr int32 kStaggeredBoxRowLength = 8;

// Item i's color, alpha 255: six rows of six hues and two greys, dark, full and pale tones.
extern const rgb_color kStaggeredBoxColors[kStaggeredBoxCount];

// Lays the view out as one horizontal group with spacing 0: glue, the selected item, a strut
// of the small spacing, the six rows (a vertical group with rowSpacing between its rows, each
// row a horizontal group with spacing 0), glue. The views become children of the view; items
// holds kStaggeredBoxCount of them.
void LayOutStaggeredBox(BView* view, BView* selected, BView* const* items, float rowSpacing);

template <typename Item>
void LayOutStaggeredBox(BView* view, BView* selected, Item* const (&items)[kStaggeredBoxCount],
                        float rowSpacing)
{
    BView* views[kStaggeredBoxCount];
    for (int32 i = 0; i < kStaggeredBoxCount; i++)
        views[i] = items[i];
    LayOutStaggeredBox(view, selected, static_cast<BView* const*>(views), rowSpacing);
}

#endif // STAGGERED_BOX_H
