// The pop-up window a menu opens in: no decorations, above every window, holding the pointer
// and the keyboard while it is shown so that a click outside closes it.
#ifndef VELMOOR_INTERFACE_CONTROLS_MENU_WINDOW_H
#define VELMOOR_INTERFACE_CONTROLS_MENU_WINDOW_H

#include <Window.h>

class BMenu;

namespace velmoor {

// Message codes between a menu and the field that opened it. Both are sent once the menu is
// out of its window, so that the field's thread never touches a view another thread draws.
constexpr uint32 kMsgMenuChosen = '_MCH'; // "index": the chosen item
constexpr uint32 kMsgMenuClosed = '_MCL'; // "opening": the menu's opening the window showed

class MenuWindow : public BWindow
{
public:
    // frame in screen coordinates; the menu becomes the window's only view while it is open.
    MenuWindow(BRect frame, BMenu* menu, uint32 opening);
    ~MenuWindow() override;

    // Takes the menu out (it belongs to its field), tells the field (the chosen item's index
    // first, unless chosen is negative) and quits; in the window's thread or with its lock.
    void CloseMenu(int32 chosen = -1);

    // A press outside the menu closes it: the pop-up holds the pointer, so it gets every
    // press, wherever it is.
    void DispatchMessage(BMessage* message, BHandler* handler) override;

private:
    BMenu* fMenu;
    uint32 fOpening;
};

} // namespace velmoor

#endif // VELMOOR_INTERFACE_CONTROLS_MENU_WINDOW_H
