// BMenuField: a label and a button that shows a menu's marked item (or the menu's name) and
// opens the menu under itself when clicked, or with Space, Return or the down arrow while it
// has the focus. Choosing an item marks it (in radio mode) and sends its message.
//
// The field owns its menu. The menu opens in a pop-up window of its own, above every other
// window; the field's window goes on running meanwhile.
#ifndef _MENU_FIELD_H
#define _MENU_FIELD_H

#include <View.h>

#include <string>

class BMenu;
class BMenuItem;

class VELMOOR_EXPORT BMenuField : public BView
{
public:
    BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
               uint32 resizingMode = B_FOLLOW_LEFT_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    BMenuField(const char* name, const char* label, BMenu* menu,
               uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    BMenuField(const char* label, BMenu* menu, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BMenuField() override;

    BMenu* Menu() const { return fMenu; }

    void SetLabel(const char* label);
    const char* Label() const;
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return fEnabled; }
    // Where the button begins; the label stands left of it.
    void SetDivider(float position);
    float Divider() const;

    // Opens and closes the menu; true while it is open.
    void OpenMenu();
    void CloseMenu();
    bool IsMenuOpen() const;

    void AttachedToWindow() override;
    void DetachedFromWindow() override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void MakeFocus(bool focus = true) override;
    void WindowActivated(bool active) override;
    void MessageReceived(BMessage* message) override;

    void GetPreferredSize(float* width, float* height) override;
    BSize MinSize() override;
    BSize MaxSize() override;

private:
    friend class BMenu;

    void _Init(const char* label, BMenu* menu);
    BRect _ButtonFrame() const;
    // What the button shows: the marked item's label, or the menu's name.
    const char* _ButtonText() const;

    BMenu* fMenu;
    std::string fLabel;
    bool fHasLabel = false;
    bool fEnabled = true;
    bool fNavigable = false; // before it was disabled
    float fDivider = -1;     // -1: from the label's width
};

#endif // _MENU_FIELD_H
