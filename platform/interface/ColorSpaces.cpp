/*
 * Translates runs of pixels between the rows of a bitmap and 32-bit words, with one switch on the
 * color space for each direction. Callers pass the start of the row and make sure that count
 * pixels from x lie inside it, as nothing here checks bounds. No state is kept; the palette for
 * B_CMAP8 comes from SystemColors() and IndexForColor().
 */
#include "interface/ColorSpaces.h"

#include "interface/SystemColors.h"

#include <cstring>

namespace velmoor {

namespace {

// Repeats the top bits in the low ones, so that the range ends at full brightness: 31 gives 248 |
// 7 = 255, where a plain shift would stop at 248.
inline uint32 Expand5(uint32 v)
{
    return (v << 3) | (v >> 2);
}

inline uint32 Expand6(uint32 v)
{
    return (v << 2) | (v >> 4);
}

// Puts the low byte first whatever the machine's byte order, and works at odd addresses too.
inline uint16 Load16(const uint8* p)
{
    return static_cast<uint16>(p[0] | (p[1] << 8));
}

inline void Store16(uint8* p, uint16 v)
{
    p[0] = static_cast<uint8>(v);
    p[1] = static_cast<uint8>(v >> 8);
}

} // namespace

int32 BitsPerPixel(color_space space)
{
    switch (space) {
    case B_RGB32:
    case B_RGBA32:
        return 32;
    case B_RGB24:
        return 24;
    case B_RGB16:
    case B_RGB15:
    case B_RGBA15:
        return 16;
    case B_GRAY8:
    case B_CMAP8:
        return 8;
    case B_GRAY1:
        return 1;
    default:
        return 0;
    }
}

int32 RowLength(color_space space, int32 width)
{
    int32 bits = BitsPerPixel(space);
    if (bits == 0 || width < 0)
        return 0;
    // Counts in 64 bits, as width times bits can exceed an int32. Rounds up to whole bytes, then
    // to a multiple of 4: five B_RGB24 pixels take 15 bytes and get a row of 16.
    int64 bytes = (int64(width) * bits + 7) / 8;
    return static_cast<int32>((bytes + 3) & ~int64(3));
}

bool HasAlphaChannel(color_space space)
{
    return space == B_RGBA32 || space == B_RGBA15;
}

void ReadPixels(color_space space, const uint8* row, int32 x, int32 count, uint32* out)
{
    switch (space) {
    case B_RGB32:
    case B_RGBA32:
        // B_RGB32 is copied like B_RGBA32, so its fourth byte arrives unchanged in the alpha
        // position.
        std::memcpy(out, row + 4 * x, 4 * size_t(count));
        return;
    case B_RGB24:
        for (int32 i = 0; i < count; i++) {
            const uint8* p = row + 3 * (x + i);
            out[i] = 0xff000000u | (uint32(p[2]) << 16) | (uint32(p[1]) << 8) | p[0];
        }
        return;
    case B_RGB16:
        for (int32 i = 0; i < count; i++) {
            uint32 v = Load16(row + 2 * (x + i));
            out[i] = 0xff000000u | (Expand5(v >> 11) << 16) | (Expand6((v >> 5) & 63) << 8) |
                     Expand5(v & 31);
        }
        return;
    case B_RGB15:
    case B_RGBA15:
        for (int32 i = 0; i < count; i++) {
            uint32 v = Load16(row + 2 * (x + i));
            // The top bit counts as alpha only in B_RGBA15, giving 0 or 255; B_RGB15 pixels are
            // opaque whatever that bit holds.
            uint32 alpha = (space == B_RGB15 || (v & 0x8000)) ? 0xff000000u : 0;
            out[i] = alpha | (Expand5((v >> 10) & 31) << 16) | (Expand5((v >> 5) & 31) << 8) |
                     Expand5(v & 31);
        }
        return;
    case B_GRAY8:
        for (int32 i = 0; i < count; i++) {
            uint32 g = row[x + i];
            out[i] = 0xff000000u | (g << 16) | (g << 8) | g;
        }
        return;
    case B_CMAP8: {
        const rgb_color* colors = SystemColors();
        for (int32 i = 0; i < count; i++)
            out[i] = PackPixel(colors[row[x + i]]);
        return;
    }
    default:
        for (int32 i = 0; i < count; i++)
            out[i] = 0xff000000u;
        return;
    }
}

void WritePixels(color_space space, uint8* row, int32 x, int32 count, const uint32* in,
                 bool sourceHasAlpha)
{
    switch (space) {
    case B_RGB32:
    case B_RGBA32:
        std::memcpy(row + 4 * x, in, 4 * size_t(count));
        return;
    case B_RGB24:
        for (int32 i = 0; i < count; i++) {
            uint8* p = row + 3 * (x + i);
            p[0] = uint8(in[i]);
            p[1] = uint8(in[i] >> 8);
            p[2] = uint8(in[i] >> 16);
        }
        return;
    case B_RGB16:
        for (int32 i = 0; i < count; i++) {
            uint32 v = in[i];
            // Each shift drops the low bits a channel has no room for. 0xff8040 gives r 31, g 32,
            // b 8, stored as 0xfc08.
            uint32 r = (v >> 19) & 31, g = (v >> 10) & 63, b = (v >> 3) & 31;
            Store16(row + 2 * (x + i), static_cast<uint16>((r << 11) | (g << 5) | b));
        }
        return;
    case B_RGB15:
    case B_RGBA15:
        for (int32 i = 0; i < count; i++) {
            uint32 v = in[i];
            uint32 r = (v >> 19) & 31, g = (v >> 11) & 31, b = (v >> 3) & 31;
            // Half opaque is the limit, as in IsTransparent(): alpha 128 sets the bit, 127 clears
            // it.
            uint32 a = (space == B_RGB15 || (v >> 24) >= 128) ? 0x8000 : 0;
            Store16(row + 2 * (x + i), static_cast<uint16>(a | (r << 10) | (g << 5) | b));
        }
        return;
    case B_GRAY8:
        for (int32 i = 0; i < count; i++) {
            uint32 v = in[i];
            // The weights add up to 256, so white stays 255 after the shift; pure green gives 255
            // * 151 >> 8 = 150.
            uint32 luma = (((v >> 16) & 255) * 77 + ((v >> 8) & 255) * 151 + (v & 255) * 28) >> 8;
            row[x + i] = static_cast<uint8>(luma);
        }
        return;
    case B_CMAP8:
        for (int32 i = 0; i < count; i++) {
            uint32 v = in[i];
            // Transparency is tested before the palette search, which would otherwise turn the
            // pixel into an ordinary color.
            row[x + i] = IsTransparent(v, sourceHasAlpha)
                             ? B_TRANSPARENT_MAGIC_CMAP8
                             : IndexForColor(uint8(v >> 16), uint8(v >> 8), uint8(v));
        }
        return;
    default:
        return;
    }
}

} // namespace velmoor
