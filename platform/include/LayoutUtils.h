// Helpers for code that computes layout sizes and places items.
#ifndef _LAYOUT_UTILS_H
#define _LAYOUT_UTILS_H

#include <Alignment.h>
#include <Rect.h>
#include <Size.h>

class VELMOOR_EXPORT BLayoutUtils
{
public:
    // The explicit size where it is set, the layout's size elsewhere, dimension by dimension.
    static BSize ComposeSize(BSize size, BSize layoutSize);
    // An explicit limit wins over the computed one on the other side: an explicit maximum
    // below the computed minimum lowers the minimum, an explicit minimum above the computed
    // maximum raises the maximum.
    static BSize ComposeMinSize(BSize explicitMin, BSize explicitMax, BSize layoutMin);
    static BSize ComposeMaxSize(BSize explicitMin, BSize explicitMax, BSize layoutMax);
    // The explicit alignment where it is set, the layout's elsewhere.
    static BAlignment ComposeAlignment(BAlignment alignment, BAlignment layoutAlignment);

    // Sizes in size units: two sizes side by side, with spacing pixels between them, cover
    // a + 1 + spacing + b. Unlimited stays unlimited.
    static float AddDistances(float a, float b, float spacing = 0);
    static float AddSizesFloat(float a, float b);
    static float AddSizesFloat(float a, float b, float c);

    // Makes max at least min and preferred lie between them.
    static void FixSizeConstraints(float& min, float& max, float& preferred);
    static void FixSizeConstraints(BSize& min, BSize& max, BSize& preferred);

    // A rectangle of at most maxSize within frame, placed there by the alignment (an
    // unset or full alignment takes the whole frame in that direction).
    static BRect AlignInFrame(BRect frame, BSize maxSize, BAlignment alignment);
};

#endif // _LAYOUT_UTILS_H
