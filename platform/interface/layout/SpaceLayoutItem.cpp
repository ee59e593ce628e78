/*
 * Makes items that take up room without showing a view: glue that stretches both ways, and struts
 * fixed in one direction and free in the other. The create functions return new items that the
 * caller owns until a layout accepts them.
 */
#include <SpaceLayoutItem.h>

#include <ControlLook.h>

#include <algorithm>

BSpaceLayoutItem::BSpaceLayoutItem(BSize minSize, BSize maxSize, BSize preferredSize,
                                   BAlignment alignment)
    : fBaseMinSize(minSize), fBaseMaxSize(maxSize), fBasePreferredSize(preferredSize),
      fBaseAlignment(alignment)
{
}

BSpaceLayoutItem::~BSpaceLayoutItem() = default;

BSpaceLayoutItem* BSpaceLayoutItem::CreateGlue()
{
    // -1 covers no pixel.
    return new BSpaceLayoutItem(BSize(-1, -1), BSize(B_SIZE_UNLIMITED, B_SIZE_UNLIMITED),
                                BSize(-1, -1),
                                BAlignment(B_ALIGN_HORIZONTAL_CENTER, B_ALIGN_VERTICAL_CENTER));
}

// A gap of n pixels is an item of size n - 1.
BSpaceLayoutItem* BSpaceLayoutItem::CreateHorizontalStrut(float width)
{
    // The clamp comes before the subtraction, so a composed spacing of 10 gives 9, while zero or
    // less gives -1, an empty gap. Equal minimum and maximum widths keep the strut rigid.
    float size = std::max(BControlLook::ComposeSpacing(width), 0.0f) - 1;
    return new BSpaceLayoutItem(BSize(size, -1), BSize(size, B_SIZE_UNLIMITED), BSize(size, -1),
                                BAlignment(B_ALIGN_HORIZONTAL_CENTER, B_ALIGN_VERTICAL_CENTER));
}

BSpaceLayoutItem* BSpaceLayoutItem::CreateVerticalStrut(float height)
{
    // Same rule as the horizontal strut, with height fixed and width free.
    float size = std::max(BControlLook::ComposeSpacing(height), 0.0f) - 1;
    return new BSpaceLayoutItem(BSize(-1, size), BSize(B_SIZE_UNLIMITED, size), BSize(-1, size),
                                BAlignment(B_ALIGN_HORIZONTAL_CENTER, B_ALIGN_VERTICAL_CENTER));
}
