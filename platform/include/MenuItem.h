// BMenuItem: one entry of a menu, with a label and a message it sends when chosen.
//
// An item is an invoker: choosing it sends a copy of its message, with "when", "source" (the
// item) and "index" (its place in the menu) added, to its target, or when it has none to the
// window of the view that shows the menu. A menu owns its items. BSeparatorItem is a line
// between groups of items that cannot be chosen.
#ifndef _MENU_ITEM_H
#define _MENU_ITEM_H

#include <Archivable.h>
#include <Invoker.h>
#include <Rect.h>

#include <string>

class BMenu;
class BView;

class VELMOOR_EXPORT BMenuItem : public BArchivable, public BInvoker
{
public:
    BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
    explicit BMenuItem(BMessage* archive);
    ~BMenuItem() override;

    static BArchivable* Instantiate(BMessage* archive);
    status_t Archive(BMessage* archive, bool deep = true) const override;

    virtual void SetLabel(const char* label);
    const char* Label() const { return fLabel.c_str(); }
    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const;
    // In a menu in radio mode, marking an item unmarks the others.
    virtual void SetMarked(bool marked);
    bool IsMarked() const { return fMarked; }
    char Shortcut(uint32* modifiers = nullptr) const;

    // The menu that holds the item, if any.
    BMenu* Menu() const { return fMenu; }
    // Where the item is drawn in its menu's view while the menu is open.
    BRect Frame() const { return fFrame; }

    status_t Invoke(BMessage* message = nullptr) override;

    // Room the label and mark need, and the drawing of the item into the menu's view.
    virtual void GetContentSize(float* width, float* height);
    virtual void Draw(BView* view, bool highlighted);

protected:
    bool IsSeparator() const { return fSeparator; }

private:
    friend class BMenu;
    friend class BSeparatorItem;

    std::string fLabel;
    BMenu* fMenu = nullptr;
    BRect fFrame;
    char fShortcut = 0;
    uint32 fModifiers = 0;
    bool fEnabled = true;
    bool fMarked = false;
    bool fSeparator = false;
};

class VELMOOR_EXPORT BSeparatorItem : public BMenuItem
{
public:
    BSeparatorItem();
    explicit BSeparatorItem(BMessage* archive);
    ~BSeparatorItem() override;

    static BArchivable* Instantiate(BMessage* archive);

    // A separator is never enabled or chosen.
    void SetEnabled(bool enabled) override;
    void GetContentSize(float* width, float* height) override;
    void Draw(BView* view, bool highlighted) override;
};

#endif // _MENU_ITEM_H
