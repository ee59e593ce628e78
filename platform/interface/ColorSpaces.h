// Pixel conversions between the platform's color spaces and 32-bit pixels (the word
// 0xAARRGGBB, in memory blue, green, red, alpha), for bitmaps and the drawing code.
#ifndef VELMOOR_INTERFACE_COLOR_SPACES_H
#define VELMOOR_INTERFACE_COLOR_SPACES_H

#include <GraphicsDefs.h>

namespace velmoor {

constexpr uint32 kTransparentMagic = 0x00777477; // B_TRANSPARENT_COLOR as a 32-bit pixel

inline uint32 PackPixel(rgb_color color)
{
    return (uint32(color.alpha) << 24) | (uint32(color.red) << 16) | (uint32(color.green) << 8) |
           color.blue;
}

// What B_OP_OVER skips: B_TRANSPARENT_COLOR (any alpha), and in spaces with an alpha channel
// a pixel less than half opaque.
inline bool IsTransparent(uint32 pixel, bool hasAlpha)
{
    return (pixel & 0x00ffffff) == kTransparentMagic || (hasAlpha && (pixel >> 24) < 128);
}

// Bits per pixel, 0 for a color space the platform does not keep in bitmaps.
int32 BitsPerPixel(color_space space);
// Bytes per row for a width, padded to 4 bytes; 0 for an unknown color space.
int32 RowLength(color_space space, int32 width);
bool HasAlphaChannel(color_space space);

// Converts count pixels of a row, starting at pixel x, to and from 32-bit pixels. A
// transparent B_CMAP8 index reads as kTransparentMagic; writing a pixel that IsTransparent()
// (judged with the source's alpha channel, if it has one) into B_CMAP8 gives index 255.
void ReadPixels(color_space space, const uint8* row, int32 x, int32 count, uint32* out);
void WritePixels(color_space space, uint8* row, int32 x, int32 count, const uint32* in,
                 bool sourceHasAlpha);

} // namespace velmoor

#endif // VELMOOR_INTERFACE_COLOR_SPACES_H
