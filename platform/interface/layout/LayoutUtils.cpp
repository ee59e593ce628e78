/*
 * Combines explicit sizes and alignments with those a layout computes, adds sizes, and aligns a
 * range within a frame. Width and height are handled separately by the same helpers. A size is its
 * pixel count less one, which is why sums add 1.
 */
#include <LayoutUtils.h>

#include <algorithm>
#include <cmath>

BSize BLayoutUtils::ComposeSize(BSize size, BSize layoutSize)
{
    if (!size.IsWidthSet())
        size.width = layoutSize.width;
    if (!size.IsHeightSet())
        size.height = layoutSize.height;
    return size;
}

namespace {

// An explicit minimum wins outright. Otherwise an explicit maximum caps the layout's value: a
// layout minimum of 50 with an explicit maximum of 30 gives 30.
float ComposeMin(float explicitMin, float explicitMax, float layoutMin)
{
    if (explicitMin != B_SIZE_UNSET)
        return explicitMin;
    if (explicitMax != B_SIZE_UNSET)
        return std::min(layoutMin, explicitMax);
    return layoutMin;
}

// The minimum beats the maximum: explicit values of 80 and 60 give a maximum of 80, and a layout
// maximum of 40 is also raised to 80.
float ComposeMax(float explicitMin, float explicitMax, float layoutMax)
{
    if (explicitMax != B_SIZE_UNSET)
        return explicitMin != B_SIZE_UNSET ? std::max(explicitMax, explicitMin) : explicitMax;
    if (explicitMin != B_SIZE_UNSET)
        return std::max(layoutMax, explicitMin);
    return layoutMax;
}

} // namespace

BSize BLayoutUtils::ComposeMinSize(BSize explicitMin, BSize explicitMax, BSize layoutMin)
{
    return BSize(ComposeMin(explicitMin.width, explicitMax.width, layoutMin.width),
                 ComposeMin(explicitMin.height, explicitMax.height, layoutMin.height));
}

BSize BLayoutUtils::ComposeMaxSize(BSize explicitMin, BSize explicitMax, BSize layoutMax)
{
    return BSize(ComposeMax(explicitMin.width, explicitMax.width, layoutMax.width),
                 ComposeMax(explicitMin.height, explicitMax.height, layoutMax.height));
}

BAlignment BLayoutUtils::ComposeAlignment(BAlignment alignment, BAlignment layoutAlignment)
{
    if (!alignment.IsHorizontalSet())
        alignment.horizontal = layoutAlignment.horizontal;
    if (!alignment.IsVerticalSet())
        alignment.vertical = layoutAlignment.vertical;
    return alignment;
}

float BLayoutUtils::AddDistances(float a, float b, float spacing)
{
    if (a >= B_SIZE_UNLIMITED || b >= B_SIZE_UNLIMITED)
        return B_SIZE_UNLIMITED;
    // Sizes 9 and 19 (10 and 20 pixels) with spacing 5 give 34, which covers 35 pixels.
    return std::min(a + 1 + spacing + b, B_SIZE_UNLIMITED);
}

float BLayoutUtils::AddSizesFloat(float a, float b)
{
    return AddDistances(a, b, 0);
}

float BLayoutUtils::AddSizesFloat(float a, float b, float c)
{
    return AddSizesFloat(AddSizesFloat(a, b), c);
}

void BLayoutUtils::FixSizeConstraints(float& min, float& max, float& preferred)
{
    // Must come before the clamp, which is undefined when min exceeds max. With min 50, max 30 and
    // preferred 40, both max and preferred become 50.
    max = std::max(max, min);
    preferred = std::clamp(preferred, min, max);
}

void BLayoutUtils::FixSizeConstraints(BSize& min, BSize& max, BSize& preferred)
{
    FixSizeConstraints(min.width, max.width, preferred.width);
    FixSizeConstraints(min.height, max.height, preferred.height);
}

namespace {

// A negative relative value means the range is filled, so it stays unchanged. For 0 to 99 with
// maxSize 49 and relative 0.5, start moves to 25 and end to 74.
void AlignRange(float& start, float& end, float maxSize, float relative)
{
    float size = end - start;
    if (relative < 0 || maxSize >= size)
        return;
    // Whole-pixel offsets keep aligned items crisp.
    start += std::floor((size - maxSize) * relative);
    end = start + maxSize;
}

} // namespace

BRect BLayoutUtils::AlignInFrame(BRect frame, BSize maxSize, BAlignment alignment)
{
    AlignRange(frame.left, frame.right, maxSize.width, alignment.RelativeHorizontal());
    AlignRange(frame.top, frame.bottom, maxSize.height, alignment.RelativeVertical());
    return frame;
}
