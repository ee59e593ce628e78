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

    // As above, given also the icon already drawn at one side (drawnSide x drawnSide pixels
    // as the call above draws them into a B_RGBA32 bitmap; iconc --pixels writes them). A
    // B_RGBA32 bitmap of that side takes those pixels instead of drawing them, and keeps the
    // icon for screens of a higher scale; the data is then not decoded until drawn at one (a
    // damaged icon shows the given pixels there). Any other bitmap, or no drawn pixels, is
    // drawn as above.
    static status_t GetVectorIcon(const uint8* data, size_t size, const uint8* drawn,
                                  int32 drawnSide, BBitmap* bitmap);
};

#endif // _ICON_UTILS_H
