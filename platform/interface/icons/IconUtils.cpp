/*
 * Fills a bitmap with a vector icon, either by rendering the icon's bytes or by copying pixels
 * drawn beforehand. The second overload copies only when bitmap and pixels match exactly and
 * otherwise falls back to the first. Both pass the icon's bytes to SetVectorSource() once a
 * B_RGBA32 bitmap has been filled.
 */
#include <IconUtils.h>

#include <Bitmap.h>

#include <cstring>

#include "interface/BitmapPrivate.h"
#include "interface/drawing/IconRenderer.h"

status_t BIconUtils::GetVectorIcon(const uint8* data, size_t size, BBitmap* bitmap)
{
    if (data == nullptr || bitmap == nullptr || bitmap->InitCheck() != B_OK ||
        bitmap->Bits() == nullptr)
        return B_BAD_VALUE;

    velmoor::icons::Compositing compositing;
    switch (bitmap->ColorSpace()) {
    case B_RGBA32:
        compositing = velmoor::icons::Compositing::kReplace;
        break;
    case B_RGB32:
        compositing = velmoor::icons::Compositing::kOverOpaque;
        break;
    default:
        return B_BAD_VALUE;
    }
    BRect bounds = bitmap->Bounds();
    // Bounds are inclusive, hence the + 1: bounds from 0 to 31 mean 32 pixels.
    status_t status = velmoor::icons::Render(data, size, static_cast<uint8*>(bitmap->Bits()),
                                             bounds.IntegerWidth() + 1, bounds.IntegerHeight() + 1,
                                             bitmap->BytesPerRow(), compositing);
    // The icon alone fills the bitmap: a screen of a higher scale can have it drawn anew.
    if (status == B_OK && compositing == velmoor::icons::Compositing::kReplace)
        velmoor::BitmapAccess::SetVectorSource(bitmap, data, size);
    return status;
}

status_t BIconUtils::GetVectorIcon(const uint8* data, size_t size, const uint8* drawn,
                                   int32 drawnSide, BBitmap* bitmap)
{
    // The copy neither scales nor converts, so it needs a square B_RGBA32 bitmap of exactly
    // drawnSide pixels.
    bool takesDrawn = data != nullptr && size > 0 && drawn != nullptr && bitmap != nullptr &&
                      bitmap->InitCheck() == B_OK && bitmap->Bits() != nullptr &&
                      bitmap->ColorSpace() == B_RGBA32 &&
                      bitmap->Bounds().IntegerWidth() + 1 == drawnSide &&
                      bitmap->Bounds().IntegerHeight() + 1 == drawnSide;
    if (!takesDrawn)
        return GetVectorIcon(data, size, bitmap);
    // Drawn here, the icon would take a window's first picture some tenths of a millisecond.
    size_t rowBytes = size_t(drawnSide) * 4;
    uint8* bits = static_cast<uint8*>(bitmap->Bits());
    // The rows of drawn are packed without padding, while those of the bitmap are BytesPerRow()
    // apart, so they are copied one by one. For a side of 32, drawn must hold 32 rows of 128
    // bytes.
    for (int32 y = 0; y < drawnSide; y++)
        std::memcpy(bits + size_t(y) * size_t(bitmap->BytesPerRow()), drawn + size_t(y) * rowBytes,
                    rowBytes);
    velmoor::BitmapAccess::SetVectorSource(bitmap, data, size);
    return B_OK;
}
