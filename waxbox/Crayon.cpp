#include "Crayon.h"

#include "ColorPickerProtocol.h"
#include "CrayonPicture.h"

#include <AppDefs.h>
#include <Bitmap.h>
#include <Message.h>
#include <OS.h>

namespace {

constexpr int32 kCrayonWidth = 20;
constexpr int32 kCrayonHeight = 45;
constexpr color_space kCrayonColorSpace = B_CMAP8;
constexpr auto kCrayonBits = kSmallCrayonPicture.Pixels();
// Under the shoulder the body is grey; only the tip shows the color.
constexpr auto kCrayonFilledBits =
    kSmallCrayonPicture.Replace(22, 43, kCrayonTransparent, kCrayonMiddleGrey).Pixels();
static_assert(kCrayonBits.size() == size_t(kCrayonWidth * kCrayonHeight));

// A color whose plain sum of red, green and blue is at most this is drawn with the grey body.
constexpr int32 kDarkSum = 126;

} // namespace

Crayon::Crayon() : Crayon(make_color(0, 0, 0, 0)) {}

Crayon::Crayon(rgb_color color)
    : BControl(BRect(0, 0, kCrayonWidth - 1, kCrayonHeight - 1), "Crayon", "",
               new BMessage(B_VALUE_CHANGED), 0, B_WILL_DRAW),
      fColor(color), fBitmap(nullptr)
{
}

Crayon::~Crayon()
{
    delete fBitmap;
}

void Crayon::AttachedToWindow()
{
    // The box sets the target; the base would make the window the target.
    CreateBitmap();
}

void Crayon::CreateBitmap()
{
    delete fBitmap;
    fBitmap = new BBitmap(Bounds(), kCrayonColorSpace, false, false);
}

void Crayon::Draw(BRect)
{
    DrawPicture(kCrayonBits.data(), kCrayonFilledBits.data(),
                static_cast<int32>(kCrayonBits.size()));
}

void Crayon::DrawPicture(const uint8* bits, const uint8* filledBits, int32 length)
{
    PushState();
    SetHighColor(fColor);
    SetLowColor(Parent() != nullptr ? Parent()->ViewColor() : ViewColor());
    FillRect(Bounds(), B_SOLID_HIGH);
    if (fBitmap != nullptr) {
        bool dark = int32(fColor.red) + fColor.green + fColor.blue <= kDarkSum;
        fBitmap->SetBits(dark ? filledBits : bits, length, 0, kCrayonColorSpace);
        SetDrawingMode(B_OP_OVER);
        DrawBitmap(fBitmap, Bounds());
    }
    PopState();
}

void Crayon::MouseDown(BPoint where)
{
    Invoke();
    BControl::MouseDown(where);
}

status_t Crayon::Invoke(BMessage* message)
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

rgb_color Crayon::Color() const
{
    return fColor;
}

void Crayon::SetColor(rgb_color color)
{
    color.alpha = 255;
    fColor = color;
    if (Window() != nullptr)
        Invalidate(Bounds());
}
