// BSpaceLayoutItem: empty space in a layout. Glue stretches to take up room, a strut keeps a
// fixed gap of so many pixels along one direction.
#ifndef _SPACE_LAYOUT_ITEM_H
#define _SPACE_LAYOUT_ITEM_H

#include <AbstractLayoutItem.h>

class VELMOOR_EXPORT BSpaceLayoutItem : public BAbstractLayoutItem
{
public:
    BSpaceLayoutItem(BSize minSize, BSize maxSize, BSize preferredSize, BAlignment alignment);
    ~BSpaceLayoutItem() override;

    // Space that can shrink to nothing and grow without limit in both directions.
    static BSpaceLayoutItem* CreateGlue();
    // A gap of exactly width (or height) pixels; the spacing codes name the look's spacing.
    static BSpaceLayoutItem* CreateHorizontalStrut(float width);
    static BSpaceLayoutItem* CreateVerticalStrut(float height);

    BSize BaseMinSize() override { return fBaseMinSize; }
    BSize BaseMaxSize() override { return fBaseMaxSize; }
    BSize BasePreferredSize() override { return fBasePreferredSize; }
    BAlignment BaseAlignment() override { return fBaseAlignment; }

private:
    BSize fBaseMinSize;
    BSize fBaseMaxSize;
    BSize fBasePreferredSize;
    BAlignment fBaseAlignment;
};

#endif // _SPACE_LAYOUT_ITEM_H
