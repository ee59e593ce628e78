// BMenu: a list of items that the user chooses from.
//
// A menu owns its items. In radio mode at most one item is marked; with the label taken from
// the marked item the menu field that shows the menu shows that item's label. While it is
// open a menu is a view in a pop-up window of its own, and the user moves through it with the
// pointer or with the up and down arrows, chooses with a click, Return or Space, and closes it
// with Escape or a click outside.
#ifndef _MENU_H
#define _MENU_H

#include <Messenger.h>
#include <View.h>

#include <vector>

class BMenuItem;
class BMenuField;

enum menu_layout
{
    B_ITEMS_IN_ROW = 0,
    B_ITEMS_IN_COLUMN = 1,
    B_ITEMS_IN_MATRIX = 2,
};

namespace velmoor {
class MenuWindow;
}

class VELMOOR_EXPORT BMenu : public BView
{
public:
    explicit BMenu(const char* name, menu_layout layout = B_ITEMS_IN_COLUMN);
    ~BMenu() override;

    bool AddItem(BMenuItem* item);
    bool AddItem(BMenuItem* item, int32 index);
    bool AddSeparatorItem();
    // Takes the item out; the caller owns it then.
    bool RemoveItem(BMenuItem* item);
    BMenuItem* RemoveItem(int32 index);

    BMenuItem* ItemAt(int32 index) const;
    int32 CountItems() const { return static_cast<int32>(fItems.size()); }
    int32 IndexOf(const BMenuItem* item) const;
    BMenuItem* FindItem(const char* label) const;
    BMenuItem* FindItem(uint32 command) const;
    BMenuItem* FindMarked() const;
    int32 FindMarkedIndex() const;

    virtual void SetRadioMode(bool on);
    bool IsRadioMode() const { return fRadioMode; }
    virtual void SetLabelFromMarked(bool on);
    bool IsLabelFromMarked() const { return fLabelFromMarked; }
    virtual status_t SetTargetForItems(BHandler* target);
    virtual status_t SetTargetForItems(BMessenger messenger);
    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const { return fEnabled; }
    menu_layout Layout() const { return fLayout; }

    void AttachedToWindow() override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void GetPreferredSize(float* width, float* height) override;

protected:
    // An item was marked or a label changed: the field showing the menu redraws.
    void _ItemChanged(BMenuItem* item);

private:
    friend class BMenuItem;
    friend class BMenuField;
    friend class velmoor::MenuWindow;

    void _LayoutItems(float minWidth);
    int32 _ItemAt(BPoint where) const;
    void _Highlight(int32 index);
    void _Choose(int32 index);
    void _Close();
    // The messenger that gets the item's index when one is chosen, and the items' target
    // when they have none.
    void _SetOwner(BMenuField* field, BMessenger chooser, BMessenger defaultTarget);

    std::vector<BMenuItem*> fItems;
    menu_layout fLayout;
    bool fRadioMode = false;
    bool fLabelFromMarked = false;
    bool fEnabled = true;
    int32 fHighlighted = -1;
    // Set when the pointer went over an item since the menu opened, or a button was pressed
    // in it: only then does a release choose.
    bool fReleaseChooses = false;
    BMenuField* fField = nullptr;
    BMessenger fChooser;
    BMessenger fDefaultTarget;
    // Set and cleared in the field's thread only: cleared when the window's closing notice
    // for the latest opening (fOpenings) arrives, or when the field closes the window itself.
    velmoor::MenuWindow* fWindow = nullptr;
    uint32 fOpenings = 0;
};

#endif // _MENU_H
