// Bitmaps over memory that someone else allocated.
#ifndef VELMOOR_INTERFACE_BITMAP_PRIVATE_H
#define VELMOOR_INTERFACE_BITMAP_PRIVATE_H

#include <Bitmap.h>

namespace velmoor {

struct BitmapAccess
{
    // A bitmap (without views) over the pixels; release(cookie) frees them with the bitmap.
    // Null (and the pixels released) when the bitmap object cannot be made.
    static BBitmap* Adopt(BRect bounds, color_space space, uint8* bits, int32 bytesPerRow,
                          void (*release)(void* cookie), void* cookie);
};

} // namespace velmoor

#endif // VELMOOR_INTERFACE_BITMAP_PRIVATE_H
