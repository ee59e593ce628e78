#include "Sketchtin.h"

#include "ColorPickerProtocol.h"
#include "ColoredPencil.h"
#include "SelectedColoredPencil.h"

#include <AppDefs.h>
#include <Message.h>
#include <Window.h>

namespace {

// The rows of the case touch.
constexpr float kRowSpacing = 0.0f;

} // namespace

Sketchtin::Sketchtin(rgb_color color)
    : BView("sketchtin", B_WILL_DRAW, nullptr), fColor(color), fSelectedPencil(nullptr), fPencils()
{
    // The view keeps the platform's view color; the pencils set their own.
    fSelectedPencil = new SelectedColoredPencil(color);
    for (ColoredPencil*& pencil : fPencils)
        pencil = new ColoredPencil();
    LayOutStaggeredBox(this, fSelectedPencil, fPencils, kRowSpacing);
}

Sketchtin::~Sketchtin() = default;

void Sketchtin::AttachedToWindow()
{
    fSelectedPencil->SetTarget(this);
    for (ColoredPencil* pencil : fPencils)
        pencil->SetTarget(this);
    SetColor(fColor);
    for (int32 i = 0; i < kMaxColoredPencilCount; i++)
        fPencils[i]->SetColor(kStaggeredBoxColors[i]);
    for (ColoredPencil* pencil : fPencils)
        pencil->Invalidate();
}

void Sketchtin::SetColor(rgb_color color)
{
    fColor = color;
    if (fSelectedPencil != nullptr) {
        fSelectedPencil->SetColor(color);
        fSelectedPencil->Invalidate(fSelectedPencil->Bounds());
    }
}

rgb_color Sketchtin::Color() const
{
    return fColor;
}

void Sketchtin::MessageReceived(BMessage* message)
{
    // Drops on a pencil come here through the pencil, which passes them up.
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
