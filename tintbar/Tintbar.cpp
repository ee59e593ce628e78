/*
 * Keeps one color in step between fColor, the preview well and the sliders. A color that is posted
 * to the view or dropped on it goes through SetColor into both children, and the message is posted
 * on to the window. A change made in the sliders runs the other way, from the control into fColor
 * and the preview, and goes out as a new message. Reports are posted through Window(), so the view
 * has to be attached by then.
 */
#include "Tintbar.h"

#include "ColorPickerProtocol.h"
#include "ColorPreview.h"

#include <AppDefs.h>
#include <ColorControl.h>
#include <InterfaceDefs.h>
#include <LayoutBuilder.h>
#include <Message.h>
#include <OS.h>
#include <TypeConstants.h>
#include <Window.h>

Tintbar::Tintbar(rgb_color color)
    : BView("tintbar", B_WILL_DRAW, nullptr), fColor(color), fColorPreview(nullptr),
      fColorControl(nullptr)
{
    fColorPreview =
        new ColorPreview(BRect(0, 0, 50, 50), "ColorPreview", "",
                         new BMessage(kColorPreviewChanged), B_FOLLOW_LEFT_TOP, B_WILL_DRAW);
    fColorPreview->SetExplicitAlignment(BAlignment(B_ALIGN_HORIZONTAL_CENTER, B_ALIGN_BOTTOM));

    fColorControl = new BColorControl(B_ORIGIN, B_CELLS_32x8, 8.0f, "ColorPicker",
                                      new BMessage(kColorControlChanged), false);

    BLayoutBuilder::Group<>(this, B_HORIZONTAL, 0.0f)
        .AddGlue(1.0f)
        .Add(fColorPreview)
        .AddStrut(B_USE_SMALL_SPACING)
        .Add(fColorControl)
        .AddGlue(1.0f);
}

Tintbar::~Tintbar() = default;

void Tintbar::AttachedToWindow()
{
    BView::AttachedToWindow();
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    // A target needs a looper, which this view has only once it is attached, so the constructor
    // would be too early for these calls.
    fColorControl->SetTarget(this);
    fColorPreview->SetTarget(this);
    SetColor(fColor);
}

void Tintbar::SetColor(rgb_color color)
{
    fColor = color;
    fColorPreview->SetColor(color);
    // BColorControl packs its value as red, green, blue and an unused low byte: 255, 128, 0
    // becomes 0xFF800000. Alpha is not passed on.
    fColorControl->SetValue(static_cast<int32>(
        (uint32(color.red) << 24) | (uint32(color.green) << 16) | (uint32(color.blue) << 8)));
}

void Tintbar::MessageReceived(BMessage* message)
{
    if (message->WasDropped()) {
        _TakeDrop(message);
        return;
    }

    switch (message->what) {
    case B_VALUE_CHANGED:
    case kColorPreviewChanged: {
        // The message goes on to the client first, then the control's view of the color.
        rgb_color color;
        if (FindColor(message, kValueField, &color)) {
            SetColor(color);
            message->what = B_VALUE_CHANGED;
            Window()->PostMessage(message);
        }
        _ReportControlColor();
        break;
    }
    case kColorControlChanged:
        _ReportControlColor();
        break;
    default:
        BView::MessageReceived(message);
        break;
    }
}

void Tintbar::_TakeDrop(BMessage* message)
{
    char* name;
    type_code type;
    // Index 0 picks the first color in the message, under whatever field name the sender chose;
    // FindColor then reads it by that name.
    if (message->GetInfo(B_RGB_COLOR_TYPE, 0, &name, &type) != B_OK) {
        // Not a color: up the view hierarchy it goes, where the panel hands it to the client.
        BView::MessageReceived(message);
        return;
    }
    rgb_color color;
    if (!FindColor(message, name, &color))
        return;
    SetColor(color);
    // Reported as it came, with the drag's own fields and the dropped mark.
    message->what = B_VALUE_CHANGED;
    Window()->PostMessage(message);
}

void Tintbar::_ReportControlColor()
{
    fColor = fColorControl->ValueAsColor();
    fColor.alpha = 255;
    fColorPreview->SetColor(fColor);

    BMessage changed = MakeColorChange(fColor);
    Window()->PostMessage(&changed);
}
