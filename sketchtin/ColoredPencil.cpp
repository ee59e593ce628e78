#include "ColoredPencil.h"

#include "PencilPicture.h"

#include <Bitmap.h>
#include <InterfaceDefs.h>

namespace {

constexpr int32 kPencilWidth = 20;
constexpr int32 kPencilHeight = 45;
constexpr auto kPencilBits = kSmallPencilPicture.Pixels();
static_assert(kPencilBits.size() == size_t(kPencilWidth * kPencilHeight));

} // namespace

ColoredPencil::ColoredPencil() : ColoredPencil(make_color(0, 0, 0, 0)) {}

ColoredPencil::ColoredPencil(rgb_color color)
    : StaggeredBoxItem(BRect(0, 0, kPencilWidth - 1, kPencilHeight - 1), "ColoredPencil", color)
{
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}

ColoredPencil::~ColoredPencil() = default;

void ColoredPencil::AttachedToWindow()
{
    // The pencil case sets the target; the base would make the window the target.
    CreateBitmap(kPencilBits.data(), static_cast<int32>(kPencilBits.size()));
}

void ColoredPencil::CreateBitmap(const uint8* bits, int32 length)
{
    MakeBitmap();
    Bitmap()->SetBits(bits, length, 0, B_CMAP8);
}

void ColoredPencil::Draw(BRect)
{
    PushState();
    SetHighColor(Color());
    SetLowColor(ViewColor());
    FillRect(Bounds(), B_SOLID_HIGH);
    if (BBitmap* bitmap = Bitmap()) {
        SetDrawingMode(B_OP_OVER);
        DrawBitmapAsync(bitmap, Bounds());
    }
    PopState();
}
