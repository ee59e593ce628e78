/*
 * Builds the two halves of a color drag: the message that carries the color as text and as raw
 * bytes, and the bitmap shown under the pointer. The bitmap is drawn through a temporary child
 * view, with edge shades derived from the color itself.
 */
#include "DraggedColor.h"

#include "ColorPickerProtocol.h"

#include <AppDefs.h>
#include <Bitmap.h>
#include <TypeConstants.h>
#include <View.h>

#include <algorithm>
#include <cstdio>

namespace {

rgb_color Lighter(rgb_color color)
{
    // Scales and lifts each channel, capped at 255: 100 gives 160, while 200 would give 280 and
    // stays at 255.
    auto light = [](uint8 x) {
        return static_cast<uint8>(std::min(static_cast<int>(x * 1.2 + 40), 255));
    };
    return make_color(light(color.red), light(color.green), light(color.blue), 255);
}

rgb_color Darker(rgb_color color)
{
    auto dark = [](uint8 x) { return static_cast<uint8>(static_cast<int>(x * 0.8)); };
    return make_color(dark(color.red), dark(color.green), dark(color.blue), 255);
}

} // namespace

BMessage MakeDraggedColorMessage(rgb_color color)
{
    // Seven characters and the terminator fill the buffer exactly: 255, 128, 0 becomes "#FF8000".
    char text[8];
    snprintf(text, sizeof(text), "#%.2X%.2X%.2X", color.red, color.green, color.blue);
    BMessage message(B_PASTE);
    message.AddData(kDraggedTextField, B_MIME_TYPE, text, 7);
    AddColor(&message, kDraggedColorField, color);
    return message;
}

BBitmap* MakeDraggedColorImage(rgb_color color)
{
    auto* bitmap = new (std::nothrow) BBitmap(BRect(0, 0, 16, 16), B_RGB32, true);
    if (bitmap == nullptr)
        return nullptr;
    if (bitmap->InitCheck() != B_OK || !bitmap->Lock())
        return bitmap;
    // The square is drawn opaque whatever alpha the caller's color has.
    color.alpha = 255;
    auto* view = new (std::nothrow) BView(bitmap->Bounds(), "", 0, B_WILL_DRAW);
    if (view != nullptr) {
        bitmap->AddChild(view);
        view->SetHighColor(B_TRANSPARENT_COLOR);
        view->FillRect(bitmap->Bounds());
        view->SetHighColor(0, 0, 0, 100);
        view->FillRect(BRect(1, 1, 16, 16));
        view->SetHighColor(Lighter(color));
        view->StrokeRect(BRect(0, 0, 15, 15));
        view->SetHighColor(Darker(color));
        // The order of drawing makes the bevel: this outline overwrites the light one along column
        // 15 and row 15, and the fill of 1 to 14 then covers its top and left sides. The shadow
        // stays visible only in column 16 and row 16.
        view->StrokeRect(BRect(1, 1, 15, 15));
        view->SetHighColor(color);
        view->FillRect(BRect(1, 1, 14, 14));
        // Waits until the drawing has reached the bitmap, before it is unlocked and handed out.
        view->Sync();
    }
    bitmap->Unlock();
    return bitmap;
}
