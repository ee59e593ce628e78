// BLayoutItem: one thing a layout places: a view, a nested layout, or empty space.
//
// An item answers for its minimum, maximum and preferred sizes and its alignment, and takes
// the frame its layout gives it. Sizes are in the platform's size units: a width of 19 covers
// 20 pixels, and -1 covers none. A layout owns its items and deletes them with itself. Items
// are used in the thread of the window that holds their layout.
#ifndef _LAYOUT_ITEM_H
#define _LAYOUT_ITEM_H

#include <Alignment.h>
#include <Archivable.h>
#include <Rect.h>
#include <Size.h>

class BLayout;
class BView;

class VELMOOR_EXPORT BLayoutItem : public BArchivable
{
public:
    BLayoutItem();
    ~BLayoutItem() override;

    BLayoutItem(const BLayoutItem&) = delete;
    BLayoutItem& operator=(const BLayoutItem&) = delete;

    // The layout that holds this item, if any.
    BLayout* Layout() const { return fLayout; }
    // Takes the item out of its layout; the caller then owns it.
    bool RemoveSelf();

    virtual BSize MinSize() = 0;
    virtual BSize MaxSize() = 0;
    virtual BSize PreferredSize() = 0;
    virtual BAlignment Alignment() = 0;

    virtual void SetExplicitMinSize(BSize size) = 0;
    virtual void SetExplicitMaxSize(BSize size) = 0;
    virtual void SetExplicitPreferredSize(BSize size) = 0;
    void SetExplicitSize(BSize size);
    virtual void SetExplicitAlignment(BAlignment alignment) = 0;

    virtual bool IsVisible() = 0;
    virtual void SetVisible(bool visible) = 0;

    virtual BRect Frame() = 0;
    virtual void SetFrame(BRect frame) = 0;

    // The view this item stands for; null for space and for nested layouts.
    virtual BView* View();

    // Forgets cached sizes and tells the layout that holds the item.
    virtual void InvalidateLayout(bool children = false);

    // Places the item in frame: at most its maximum size, aligned by its alignment.
    void AlignInFrame(BRect frame);

    // Room for the holding layout's own per-item data.
    void* LayoutData() const { return fLayoutData; }
    void SetLayoutData(void* data) { fLayoutData = data; }

protected:
    // Called once the item's cached sizes are no longer valid.
    virtual void LayoutInvalidated(bool children);
    virtual void AttachedToLayout();
    virtual void DetachedFromLayout(BLayout* layout);

private:
    friend class BLayout;

    void _SetLayout(BLayout* layout);

    BLayout* fLayout = nullptr;
    void* fLayoutData = nullptr;
};

#endif // _LAYOUT_ITEM_H
