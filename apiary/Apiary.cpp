#include "Apiary.h"

#include "ColorPickerProtocol.h"
#include "Hexagon.h"

#include <AppDefs.h>
#include <ControlLook.h>
#include <InterfaceDefs.h>
#include <LayoutBuilder.h>
#include <Message.h>
#include <SpaceLayoutItem.h>
#include <TextControl.h>
#include <TextView.h>
#include <TypeConstants.h>
#include <Window.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The palette, row after row from the top, left to right.
// clang-format off
constexpr uint32 kColors[kMaxHexagonCount] = {
    // the honeycomb, rows 0-12
    0x003366, 0x336699, 0x3366CC, 0x003399, 0x000066, 0x0000CC, 0x000033,
    0x006666, 0x006699, 0x0099CC, 0x0066CC, 0x0033CC, 0x0000FF, 0x3333FF, 0x333399,
    0x669999, 0x009999, 0x33CCCC, 0x00CCFF, 0x0099FF, 0x0066FF, 0x3366FF, 0x3333CC, 0x666699,
    0x339966, 0x00CC99, 0x00FFCC, 0x00FFFF, 0x33CCFF, 0x3399FF, 0x6699FF, 0x6666FF, 0x6600FF, 0x6600CC,
    0x339933, 0x00CC66, 0x00FF99, 0x66FFCC, 0x66FFFF, 0x66CCFF, 0x99CCFF, 0x9999FF, 0x9966FF, 0x9933FF, 0x9900FF,
    0x006600, 0x00CC00, 0x00FF00, 0x66FF99, 0x99FFCC, 0xCCFFFF, 0xCCCCFF, 0xCC99FF, 0xCC66FF, 0xCC33FF, 0xCC00FF, 0x9900CC,
    0x003300, 0x009933, 0x33CC33, 0x66FF66, 0x99FF99, 0xCCFFCC, 0xFFFFFF, 0xFFCCFF, 0xFF99FF, 0xFF66FF, 0xFF00FF, 0xCC00CC, 0x660066,
    0x336600, 0x009900, 0x66FF33, 0x99FF66, 0xCCFF99, 0xFFFFCC, 0xFFCCCC, 0xFF99CC, 0xFF66CC, 0xFF33CC, 0xCC0099, 0x993399,
    0x333300, 0x669900, 0x99FF33, 0xCBFF66, 0xFFFF99, 0xFFCB99, 0xFF9999, 0xFF6699, 0xFF3399, 0xCC3399, 0x990099,
    0x666633, 0x99CC00, 0xCCFF33, 0xFFFF66, 0xFFCC66, 0xFF9966, 0xFF6666, 0xFF0066, 0xCC6699, 0x993366,
    0x999966, 0xCCCC00, 0xFFFF00, 0xFFCC00, 0xFF9933, 0xFF6600, 0xFF5050, 0xCC0066, 0x660033,
    0x996633, 0xCC9900, 0xFF9900, 0xCC6600, 0xFF3300, 0xFF0000, 0xCC0000, 0x990033,
    0x663300, 0x996600, 0xCC3300, 0x993300, 0x990000, 0x800000, 0x993333,
    // the gray strip, rows 13-14
    0xFFFFFF, 0xDDDDDD, 0xB2B2B2, 0x808080, 0x5F5F5F, 0x333333, 0x1C1C1C, 0x080808,
    0xEAEAEA, 0xC0C0C0, 0x969696, 0x777777, 0x4D4D4D, 0x292929, 0x111111, 0x000000,
};
// clang-format on

struct Row
{
    int32 count;
    float left;  // fixed gap before the cells, in pixels
    float right; // and after them
};

// Thirteen honeycomb rows, then the two grey rows.
constexpr Row kRows[] = {
    {7, 57, 57}, {8, 47, 48}, {9, 38, 38}, {10, 28, 29}, {11, 19, 19},
    {12, 9, 10}, {13, 0, 0},  {12, 9, 10}, {11, 19, 19}, {10, 28, 29},
    {9, 38, 38}, {8, 47, 48}, {7, 57, 57}, {8, 47, 48},  {8, 57, 38},
};
constexpr int32 kHoneycombRows = 13;

// Neighbouring rows overlap by a third of a cell's height, so the hexagons interlock.
constexpr float kRowSpacing = -7.3333335f;

rgb_color PaletteColor(int32 index)
{
    uint32 packed = kColors[index];
    return make_color(uint8(packed >> 16), uint8(packed >> 8), uint8(packed), 255);
}

bool SameColor(rgb_color a, rgb_color b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

bool IsHexDigit(uint32 c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

} // namespace

Apiary::Apiary(rgb_color color)
    : BView("apiary", B_WILL_DRAW, nullptr), fColor(color), fTextControl(nullptr)
{
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    for (Hexagon*& hexagon : fHexagons)
        hexagon = new Hexagon();

    fTextControl = new BTextControl(nullptr, "#", nullptr, nullptr, B_WILL_DRAW | B_NAVIGABLE);
    fTextControl->SetExplicitMaxSize(
        BSize(8 * be_control_look->DefaultItemSpacing(), B_SIZE_UNSET));

    BGroupLayout* honeycomb = nullptr;
    BGroupLayout* greys = nullptr;
    BGroupLayout* fieldRow = nullptr;
    BLayoutBuilder::Group<>(this, B_VERTICAL, B_USE_DEFAULT_SPACING)
        .AddGroup(B_HORIZONTAL, 0)
        .AddGlue()
        .AddGroup(B_VERTICAL, 0)
        .AddGroup(B_VERTICAL, kRowSpacing)
        .GetLayout(&honeycomb)
        .End()
        .AddGroup(B_VERTICAL, kRowSpacing)
        .GetLayout(&greys)
        .End()
        .End()
        .AddGlue()
        .End()
        .AddGroup(B_HORIZONTAL, 0)
        .GetLayout(&fieldRow)
        .End();

    // The cells first, then the field: the view's children in that order.
    int32 index = 0;
    for (int32 row = 0; row < int32(sizeof(kRows) / sizeof(kRows[0])); row++) {
        BGroupLayout* rowLayout = new BGroupLayout(B_HORIZONTAL, 0);
        (row < kHoneycombRows ? honeycomb : greys)->AddItem(rowLayout);
        if (kRows[row].left > 0)
            rowLayout->AddItem(BSpaceLayoutItem::CreateHorizontalStrut(kRows[row].left));
        for (int32 i = 0; i < kRows[row].count; i++)
            rowLayout->AddView(fHexagons[index++]);
        if (kRows[row].right > 0)
            rowLayout->AddItem(BSpaceLayoutItem::CreateHorizontalStrut(kRows[row].right));
    }
    fieldRow->AddItem(BSpaceLayoutItem::CreateGlue());
    fieldRow->AddView(fTextControl);
    fieldRow->AddItem(BSpaceLayoutItem::CreateGlue());
}

Apiary::~Apiary() = default;

void Apiary::AttachedToWindow()
{
    // Deliberately not the base view's.
    for (Hexagon* hexagon : fHexagons)
        hexagon->SetTarget(this);
    for (int32 i = 0; i < kMaxHexagonCount; i++)
        fHexagons[i]->SetColor(PaletteColor(i));

    // Twelve pixels hold the label and the label spacing only in a font smaller than ours;
    // a label that does not fit is not drawn at all.
    float labelled = std::ceil(fTextControl->StringWidth(fTextControl->Label())) +
                     be_control_look->DefaultLabelSpacing();
    fTextControl->SetDivider(std::max(12.0f, labelled));
    fTextControl->SetTarget(this);
    // What is typed applies: Return (or leaving the field after a change), and the sixth digit.
    fTextControl->SetMessage(new BMessage(kMsgHexEntered));
    fTextControl->SetModificationMessage(new BMessage(kMsgHexEdited));
    BTextView* text = fTextControl->TextView();
    text->SetMaxBytes(6);
    for (uint32 c = 32; c <= 254; c++) {
        if (!IsHexDigit(c))
            text->DisallowChar(c);
    }
    SetColor(fColor);
}

void Apiary::MessageReceived(BMessage* message)
{
    if (message->what == kMsgHexEntered || message->what == kMsgHexEdited) {
        _TakeTypedColor(message->what == kMsgHexEdited);
        return;
    }
    if (message->what != B_VALUE_CHANGED && !message->WasDropped()) {
        BView::MessageReceived(message);
        return;
    }
    char* name = nullptr;
    type_code type = 0;
    if (message->GetInfo(B_RGB_COLOR_TYPE, 0, &name, &type) != B_OK) {
        BView::MessageReceived(message);
        return;
    }
    rgb_color color;
    if (!FindColor(message, name, &color))
        return;
    SetColor(color);
    if (message->GetBool(kInitialValueField, false))
        return;
    message->what = B_VALUE_CHANGED;
    if (Window() != nullptr)
        Window()->PostMessage(message);
}

void Apiary::SetColor(rgb_color color)
{
    color.alpha = 255;
    fColor = color;
    char text[8];
    snprintf(text, sizeof(text), "%.6X",
             (uint32(color.red) << 16) | (uint32(color.green) << 8) | uint32(color.blue));
    fTextControl->TextView()->SetText(text);

    std::vector<int32> deselected;
    bool selected = false;
    for (int32 i = 0; i < kMaxHexagonCount; i++) {
        Hexagon* hexagon = fHexagons[i];
        if (SameColor(hexagon->Color(), color)) {
            selected = selected || !hexagon->Selected();
            hexagon->SetSelected(true);
        } else if (hexagon->Selected()) {
            hexagon->SetSelected(false);
            deselected.push_back(i);
        }
    }
    if (selected || !deselected.empty())
        _StackSelectedOnTop(deselected);
}

// Six digits in the field make their color current and report it like a press; anything
// shorter is put back to the current color once the field is left (or on Return).
void Apiary::_TakeTypedColor(bool whenComplete)
{
    const char* text = fTextControl->Text();
    bool complete = strlen(text) == 6 && strspn(text, "0123456789abcdefABCDEF") == 6;
    if (!complete) {
        if (!whenComplete)
            SetColor(fColor);
        return;
    }
    uint32 packed = static_cast<uint32>(strtoul(text, nullptr, 16));
    rgb_color color = make_color(uint8(packed >> 16), uint8(packed >> 8), uint8(packed), 255);
    if (SameColor(color, fColor)) {
        // Already current (and reported when the sixth digit was typed); show it as the
        // others are shown.
        if (!whenComplete)
            SetColor(fColor);
        return;
    }
    SetColor(color);
    BMessage changed = MakeColorChange(color);
    if (Window() != nullptr)
        Window()->PostMessage(&changed);
}

// Where rows interlock, a later row's hexagons cover the edge of the row above. The selected
// cells draw last so that their rings show whole; the others keep their places, in index
// order, so a cell no longer selected goes back before the next one that stands in its place.
void Apiary::_StackSelectedOnTop(const std::vector<int32>& deselected)
{
    for (auto i = deselected.rbegin(); i != deselected.rend(); ++i) {
        BView* before = fTextControl;
        for (int32 next = *i + 1; next < kMaxHexagonCount; next++) {
            if (!fHexagons[next]->Selected()) {
                before = fHexagons[next];
                break;
            }
        }
        ReorderChild(fHexagons[*i], before);
    }
    for (Hexagon* hexagon : fHexagons) {
        if (hexagon->Selected())
            ReorderChild(hexagon, nullptr);
    }
}
