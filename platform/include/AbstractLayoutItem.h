// BAbstractLayoutItem: a layout item that keeps its explicit sizes, alignment and frame itself
// and composes them over the base sizes that a subclass computes.
#ifndef _ABSTRACT_LAYOUT_ITEM_H
#define _ABSTRACT_LAYOUT_ITEM_H

#include <LayoutItem.h>

class VELMOOR_EXPORT BAbstractLayoutItem : public BLayoutItem
{
public:
    BAbstractLayoutItem();
    ~BAbstractLayoutItem() override;

    BSize MinSize() override;
    BSize MaxSize() override;
    BSize PreferredSize() override;
    BAlignment Alignment() override;

    void SetExplicitMinSize(BSize size) override;
    void SetExplicitMaxSize(BSize size) override;
    void SetExplicitPreferredSize(BSize size) override;
    void SetExplicitAlignment(BAlignment alignment) override;

    BSize ExplicitMinSize() const { return fMinSize; }
    BSize ExplicitMaxSize() const { return fMaxSize; }
    BSize ExplicitPreferredSize() const { return fPreferredSize; }
    BAlignment ExplicitAlignment() const { return fAlignment; }

    bool IsVisible() override { return fVisible; }
    void SetVisible(bool visible) override;

    BRect Frame() override { return fFrame; }
    void SetFrame(BRect frame) override;

    // What the item asks for when nothing explicit is set.
    virtual BSize BaseMinSize();
    virtual BSize BaseMaxSize();
    virtual BSize BasePreferredSize();
    virtual BAlignment BaseAlignment();

private:
    BSize fMinSize;
    BSize fMaxSize;
    BSize fPreferredSize;
    BAlignment fAlignment;
    BRect fFrame;
    bool fVisible = true;
};

#endif // _ABSTRACT_LAYOUT_ITEM_H
