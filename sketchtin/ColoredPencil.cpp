#include "ColoredPencil.h"

#include "ColorPickerProtocol.h"
#include "PencilPicture.h"

#include <AppDefs.h>
#include <Bitmap.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <OS.h>

namespace {

constexpr int32 kPencilWidth = 20;
constexpr int32 kPencilHeight = 45;
constexpr color_space kPencilColorSpace = B_CMAP8;
constexpr auto kPencilBits = kSmallPencilPicture.Pixels();
static_assert(kPencilBits.size() == size_t(kPencilWidth * kPencilHeight));

} // namespace

ColoredPencil::ColoredPencil() : ColoredPencil(make_color(0, 0, 0, 0)) {}

ColoredPencil::ColoredPencil(rgb_color color)
    : BControl(BRect(0, 0, kPencilWidth - 1, kPencilHeight - 1), "ColoredPencil", "",
               new BMessage(B_VALUE_CHANGED), 0, B_WILL_DRAW),
      fColor(color), fBitmap(nullptr)
{
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}

ColoredPencil::~ColoredPencil()
{
    delete fBitmap;
}

void ColoredPencil::AttachedToWindow()
{
    // The pencil case sets the target; the base would make the window the target.
    CreateBitmap(kPencilBits.data(), static_cast<int32>(kPencilBits.size()));
}

void ColoredPencil::CreateBitmap(const uint8* bits, int32 length)
{
    delete fBitmap;
    fBitmap = new BBitmap(Bounds(), kPencilColorSpace, false, false);
    fBitmap->SetBits(bits, length, 0, kPencilColorSpace);
}

void ColoredPencil::Draw(BRect)
{
    PushState();
    SetHighColor(fColor);
    SetLowColor(ViewColor());
    FillRect(Bounds(), B_SOLID_HIGH);
    if (fBitmap != nullptr) {
        SetDrawingMode(B_OP_OVER);
        DrawBitmapAsync(fBitmap, Bounds());
    }
    PopState();
}

void ColoredPencil::MouseDown(BPoint where)
{
    Invoke();
    BControl::MouseDown(where);
}

status_t ColoredPencil::Invoke(BMessage* message)
{
    if (message == nullptr)
        message = Message();
    if (message != nullptr) {
        message->RemoveName(kValueField);
        AddColor(message, kValueField, fColor);
        message->RemoveName(kWhenField);
        message->AddInt64(kWhenField, system_time());
    }
    return BControl::Invoke(message);
}

rgb_color ColoredPencil::Color() const
{
    return fColor;
}

void ColoredPencil::SetColor(rgb_color color)
{
    color.alpha = 255;
    fColor = color;
    if (Window() != nullptr)
        Invalidate(Bounds());
}
