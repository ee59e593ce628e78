// Colors, color spaces, drawing modes and patterns.
#ifndef _GRAPHICS_DEFS_H
#define _GRAPHICS_DEFS_H

#include <SupportDefs.h>

// Holds the plain value types and codes that describe color, pixel layout, drawing mode and fill
// pattern. rgb_color has no constructor, so brace initializers fill it in field order and a bare
// local variable starts out indeterminate. Equality includes alpha, so B_TRANSPARENT_COLOR differs
// from make_color(0x77, 0x74, 0x77), whose alpha defaults to 255.
struct rgb_color
{
    uint8 red;
    uint8 green;
    uint8 blue;
    uint8 alpha;

    rgb_color& set_to(uint8 r, uint8 g, uint8 b, uint8 a = 255)
    {
        red = r;
        green = g;
        blue = b;
        alpha = a;
        return *this;
    }
    bool operator==(const rgb_color& other) const
    {
        return red == other.red && green == other.green && blue == other.blue &&
               alpha == other.alpha;
    }
    bool operator!=(const rgb_color& other) const { return !(*this == other); }
};

inline rgb_color make_color(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255)
{
    return rgb_color{red, green, blue, alpha};
}

// Pixels of this color are skipped by B_OP_OVER; its alpha 0 makes it vanish under B_OP_ALPHA.
constexpr rgb_color B_TRANSPARENT_COLOR = {0x77, 0x74, 0x77, 0x00};
constexpr rgb_color B_TRANSPARENT_32_BIT = B_TRANSPARENT_COLOR;
constexpr uint8 B_TRANSPARENT_MAGIC_CMAP8 = 0xff;

enum color_space : uint32
{
    B_NO_COLOR_SPACE = 0x0000,
    B_GRAY1 = 0x0001,
    B_GRAY8 = 0x0002,
    B_RGB24 = 0x0003,
    B_CMAP8 = 0x0004,
    B_RGB16 = 0x0005,
    B_RGB32 = 0x0008,
    B_RGB15 = 0x0010,
    // The variants with alpha are their plain counterparts plus 0x2000: 0x0010 becomes 0x2010, and
    // 0x0008 becomes 0x2008.
    B_RGBA15 = 0x2010,
    B_RGBA32 = 0x2008,
};

enum drawing_mode : uint32
{
    B_OP_COPY = 0,
    B_OP_OVER = 1,
    B_OP_ERASE = 2,
    B_OP_INVERT = 3,
    B_OP_ADD = 4,
    B_OP_SUBTRACT = 5,
    B_OP_BLEND = 6,
    B_OP_MIN = 7,
    B_OP_MAX = 8,
    B_OP_SELECT = 9,
    B_OP_ALPHA = 10,
};

struct pattern
{
    uint8 data[8];
};

constexpr pattern B_SOLID_HIGH = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
constexpr pattern B_SOLID_LOW = {{0, 0, 0, 0, 0, 0, 0, 0}};
// 0xaa is 10101010 and 0x55 is 01010101, so set bits alternate within a byte and swap places in
// the next.
constexpr pattern B_MIXED_COLORS = {{0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}};

#endif // _GRAPHICS_DEFS_H
