#include <IconUtils.h>

#include <Bitmap.h>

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
    status_t status = velmoor::icons::Render(data, size, static_cast<uint8*>(bitmap->Bits()),
                                             bounds.IntegerWidth() + 1, bounds.IntegerHeight() + 1,
                                             bitmap->BytesPerRow(), compositing);
    // The icon alone fills the bitmap: a screen of a higher scale can have it drawn anew.
    if (status == B_OK && compositing == velmoor::icons::Compositing::kReplace)
        velmoor::BitmapAccess::SetVectorSource(bitmap, data, size);
    return status;
}
