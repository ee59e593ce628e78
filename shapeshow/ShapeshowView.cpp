/*
 * Lets the user color three shapes through color wells and choose which picker the wells open. The
 * constructor builds the menu, wells and shapes with matching start colors; messages and targets
 * wait for AttachedToWindow, since a handler can be targeted only once it belongs to a window.
 * After that both paths end in MessageReceived: a well's notification repaints its shape and
 * renews the well's message, and a menu choice is written to the picker type in the MIME database,
 * for the wells' next launch.
 */
#include "ShapeshowView.h"

#include "CircleView.h"
#include "ColorWell.h"
#include "Constants.h"
#include "SquareView.h"
#include "TriangleView.h"

#include <Entry.h>
#include <LayoutBuilder.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <MimeType.h>
#include <PopUpMenu.h>
#include <Roster.h>
#include <TypeConstants.h>

#include <cstring>
#include <strings.h>

namespace {

constexpr uint32 kShapeFlags = B_WILL_DRAW;
// B_NAVIGABLE lets keyboard navigation reach the wells and the menu field; the shapes go without
// it and are skipped.
constexpr uint32 kWellFlags = B_WILL_DRAW | B_NAVIGABLE;

} // namespace

ShapeshowView::ShapeshowView() : BView("ShapeshowView", B_WILL_DRAW, nullptr)
{
    // Radio mode unmarks the other entries when one is marked, and the second true shows the
    // marked label in the field.
    fPickerMenu = new BPopUpMenu("pickerMenu", true, true, B_ITEMS_IN_COLUMN);

    BRect shapeFrame(0, 0, 40, 40);
    fTriangleView = new TriangleView(shapeFrame, "triangle", B_FOLLOW_ALL_SIDES, kShapeFlags);
    fTriangleView->SetColor(make_color(255, 0, 0, 0));
    fSquareView = new SquareView(shapeFrame, "square", B_FOLLOW_ALL_SIDES, kShapeFlags);
    fSquareView->SetColor(make_color(0, 255, 0, 0));
    fCircleView = new CircleView(shapeFrame, "circle", B_FOLLOW_ALL_SIDES, kShapeFlags);
    fCircleView->SetColor(make_color(0, 0, 255, 0));

    fTriangleWell =
        new BColorWell("Triangle", "triangle color", make_color(255, 0, 0, 0), nullptr, kWellFlags);
    fSquareWell =
        new BColorWell("Square", "square color", make_color(0, 255, 0, 0), nullptr, kWellFlags);
    fCircleWell =
        new BColorWell("Circle", "circle color", make_color(0, 0, 255, 0), nullptr, kWellFlags);
    // A well may grow in width but keeps its preferred height.
    for (BColorWell* well : {fTriangleWell, fSquareWell, fCircleWell})
        well->SetExplicitMaxSize(BSize(B_SIZE_UNLIMITED, B_SIZE_UNSET));

    _BuildPickerMenu();
    BMenuField* pickerField =
        new BMenuField("pickerField", "Color picker: ", fPickerMenu, kWellFlags);

    BLayoutBuilder::Group<>(this, B_VERTICAL, 0)
        .Add(pickerField)
        .AddStrut(B_USE_DEFAULT_SPACING)
        .Add(fTriangleWell)
        .Add(fSquareWell)
        .Add(fCircleWell)
        .AddStrut(20)
        .AddGroup(B_HORIZONTAL, B_USE_DEFAULT_SPACING, 1.0f)
        .Add(fTriangleView)
        .Add(fSquareView)
        .Add(fCircleView)
        .End()
        .SetInsets(B_USE_DEFAULT_SPACING);
}

ShapeshowView::~ShapeshowView() = default;

void ShapeshowView::_BuildPickerMenu()
{
    // One template message serves the whole menu: each item gets a copy, so replacing the
    // signature later leaves earlier items alone.
    BMessage entry(kMsgSetPreferredColorPicker);
    entry.AddString("signature", kTintbarSig);
    BMenuItem* item = new BMenuItem("Default", new BMessage(entry));
    fPickerMenu->AddItem(item);
    item->SetMarked(true);

    BMimeType pickerType(kVelmoorColorPickerSig);
    BMessage apps;
    if (pickerType.GetSupportingApps(&apps) != B_OK)
        return;
    // "be:sub" counts the programs that name this type itself; they come first in "applications",
    // so stopping at the count leaves out those that support just the supertype.
    int32 count = 0;
    if (apps.FindInt32("be:sub", &count) != B_OK)
        count = 0;
    if (count > 0)
        fPickerMenu->AddSeparatorItem();
    for (int32 i = 0; i < count; i++) {
        const char* signature = nullptr;
        if (apps.FindString("applications", i, &signature) != B_OK)
            break;
        entry.ReplaceString("signature", signature);
        entry_ref ref;
        // A program the roster cannot find still gets an entry, labelled with its signature.
        const char* label = signature;
        if (be_roster->FindApp(signature, &ref) == B_OK && ref.name != nullptr)
            label = ref.name;
        item = new BMenuItem(label, new BMessage(entry));
        fPickerMenu->AddItem(item);
        char preferred[B_MIME_TYPE_LENGTH];
        // A match takes the mark away from "Default", so Tintbar, when listed and preferred, is
        // marked here instead.
        if (pickerType.GetPreferredApp(preferred, B_OPEN) == B_OK &&
            strcasecmp(preferred, signature) == 0)
            item->SetMarked(true);
    }
}

void ShapeshowView::AttachedToWindow()
{
    fTriangleWell->SetMessage(new BMessage(kMsgTriangle));
    fTriangleWell->SetTarget(this);
    fSquareWell->SetMessage(new BMessage(kMsgSquare));
    fSquareWell->SetTarget(this);
    fCircleWell->SetMessage(new BMessage(kMsgCircle));
    fCircleWell->SetTarget(this);
    fPickerMenu->SetTargetForItems(this);
}

void ShapeshowView::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case kMsgTriangle:
    case kMsgSquare:
    case kMsgCircle: {
        char* name = nullptr;
        type_code type = 0;
        int32 count = 0;
        // The color is found by type, not by field name: index 0 gives the first field of the
        // color type, here the well's "be:value".
        if (message->GetInfo(B_RGB_COLOR_TYPE, 0, &name, &type, &count) != B_OK) {
            BView::MessageReceived(message);
            return;
        }
        const void* data = nullptr;
        ssize_t size = 0;
        // Shorter data would make the memcpy below read past its end, so such a message is
        // dropped.
        if (message->FindData(name, B_RGB_COLOR_TYPE, 0, &data, &size) != B_OK ||
            size < static_cast<ssize_t>(sizeof(rgb_color)))
            return;
        rgb_color color;
        memcpy(&color, data, sizeof(color));
        // The triangle is the starting choice; the branches below replace both pointers for the
        // other two messages.
        BView* shape = fTriangleView;
        BColorWell* well = fTriangleWell;
        if (message->what == kMsgSquare) {
            fSquareView->SetColor(color);
            shape = fSquareView;
            well = fSquareWell;
        } else if (message->what == kMsgCircle) {
            fCircleView->SetColor(color);
            shape = fCircleView;
            well = fCircleWell;
        } else {
            fTriangleView->SetColor(color);
        }
        shape->Invalidate();
        // The well appends to its model message; a fresh one keeps its next color first.
        well->SetMessage(new BMessage(message->what));
        return;
    }
    case kMsgSetPreferredColorPicker: {
        const char* signature = nullptr;
        if (message->FindString("signature", &signature) != B_OK)
            return;
        BMimeType pickerType(kVelmoorColorPickerSig);
        BMessage apps;
        if (pickerType.GetSupportingApps(&apps) != B_OK)
            return;
        const char* app = nullptr;
        // The preference changes only if the chosen program is among the type's supporters at this
        // moment; otherwise, for the "Default" entry too, nothing is written.
        for (int32 i = 0; apps.FindString("applications", i, &app) == B_OK; i++) {
            if (strcasecmp(app, signature) == 0) {
                pickerType.SetPreferredApp(signature, B_OPEN);
                break;
            }
        }
        return;
    }
    default:
        BView::MessageReceived(message);
        return;
    }
}
