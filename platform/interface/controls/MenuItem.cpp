/*
 * Holds one menu entry's text, state and message, draws it, and sends the message when the entry
 * is invoked. Changes to the label, enabled state or mark are stored first and then reported to
 * the owning menu, if there is one, through its _ItemChanged. Invoking works on a copy of the
 * message and falls back to the menu's default target when the item has no valid target. The
 * separator is the same item with a flag that keeps it disabled, and it replaces size and drawing
 * with those of a thin line.
 */
#include <MenuItem.h>

#include <ControlLook.h>
#include <Menu.h>
#include <Message.h>
#include <OS.h>
#include <View.h>

#include "interface/controls/InvokedMessage.h"

#include <cmath>

namespace {

// Room at the left of a label for the mark, and at its right.
constexpr float kMarkRoom = 24;
constexpr float kRightRoom = 16;

} // namespace

BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
    : BInvoker(message, nullptr, nullptr), fLabel(label != nullptr ? label : ""),
      fShortcut(shortcut), fModifiers(modifiers)
{
}

BMenuItem::BMenuItem(BMessage* archive) : BArchivable(archive)
{
    // A null archive leaves the item with its default state and no message.
    if (archive == nullptr)
        return;
    const char* label = nullptr;
    if (archive->FindString("_label", &label) == B_OK)
        fLabel = label;
    // Archive writes this field for disabled items only, so a missing field means enabled.
    fEnabled = !archive->GetBool("_disable", false);
    fMarked = archive->GetBool("_marked", false);
    BMessage* message = new BMessage;
    // SetMessage takes ownership of the new message; when none was archived it has to be deleted
    // here.
    if (archive->FindMessage("_msg", message) == B_OK)
        SetMessage(message);
    else
        delete message;
}

BMenuItem::~BMenuItem()
{
    // The item takes itself out of its menu so that the menu is not left with a pointer to a
    // deleted item.
    if (fMenu != nullptr)
        fMenu->RemoveItem(this);
}

BArchivable* BMenuItem::Instantiate(BMessage* archive)
{
    if (!validate_instantiation(archive, "BMenuItem"))
        return nullptr;
    return new (std::nothrow) BMenuItem(archive);
}

status_t BMenuItem::Archive(BMessage* archive, bool deep) const
{
    // Each step runs only while the ones before it succeeded, so the first failure is what the
    // caller gets back.
    status_t status = BArchivable::Archive(archive, deep);
    if (status == B_OK)
        status = archive->AddString("_label", fLabel.c_str());
    if (status == B_OK && !fEnabled)
        status = archive->AddBool("_disable", true);
    if (status == B_OK && fMarked)
        status = archive->AddBool("_marked", true);
    if (status == B_OK && Message() != nullptr)
        status = archive->AddMessage("_msg", Message());
    return status;
}

void BMenuItem::SetLabel(const char* label)
{
    fLabel = label != nullptr ? label : "";
    if (fMenu != nullptr)
        fMenu->_ItemChanged(this);
}

void BMenuItem::SetEnabled(bool enabled)
{
    fEnabled = enabled;
    if (fMenu != nullptr)
        fMenu->_ItemChanged(this);
}

bool BMenuItem::IsEnabled() const
{
    // An item in a disabled menu reports disabled while its own flag is kept, so it returns to its
    // former state when the menu is enabled again.
    return fEnabled && !fSeparator && (fMenu == nullptr || fMenu->IsEnabled());
}

void BMenuItem::SetMarked(bool marked)
{
    // In radio mode the other marks are cleared directly, not through SetMarked, so the menu hears
    // of one change, after the new mark is in place. Unmarking leaves the others alone, so a radio
    // menu can end up with no mark.
    if (marked && fMenu != nullptr && fMenu->IsRadioMode()) {
        for (int32 i = 0; i < fMenu->CountItems(); i++) {
            BMenuItem* other = fMenu->ItemAt(i);
            if (other != this)
                other->fMarked = false;
        }
    }
    fMarked = marked;
    if (fMenu != nullptr)
        fMenu->_ItemChanged(this);
}

char BMenuItem::Shortcut(uint32* modifiers) const
{
    if (modifiers != nullptr)
        *modifiers = fModifiers;
    return fShortcut;
}

status_t BMenuItem::Invoke(BMessage* message)
{
    BMessage copy;
    status_t status = velmoor::CopyInvokedMessage(message, Message(), this, &copy);
    if (status != B_OK)
        return status;
    // An index already in the message is removed first, because adding another would append a
    // second value behind the old one. An item without a menu sends -1.
    copy.RemoveName("index");
    copy.AddInt32("index", fMenu != nullptr ? fMenu->IndexOf(this) : -1);
    if (!Messenger().IsValid() && fMenu != nullptr && fMenu->fDefaultTarget.IsValid())
        return fMenu->fDefaultTarget.SendMessage(&copy);
    return BInvoker::Invoke(&copy);
}

void BMenuItem::GetContentSize(float* width, float* height)
{
    font_height fontHeight;
    be_plain_font->GetHeight(&fontHeight);
    // Ascent and descent are rounded up separately: 11.2 and 2.9 give 12 + 3 = 15, and a height of
    // 23. A label 50.3 wide gives 51 + 24 + 16 = 91.
    float textHeight = std::ceil(fontHeight.ascent) + std::ceil(fontHeight.descent);
    if (width != nullptr)
        *width = std::ceil(be_plain_font->StringWidth(fLabel.c_str())) + kMarkRoom + kRightRoom;
    if (height != nullptr)
        *height = textHeight + 8;
}

void BMenuItem::Draw(BView* view, bool highlighted)
{
    BRect frame = fFrame;
    uint32 flags = 0;
    if (!IsEnabled())
        flags |= BControlLook::B_DISABLED;
    if (highlighted)
        flags |= BControlLook::B_ACTIVATED;
    rgb_color base = view->ViewColor();
    be_control_look->DrawMenuItemBackground(view, frame, frame, base, flags);

    // A highlighted but disabled item keeps the activated flag for its background, yet its text
    // stays in the disabled tint.
    bool selected = highlighted && IsEnabled();
    rgb_color text =
        selected ? ui_color(B_MENU_SELECTED_ITEM_TEXT_COLOR) : ui_color(B_MENU_ITEM_TEXT_COLOR);
    if (!IsEnabled())
        text = tint_color(base, B_DISABLED_LABEL_TINT);

    if (fMarked) {
        // A check mark, two pixels thick, in whole pixels.
        float x = fFrame.left + 8;
        float y = std::floor((fFrame.top + fFrame.bottom) / 2);
        view->BeginLineArray(12);
        // Each line covers one column. With x = 8 and y = 9 the short stroke falls from rows 8-9
        // in column 8 to rows 10-11 in column 10, and the long one climbs from rows 10-11 in
        // column 11 to rows 5-6 in column 16.
        for (int32 i = 0; i < 3; i++) {
            view->AddLine(BPoint(x + i, y + i - 1), BPoint(x + i, y + i), text);
        }
        for (int32 i = 0; i < 6; i++) {
            view->AddLine(BPoint(x + 3 + i, y + 1 - i), BPoint(x + 3 + i, y + 2 - i), text);
        }
        view->EndLineArray();
    }

    BRect labelRect = fFrame;
    labelRect.left += kMarkRoom;
    labelRect.right -= kRightRoom / 2;
    be_control_look->DrawLabel(view, fLabel.c_str(), labelRect, labelRect,
                               selected ? ui_color(B_MENU_SELECTED_BACKGROUND_COLOR) : base, flags,
                               &text);
}

BSeparatorItem::BSeparatorItem() : BMenuItem("", nullptr)
{
    fSeparator = true;
    fEnabled = false;
}

BSeparatorItem::BSeparatorItem(BMessage* archive) : BMenuItem(archive)
{
    // Set after the base constructor has read the archive, so an archived enabled state cannot
    // make a separator selectable.
    fSeparator = true;
    fEnabled = false;
}

BSeparatorItem::~BSeparatorItem() = default;

BArchivable* BSeparatorItem::Instantiate(BMessage* archive)
{
    if (!validate_instantiation(archive, "BSeparatorItem"))
        return nullptr;
    return new (std::nothrow) BSeparatorItem(archive);
}

// Ignores the request, which keeps the constructor's disabled state.
void BSeparatorItem::SetEnabled(bool) {}

void BSeparatorItem::GetContentSize(float* width, float* height)
{
    if (width != nullptr)
        *width = 0;
    if (height != nullptr)
        *height = 9;
}

void BSeparatorItem::Draw(BView* view, bool)
{
    BRect frame = Frame();
    // A frame from 0 to 8, the height of 9 asked for above, puts the line at 4 with four pixels on
    // either side.
    float y = std::floor((frame.top + frame.bottom) / 2);
    view->BeginLineArray(1);
    view->AddLine(BPoint(frame.left + 6, y), BPoint(frame.right - 6, y),
                  tint_color(view->ViewColor(), 1.16f));
    view->EndLineArray();
}
