/*
 * Builds a window with a sample of controls in enabled and disabled states, with fixed starting
 * values. The controls are made first, then measured so their labels line up, and finally nested
 * in layouts that hand them to the window. The window is returned without being shown, so that is
 * left to the caller. A BApplication must exist before the call, since windows and the global font
 * depend on it.
 */
#include "Gallery.h"

#include <Box.h>
#include <Button.h>
#include <ColorControl.h>
#include <ControlLook.h>
#include <Font.h>
#include <LayoutBuilder.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <PopUpMenu.h>
#include <TextControl.h>
#include <TextView.h>

#include <algorithm>
#include <cmath>

namespace velmoor::test {

namespace {

BPopUpMenu* PickerMenu()
{
    BPopUpMenu* menu = new BPopUpMenu("pickerMenu", true, true, B_ITEMS_IN_COLUMN);
    menu->AddItem(new BMenuItem("Default", new BMessage('spcp')));
    menu->AddSeparatorItem();
    for (const char* name : {"Apiary", "Waxbox", "Sketchtin", "Tintbar"})
        menu->AddItem(new BMenuItem(name, new BMessage('spcp')));
    // Indexes count the separator: Default is 0, the separator 1, Apiary 2, so 5 is Tintbar.
    // Adding an item above it shifts the mark.
    menu->ItemAt(5)->SetMarked(true);
    return menu;
}

} // namespace

BWindow* CreateGalleryWindow()
{
    // The frame is only a starting size; B_AUTO_UPDATE_SIZE_LIMITS makes the window follow the
    // size limits of its layout.
    BWindow* window = new BWindow(BRect(100, 100, 200, 200), "Controls", B_TITLED_WINDOW,
                                  B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_QUIT_ON_WINDOW_CLOSE |
                                      B_AUTO_UPDATE_SIZE_LIMITS | B_CLOSE_ON_ESCAPE);

    BTextControl* name = new BTextControl("name", "Name:", "Shapes and colors", nullptr);
    BTextControl* hex = new BTextControl("hex", "Hex:", "FF8000", nullptr);
    // Six bytes hold exactly one RRGGBB value such as the initial text.
    hex->TextView()->SetMaxBytes(6);
    BTextControl* off = new BTextControl("off", "Disabled:", "Not editable", nullptr);
    off->SetEnabled(false);
    BMenuField* picker = new BMenuField("pickerField", "Color picker:", PickerMenu());
    // One column of labels: every field starts where the widest label ends.
    float divider = 0;
    // Rounds each width up so no label is cut: widths of 40.2 and 71.3 give a divider of 72 before
    // the spacing is added.
    for (const char* label : {name->Label(), hex->Label(), off->Label(), picker->Label()})
        divider = std::max(divider, std::ceil(be_plain_font->StringWidth(label)));
    divider += be_control_look->DefaultLabelSpacing();
    for (BTextControl* field : {name, hex, off})
        field->SetDivider(divider);
    picker->SetDivider(divider);

    BBox* settings = new BBox("settings");
    settings->SetLabel("Settings");
    BView* fields = new BView("fields", 0);
    // Each control fills a single cell, label included, so the shared divider aligns the fields,
    // not the grid columns.
    BLayoutBuilder::Grid<>(fields, B_USE_DEFAULT_SPACING, B_USE_SMALL_SPACING)
        .SetInsets(B_USE_DEFAULT_SPACING, B_USE_SMALL_SPACING, B_USE_DEFAULT_SPACING,
                   B_USE_DEFAULT_SPACING)
        .Add(name, 0, 0)
        .Add(hex, 0, 1)
        .Add(picker, 0, 2)
        .Add(off, 0, 3);
    settings->AddChild(fields);

    BColorControl* color =
        new BColorControl(B_ORIGIN, B_CELLS_32x8, 8, "ColorPicker", new BMessage('clch'));
    // The same color as FF8000 in the hex field; nothing here links the two, so change them
    // together.
    color->SetValue(rgb_color{255, 128, 0, 255});

    BBox* separator = new BBox(BRect(0, 0, 0, 0), "", B_FOLLOW_ALL, B_FRAME_EVENTS, B_FANCY_BORDER);
    // Caps the height so the box stays a thin line while its width can stretch.
    separator->SetExplicitMaxSize(BSize(B_SIZE_UNLIMITED, 1));

    BButton* help = new BButton("help", "Help", new BMessage('help'));
    BButton* disabled = new BButton("disabled", "Disabled", new BMessage('disa'));
    disabled->SetEnabled(false);
    BButton* cancel = new BButton("cancel button", "Cancel", new BMessage('cncl'));
    BButton* ok = new BButton("ok button", "OK", new BMessage('done'));

    BLayoutBuilder::Group<>(window, B_VERTICAL, B_USE_DEFAULT_SPACING)
        .SetInsets(B_USE_DEFAULT_SPACING)
        .Add(settings)
        .Add(color)
        .Add(separator)
        .AddGroup(B_HORIZONTAL, B_USE_DEFAULT_SPACING)
        .Add(help)
        .Add(disabled)
        .AddGlue()
        .Add(cancel)
        .Add(ok)
        .End();
    window->SetDefaultButton(ok);
    return window;
}

} // namespace velmoor::test
