// Bitmaps over memory that someone else allocated.
#ifndef VELMOOR_INTERFACE_BITMAP_PRIVATE_H
#define VELMOOR_INTERFACE_BITMAP_PRIVATE_H

#include <Bitmap.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace velmoor {

// A bitmap's pixels as a vector icon rendered whole into them, kept so that a screen of a
// higher device scale shows the icon rendered at its size rather than its pixels enlarged.
// Forgotten as soon as the pixels are changed through the bitmap (views, SetBits, ImportBits).
struct BitmapVectorSource
{
    std::vector<uint8> icon;
    std::mutex mutex;
    std::map<int32, std::unique_ptr<BBitmap>> rendered; // by scale
};

struct BitmapAccess
{
    // A bitmap (without views) over the pixels; release(cookie) frees them with the bitmap.
    // Null (and the pixels released) when the bitmap object cannot be made.
    static BBitmap* Adopt(BRect bounds, color_space space, uint8* bits, int32 bytesPerRow,
                          void (*release)(void* cookie), void* cookie);

    // Remembers that the whole bitmap (B_RGBA32) holds the icon, rendered alone.
    static void SetVectorSource(BBitmap* bitmap, const uint8* icon, size_t size);
    static void ForgetVectorSource(BBitmap* bitmap);
    // The icon rendered at scale times the bitmap's size, made on first use and kept with the
    // bitmap; null when the bitmap holds no icon or it cannot be rendered.
    static const BBitmap* AtScale(const BBitmap* bitmap, int32 scale);
};

} // namespace velmoor

#endif // VELMOOR_INTERFACE_BITMAP_PRIVATE_H
