/*
 * Keeps an ordered list of items, draws them as a popup and turns mouse and keyboard input into a
 * choice. While open, the menu is the child of a borderless window, and its input hooks run in
 * that window's thread. A choice or a dismissal goes through the window, which detaches the menu,
 * sends messages to the field and quits; the field then acts on the choice in its own thread. The
 * menu outlives each window it is shown in, and owns its items until they are removed.
 */
#include <Menu.h>

#include <ControlLook.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>

#include "interface/Backend.h"
#include "interface/controls/MenuWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Room above the first item and below the last, inside the frame.
constexpr float kVerticalPadding = 4;

rgb_color MenuBackground()
{
    return tint_color(ui_color(B_MENU_BACKGROUND_COLOR), B_LIGHTEN_2_TINT);
}

} // namespace

namespace velmoor {

// The menu fills the window from its top left corner and takes the focus, so that keys reach its
// KeyDown(). The opening number is kept only to be sent back in the closed notice, which lets the
// field tell this window from a later one.
MenuWindow::MenuWindow(BRect frame, BMenu* menu, uint32 opening)
    : BWindow(frame, "", B_NO_BORDER_WINDOW_LOOK, B_FLOATING_ALL_WINDOW_FEEL,
              B_NOT_MOVABLE | B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE |
                  B_NOT_CLOSABLE | B_AVOID_FOCUS | kPopupWindowFlag),
      fMenu(menu), fOpening(opening)
{
    menu->MoveTo(0, 0);
    menu->ResizeTo(frame.Width(), frame.Height());
    AddChild(menu);
    menu->MakeFocus(true);
}

MenuWindow::~MenuWindow()
{
    // Never delete the menu with the window: it belongs to its field.
    if (fMenu != nullptr && fMenu->Window() == this)
        fMenu->RemoveSelf();
}

void MenuWindow::CloseMenu(int32 chosen)
{
    // Hiding gives the pointer and the keyboard back before the field hears of it.
    Hide();
    // The messenger is copied out before fMenu is cleared. With fMenu null the notices cannot go
    // out twice, and the destructor has no menu left to detach.
    if (fMenu != nullptr) {
        fMenu->RemoveSelf();
        BMessenger field = fMenu->fChooser;
        fMenu = nullptr;
        // The choice is sent before the closed notice, so the field handles them in that order. A
        // negative index means the menu was dismissed, and then only the closed notice goes out.
        if (chosen >= 0) {
            BMessage message(kMsgMenuChosen);
            message.AddInt32("index", chosen);
            field.SendMessage(&message);
        }
        BMessage closed(kMsgMenuClosed);
        closed.AddInt32("opening", static_cast<int32>(fOpening));
        field.SendMessage(&closed);
    }
    // Quit() destroys the window, so it comes last and callers must not touch the window
    // afterwards.
    Quit();
}

void MenuWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
    // Both the point and Frame() are in screen coordinates. A press outside closes the menu and is
    // not passed on, so no view sees it.
    if (message->what == B_MOUSE_DOWN && fMenu != nullptr) {
        BPoint screen;
        if (message->FindPoint("screen_where", &screen) == B_OK && !Frame().Contains(screen)) {
            CloseMenu();
            return;
        }
    }
    BWindow::DispatchMessage(message, handler);
}

} // namespace velmoor

BMenu::BMenu(const char* name, menu_layout layout)
    : BView(BRect(0, 0, 10, 10), name, B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE), fLayout(layout)
{
    SetViewColor(MenuBackground());
}

BMenu::~BMenu()
{
    // The back pointer is cleared first, so that an item being deleted no longer refers to this
    // dying menu.
    for (BMenuItem* item : fItems) {
        item->fMenu = nullptr;
        delete item;
    }
}

bool BMenu::AddItem(BMenuItem* item)
{
    return AddItem(item, CountItems());
}

bool BMenu::AddItem(BMenuItem* item, int32 index)
{
    // An item can be in one menu at a time. An index equal to the count appends; a refused item
    // stays with the caller.
    if (item == nullptr || item->fMenu != nullptr || index < 0 || index > CountItems())
        return false;
    fItems.insert(fItems.begin() + index, item);
    item->fMenu = this;
    // A marked item added to a radio menu takes the mark from the others.
    if (item->fMarked && fRadioMode)
        item->SetMarked(true);
    _ItemChanged(item);
    return true;
}

bool BMenu::AddSeparatorItem()
{
    return AddItem(new BSeparatorItem);
}

bool BMenu::RemoveItem(BMenuItem* item)
{
    int32 index = IndexOf(item);
    return index >= 0 && RemoveItem(index) != nullptr;
}

// Hands the item back to the caller, who then owns it. An index out of range changes nothing and
// returns null.
BMenuItem* BMenu::RemoveItem(int32 index)
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    BMenuItem* item = fItems[index];
    fItems.erase(fItems.begin() + index);
    item->fMenu = nullptr;
    // With three items and the last highlighted (2), a removal leaves two, so index 2 no longer
    // exists and the highlight is dropped.
    if (fHighlighted >= CountItems())
        fHighlighted = -1;
    _ItemChanged(nullptr);
    return item;
}

BMenuItem* BMenu::ItemAt(int32 index) const
{
    return index >= 0 && index < CountItems() ? fItems[index] : nullptr;
}

int32 BMenu::IndexOf(const BMenuItem* item) const
{
    auto found = std::find(fItems.begin(), fItems.end(), item);
    return found == fItems.end() ? -1 : static_cast<int32>(found - fItems.begin());
}

BMenuItem* BMenu::FindItem(const char* label) const
{
    if (label == nullptr)
        return nullptr;
    for (BMenuItem* item : fItems) {
        if (strcmp(item->Label(), label) == 0)
            return item;
    }
    return nullptr;
}

BMenuItem* BMenu::FindItem(uint32 command) const
{
    for (BMenuItem* item : fItems) {
        if (item->Message() != nullptr && item->Message()->what == command)
            return item;
    }
    return nullptr;
}

BMenuItem* BMenu::FindMarked() const
{
    return ItemAt(FindMarkedIndex());
}

int32 BMenu::FindMarkedIndex() const
{
    for (int32 i = 0; i < CountItems(); i++) {
        if (fItems[i]->IsMarked())
            return i;
    }
    return -1;
}

void BMenu::SetRadioMode(bool on)
{
    fRadioMode = on;
    if (on) {
        // Keep only the first mark.
        BMenuItem* marked = FindMarked();
        if (marked != nullptr)
            marked->SetMarked(true);
    }
}

void BMenu::SetLabelFromMarked(bool on)
{
    fLabelFromMarked = on;
    _ItemChanged(nullptr);
}

status_t BMenu::SetTargetForItems(BHandler* target)
{
    // One failure does not stop the loop: the remaining items still get the target, and the last
    // error is returned.
    status_t result = B_OK;
    for (BMenuItem* item : fItems) {
        status_t status = item->SetTarget(target);
        if (status != B_OK)
            result = status;
    }
    return result;
}

status_t BMenu::SetTargetForItems(BMessenger messenger)
{
    for (BMenuItem* item : fItems)
        item->SetTarget(messenger);
    return B_OK;
}

void BMenu::SetEnabled(bool enabled)
{
    fEnabled = enabled;
    _ItemChanged(nullptr);
}

// IsLocked() asks whether the calling thread holds the lock. A caller without it changes the
// menu's data but causes no redraw here.
void BMenu::_ItemChanged(BMenuItem*)
{
    // An open menu is drawn in its own window's thread; it is changed only there.
    if (Window() != nullptr && Window()->IsLocked())
        Invalidate();
    // The field shows the marked item: it redraws in its own window's thread.
    if (fField != nullptr && fField->Window() != nullptr && fField->Window()->IsLocked())
        fField->Invalidate();
}

void BMenu::_SetOwner(BMenuField* field, BMessenger chooser, BMessenger defaultTarget)
{
    fField = field;
    fChooser = chooser;
    fDefaultTarget = defaultTarget;
}

// #pragma mark - the open menu

void BMenu::_LayoutItems(float minWidth)
{
    // Rows are stacked inside a one-pixel frame, and rectangles include their last pixel. Two
    // items 20 high cover 5 to 24 and 25 to 44; top ends at 45 and the view's height becomes 49,
    // which is 50 pixels.
    float width = minWidth;
    float top = 1 + kVerticalPadding;
    for (BMenuItem* item : fItems) {
        float itemWidth, itemHeight;
        item->GetContentSize(&itemWidth, &itemHeight);
        width = std::max(width, itemWidth + 2);
        item->fFrame = BRect(1, top, 1, top + itemHeight - 1);
        top += itemHeight;
    }
    // Right edges need a second pass, because the width is known only after the widest item has
    // been measured.
    for (BMenuItem* item : fItems)
        item->fFrame.right = width - 2;
    ResizeTo(width - 1, top + kVerticalPadding);
}

void BMenu::GetPreferredSize(float* width, float* height)
{
    float w = 0;
    // Must agree with _LayoutItems(): two items 20 high give 10 + 40 = 50 pixels, reported as 49
    // because a view's height is one less than its pixel count.
    float h = 2 + 2 * kVerticalPadding;
    for (BMenuItem* item : fItems) {
        float itemWidth, itemHeight;
        item->GetContentSize(&itemWidth, &itemHeight);
        w = std::max(w, itemWidth + 2);
        h += itemHeight;
    }
    if (width != nullptr)
        *width = w - 1;
    if (height != nullptr)
        *height = h - 1;
}

void BMenu::AttachedToWindow()
{
    BView::AttachedToWindow();
    SetViewColor(MenuBackground());
    SetLowColor(MenuBackground());
}

void BMenu::Draw(BRect updateRect)
{
    BRect bounds = Bounds();
    be_control_look->DrawMenuBackground(this, bounds, updateRect, ViewColor());
    for (int32 i = 0; i < CountItems(); i++) {
        if (fItems[i]->Frame().Intersects(updateRect))
            fItems[i]->Draw(this, i == fHighlighted);
    }
}

int32 BMenu::_ItemAt(BPoint where) const
{
    // Only the vertical position picks the row; across, the whole width of the menu counts, frame
    // columns included. The padding above and below the items gives -1.
    for (int32 i = 0; i < CountItems(); i++) {
        BRect frame = fItems[i]->Frame();
        if (where.y >= frame.top && where.y <= frame.bottom && where.x >= 0 &&
            where.x <= Bounds().right)
            return i;
    }
    return -1;
}

// Redraws only the row losing the highlight and the row gaining it. An index of -1 clears the
// highlight, since ItemAt() returns null for it.
void BMenu::_Highlight(int32 index)
{
    if (index == fHighlighted)
        return;
    if (BMenuItem* old = ItemAt(fHighlighted))
        Invalidate(old->Frame());
    fHighlighted = index;
    if (BMenuItem* item = ItemAt(index))
        Invalidate(item->Frame());
}

void BMenu::_Choose(int32 index)
{
    BMenuItem* item = ItemAt(index);
    if (item == nullptr || !item->IsEnabled())
        return;
    // An open menu leaves the sending to its window, which closes as well. Without a window the
    // choice goes straight to the field's messenger.
    if (fWindow != nullptr) {
        fWindow->CloseMenu(index);
        return;
    }
    BMessage chosen(velmoor::kMsgMenuChosen);
    chosen.AddInt32("index", index);
    fChooser.SendMessage(&chosen);
}

void BMenu::_Close()
{
    if (fWindow != nullptr)
        fWindow->CloseMenu();
}

void BMenu::MouseDown(BPoint where)
{
    if (!Bounds().Contains(where)) {
        // The window holds the pointer: a press anywhere else closes the menu.
        _Close();
        return;
    }
    // OpenMenu() clears this flag, so the release that ends the opening click chooses nothing. A
    // press inside the menu starts a click of its own, whose release may choose.
    fReleaseChooses = true;
    int32 index = _ItemAt(where);
    if (BMenuItem* item = ItemAt(index); item != nullptr && item->IsEnabled())
        _Highlight(index);
}

void BMenu::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
    int32 index = Bounds().Contains(where) ? _ItemAt(where) : -1;
    BMenuItem* item = ItemAt(index);
    if (item != nullptr && item->IsEnabled()) {
        // Moving to a different item also arms the release, which allows press, drag and release
        // in one gesture. Resting on the item highlighted at opening does not arm it.
        if (index != fHighlighted)
            fReleaseChooses = true;
        _Highlight(index);
    } else if (Bounds().Contains(where)) {
        // Over a disabled item or the padding the highlight goes away; outside the menu it stays
        // where it was, so the keyboard can go on from there.
        _Highlight(-1);
    }
    BView::MouseMoved(where, transit, dragMessage);
}

void BMenu::MouseUp(BPoint where)
{
    if (!fReleaseChooses)
        return;
    if (!Bounds().Contains(where))
        return;
    int32 index = _ItemAt(where);
    if (BMenuItem* item = ItemAt(index); item != nullptr && item->IsEnabled())
        _Choose(index);
}

void BMenu::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes != 1) {
        BView::KeyDown(bytes, numBytes);
        return;
    }
    // The next enabled item from from (none: -1) in direction, round the ends.
    auto step = [this](int32 from, int32 direction) -> int32 {
        int32 count = CountItems();
        int32 index = from;
        for (int32 n = 0; n < count; n++) {
            // With no starting item the search begins at the first or last row. Otherwise it
            // wraps: with three items, down from 2 gives (2 + 1 + 3) % 3 = 0 and up from 0 gives
            // (0 - 1 + 3) % 3 = 2. Adding count keeps the remainder from going negative.
            if (index < 0)
                index = direction > 0 ? 0 : count - 1;
            else
                index = (index + direction + count) % count;
            if (fItems[index]->IsEnabled())
                return index;
        }
        // No item is enabled, so the highlight stays as it was passed in.
        return from;
    };
    switch (bytes[0]) {
    case B_DOWN_ARROW:
        _Highlight(step(fHighlighted, 1));
        break;
    case B_UP_ARROW:
        _Highlight(step(fHighlighted, -1));
        break;
    case B_HOME:
        // Starting from -1 makes Home find the first enabled item and End, below, the last.
        _Highlight(step(-1, 1));
        break;
    case B_END:
        _Highlight(step(-1, -1));
        break;
    case B_RETURN:
    case B_SPACE:
        if (fHighlighted >= 0)
            _Choose(fHighlighted);
        break;
    case B_ESCAPE:
        _Close();
        break;
    default:
        BView::KeyDown(bytes, numBytes);
        break;
    }
}
