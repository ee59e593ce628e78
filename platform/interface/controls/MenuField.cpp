/*
 * Shows a label beside a button with the current choice, and opens the attached menu in a window
 * of its own on a click or a key. The field owns the menu and lends it to a new window for each
 * opening. That window runs in another thread, so results come back as messages: the chosen index,
 * if there is one, then a closed notice. The menu's fWindow says whether it is open, and fOpenings
 * numbers the openings so that notices can be matched to them.
 */
#include <MenuField.h>

#include <ControlLook.h>
#include <LayoutUtils.h>
#include <Menu.h>
#include <MenuItem.h>
#include <Message.h>
#include <Screen.h>
#include <Window.h>

#include "interface/controls/MenuWindow.h"

#include <algorithm>
#include <cmath>

namespace {

// Room in the button left of its text, and for the arrow at its right.
constexpr float kTextInset = 8;
constexpr float kArrowRoom = 22;

} // namespace

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
                       uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags | B_WILL_DRAW | B_FRAME_EVENTS)
{
    _Init(label, menu);
}

BMenuField::BMenuField(const char* name, const char* label, BMenu* menu, uint32 flags)
    : BView(name, flags | B_WILL_DRAW | B_FRAME_EVENTS)
{
    _Init(label, menu);
}

BMenuField::BMenuField(const char* label, BMenu* menu, uint32 flags)
    : BView(nullptr, flags | B_WILL_DRAW | B_FRAME_EVENTS)
{
    _Init(label, menu);
}

void BMenuField::_Init(const char* label, BMenu* menu)
{
    fMenu = menu;
    SetLabel(label);
    // The field has no window yet, so the messengers stay empty until AttachedToWindow() supplies
    // real ones.
    if (fMenu != nullptr)
        fMenu->_SetOwner(this, BMessenger(), BMessenger());
}

BMenuField::~BMenuField()
{
    // The menu may still be a child of its popup window; closing detaches it before it is deleted.
    CloseMenu();
    delete fMenu;
}

void BMenuField::SetLabel(const char* label)
{
    // A null label and an empty one are stored alike in fLabel, so this flag is what lets Label()
    // return null again.
    fHasLabel = label != nullptr;
    fLabel = fHasLabel ? label : "";
    InvalidateLayout();
    if (Window() != nullptr)
        Invalidate();
}

const char* BMenuField::Label() const
{
    return fHasLabel ? fLabel.c_str() : nullptr;
}

void BMenuField::SetEnabled(bool enabled)
{
    // The early return also protects fNavigable: disabling twice would otherwise record the flag
    // after it had been removed, and enabling would not restore it.
    if (enabled == fEnabled)
        return;
    fEnabled = enabled;
    if (!enabled) {
        CloseMenu();
        fNavigable = (Flags() & B_NAVIGABLE) != 0;
        SetFlags(Flags() & ~B_NAVIGABLE);
        if (IsFocus())
            MakeFocus(false);
    } else if (fNavigable) {
        SetFlags(Flags() | B_NAVIGABLE);
    }
    if (Window() != nullptr)
        Invalidate();
}

float BMenuField::Divider() const
{
    // A negative divider means none is set, and the position then follows the label's width.
    // SetDivider() clamps to zero, so a position once set stays explicit.
    if (fDivider >= 0)
        return fDivider;
    if (!fHasLabel || fLabel.empty())
        return 0;
    return std::ceil(StringWidth(fLabel.c_str())) + be_control_look->DefaultLabelSpacing();
}

void BMenuField::SetDivider(float position)
{
    fDivider = std::max(position, 0.0f);
    InvalidateLayout();
    if (Window() != nullptr)
        Invalidate();
}

BRect BMenuField::_ButtonFrame() const
{
    BRect bounds = Bounds();
    bounds.left += Divider();
    return bounds;
}

const char* BMenuField::_ButtonText() const
{
    if (fMenu == nullptr)
        return "";
    // With nothing marked, the text falls back to the menu's name.
    if (fMenu->IsLabelFromMarked()) {
        if (BMenuItem* marked = fMenu->FindMarked())
            return marked->Label();
    }
    return fMenu->Name() != nullptr ? fMenu->Name() : "";
}

void BMenuField::AttachedToWindow()
{
    if (Parent() != nullptr && Parent()->ViewColor() != B_TRANSPARENT_COLOR) {
        SetViewColor(Parent()->ViewColor());
        SetLowColor(Parent()->ViewColor());
    }
    // The field now belongs to a looper, so a messenger can reach it. The chooser is the field
    // itself and the default target is its window.
    if (fMenu != nullptr)
        fMenu->_SetOwner(this, BMessenger(this), BMessenger(Window()));
    BView::AttachedToWindow();
}

void BMenuField::DetachedFromWindow()
{
    CloseMenu();
    BView::DetachedFromWindow();
}

void BMenuField::Draw(BRect updateRect)
{
    rgb_color base = ViewColor();
    uint32 flags = 0;
    if (!fEnabled || (fMenu != nullptr && !fMenu->IsEnabled()))
        flags |= BControlLook::B_DISABLED;
    if (IsFocus() && Window() != nullptr && Window()->IsActive())
        flags |= BControlLook::B_FOCUSED;
    if (IsMenuOpen())
        flags |= BControlLook::B_ACTIVATED;

    BRect button = _ButtonFrame();
    if (fHasLabel) {
        BRect labelRect = Bounds();
        labelRect.right = button.left - be_control_look->DefaultLabelSpacing();
        be_control_look->DrawLabel(this, fLabel.c_str(), labelRect, updateRect, base,
                                   flags & BControlLook::B_DISABLED);
    }
    rgb_color buttonBase = ui_color(B_CONTROL_BACKGROUND_COLOR);
    be_control_look->DrawMenuFieldFrame(this, button, updateRect, buttonBase, base, flags);
    be_control_look->DrawMenuFieldBackground(this, button, updateRect, buttonBase, true, flags);
    button.left += kTextInset - 1;
    be_control_look->DrawLabel(this, _ButtonText(), button, updateRect, buttonBase,
                               flags & BControlLook::B_DISABLED);
}

bool BMenuField::IsMenuOpen() const
{
    return fMenu != nullptr && fMenu->fWindow != nullptr;
}

void BMenuField::OpenMenu()
{
    if (fMenu == nullptr || IsMenuOpen() || !fEnabled || !fMenu->IsEnabled() ||
        Window() == nullptr || fMenu->CountItems() == 0)
        return;
    fMenu->_SetOwner(this, BMessenger(this), BMessenger(Window()));

    BRect button = ConvertToScreen(_ButtonFrame());
    // Layout comes first because it sets the bounds used for the frame. Width() + 1 is the
    // button's width in pixels: a button from 0 to 99 passes 100, and the menu is at least as
    // wide.
    fMenu->_LayoutItems(button.Width() + 1);
    BRect frame = fMenu->Bounds().OffsetToCopy(button.left, button.bottom + 1);
    BRect screen = BScreen(Window()).Frame();
    // Above the field when there is no room below it, and inside the screen sideways.
    if (frame.bottom > screen.bottom && button.top - 1 - frame.Height() >= screen.top)
        frame.OffsetTo(frame.left, button.top - 1 - frame.Height());
    // On a screen ending at 1023, a menu from 900 to 1099 moves by -76 to 824 to 1023. The left
    // edge is checked last, so it stays visible when the menu is wider than the screen.
    if (frame.right > screen.right)
        frame.OffsetBy(screen.right - frame.right, 0);
    if (frame.left < screen.left)
        frame.OffsetBy(screen.left - frame.left, 0);

    // The keyboard starts from the marked item, or from none when the index is -1.
    fMenu->fHighlighted = fMenu->FindMarkedIndex();
    fMenu->fReleaseChooses = false;
    // Counted before the window is made, because the window keeps this number and returns it in
    // its closed notice.
    fMenu->fOpenings++;
    auto* window = new velmoor::MenuWindow(frame, fMenu, fMenu->fOpenings);
    // Set before Show(), since the menu's input hooks read fWindow from the window's thread.
    fMenu->fWindow = window;
    window->Show();
    Invalidate();
}

void BMenuField::CloseMenu()
{
    if (!IsMenuOpen())
        return;
    velmoor::MenuWindow* window = fMenu->fWindow;
    // The menu window runs in its own thread: take its lock to close it from here.
    BMessenger messenger(window);
    // Locking fails if the window has already gone, and then there is nothing to close. No unlock
    // follows a success: CloseMenu() ends in Quit(), which destroys the window together with its
    // lock.
    if (messenger.LockTarget()) {
        window->CloseMenu();
    }
    // Cleared at once, without waiting for the closed notice, so that the menu can be opened again
    // straight away.
    fMenu->fWindow = nullptr;
    if (Window() != nullptr)
        Invalidate();
}

void BMenuField::MouseDown(BPoint where)
{
    if (!fEnabled) {
        BView::MouseDown(where);
        return;
    }
    if (IsMenuOpen()) {
        CloseMenu();
        return;
    }
    if (_ButtonFrame().Contains(where) || Bounds().Contains(where))
        OpenMenu();
}

void BMenuField::KeyDown(const char* bytes, int32 numBytes)
{
    if (fEnabled && numBytes == 1 &&
        (bytes[0] == B_SPACE || bytes[0] == B_RETURN || bytes[0] == B_DOWN_ARROW ||
         bytes[0] == B_UP_ARROW)) {
        OpenMenu();
        return;
    }
    BView::KeyDown(bytes, numBytes);
}

void BMenuField::MakeFocus(bool focus)
{
    if (focus == IsFocus())
        return;
    BView::MakeFocus(focus);
    // Draw() shows the focus, so gaining or losing it needs a redraw.
    if (Window() != nullptr)
        Invalidate();
}

void BMenuField::WindowActivated(bool active)
{
    BView::WindowActivated(active);
    if (IsFocus())
        Invalidate();
}

void BMenuField::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case velmoor::kMsgMenuChosen: {
        // The index was sent from another thread and the menu may have changed since. ItemAt()
        // returns null for a missing or outdated index beyond the list, and the enabled state is
        // checked again.
        BMenuItem* item =
            fMenu != nullptr ? fMenu->ItemAt(message->GetInt32("index", -1)) : nullptr;
        if (item != nullptr && item->IsEnabled()) {
            // The mark moves before the item is invoked, so the new choice is already in place
            // when the message is sent.
            if (fMenu->IsRadioMode())
                item->SetMarked(true);
            item->Invoke();
        }
        Invalidate();
        break;
    }
    // If opening 1 reports after opening 2 has begun, 1 differs from fOpenings and fWindow is
    // kept.
    case velmoor::kMsgMenuClosed:
        // The menu window let go of the menu itself. A notice may come late, after the field
        // closed that window and opened the menu again: then the menu stays open.
        if (fMenu != nullptr &&
            static_cast<uint32>(message->GetInt32("opening", 0)) == fMenu->fOpenings)
            fMenu->fWindow = nullptr;
        Invalidate();
        break;
    default:
        BView::MessageReceived(message);
        break;
    }
}

void BMenuField::GetPreferredSize(float* width, float* height)
{
    font_height fontHeight;
    GetFontHeight(&fontHeight);
    float textHeight = std::ceil(fontHeight.ascent) + std::ceil(fontHeight.descent);
    // Measures every item as well as the text now shown, so the preferred width does not jump when
    // another item is chosen.
    float widest = std::ceil(StringWidth(_ButtonText()));
    if (fMenu != nullptr) {
        for (int32 i = 0; i < fMenu->CountItems(); i++)
            widest = std::max(widest, std::ceil(StringWidth(fMenu->ItemAt(i)->Label())));
    }
    // The final -1 turns pixels into a view's width: with no label and a widest text of 60, 8 + 60
    // + 22 + 4 - 1 gives 93.
    if (width != nullptr)
        *width = Divider() + kTextInset + widest + kArrowRoom + 4 - 1;
    if (height != nullptr)
        *height = textHeight + be_control_look->DefaultItemSpacing() - 1;
}

BSize BMenuField::MinSize()
{
    // Wide enough for the label and the widest item, so that a layout whose other items are
    // narrow (a row of fixed-size views) never cuts the choice short.
    float width, height;
    GetPreferredSize(&width, &height);
    return BLayoutUtils::ComposeMinSize(ExplicitMinSize(), ExplicitMaxSize(), BSize(width, height));
}

// The field may stretch sideways without limit but keeps its preferred height, unless explicit
// sizes say otherwise.
BSize BMenuField::MaxSize()
{
    float width, height;
    GetPreferredSize(&width, &height);
    return BLayoutUtils::ComposeMaxSize(ExplicitMinSize(), ExplicitMaxSize(),
                                        BSize(B_SIZE_UNLIMITED, height));
}
