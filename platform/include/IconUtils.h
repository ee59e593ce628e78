// Vector icons ("ncif" data, see platform/interface/icons/README.md) drawn into bitmaps.
//
// The icon's square canvas is scaled to the whole bitmap, so a 17 x 17 bitmap gets a 17-pixel
// icon. Safe from any thread that may touch the bitmap.
#ifndef _ICON_UTILS_H
#define _ICON_UTILS_H

#include <SupportDefs.h>

class BBitmap;

class VELMOOR_EXPORT BIconUtils
{
public:
    BIconUtils() = delete;

    // Into a B_RGBA32 bitmap: the icon alone, with straight alpha, transparent around it. Into
    // a B_RGB32 bitmap: the icon drawn over what the bitmap holds. B_OK; B_BAD_VALUE for no
    // data, no or an unusable bitmap, or another color space; B_BAD_DATA for damaged data.
    // On failure the bitmap is left as it was.
    static status_t GetVectorIcon(const uint8* data, size_t size, BBitmap* bitmap);
};

#endif // _ICON_UTILS_H
