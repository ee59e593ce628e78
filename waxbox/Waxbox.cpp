#include "Waxbox.h"

#include "ColorPickerProtocol.h"
#include "Crayon.h"
#include "SelectedCrayon.h"

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <Window.h>

namespace {

// The rows of the box are one pixel apart.
constexpr float kRowSpacing = 1.0f;

} // namespace

Waxbox::Waxbox(rgb_color color)
    : BView("waxbox", B_WILL_DRAW, nullptr), fColor(color), fSelectedCrayon(nullptr), fCrayons()
{
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    fSelectedCrayon = new SelectedCrayon(color);
    for (Crayon*& crayon : fCrayons)
        crayon = new Crayon();
    LayOutStaggeredBox(this, fSelectedCrayon, fCrayons, kRowSpacing);
}

Waxbox::~Waxbox() = default;

void Waxbox::AttachedToWindow()
{
    fSelectedCrayon->SetTarget(this);
    for (Crayon* crayon : fCrayons)
        crayon->SetTarget(this);
    SetColor(fColor);
    for (int32 i = 0; i < kMaxCrayonCount; i++)
        fCrayons[i]->SetColor(kStaggeredBoxColors[i]);
    for (Crayon* crayon : fCrayons)
        crayon->Invalidate();
}

void Waxbox::SetColor(rgb_color color)
{
    fColor = color;
    if (fSelectedCrayon != nullptr) {
        fSelectedCrayon->SetColor(color);
        fSelectedCrayon->Invalidate(fSelectedCrayon->Bounds());
    }
}

rgb_color Waxbox::Color() const
{
    return fColor;
}

void Waxbox::MessageReceived(BMessage* message)
{
    // Drops on a crayon come here through the crayon, which passes them up.
    if (!message->WasDropped() && message->what != B_VALUE_CHANGED) {
        BView::MessageReceived(message);
        return;
    }
    rgb_color color;
    if (!FindFirstColor(message, &color))
        return;
    SetColor(color);
    // As it came: code, fields and the dropped mark.
    if (Window() != nullptr)
        Window()->PostMessage(message);
}
