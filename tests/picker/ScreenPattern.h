// The test pattern that screen_pattern shows: every pixel of a screen up to 4096 x 4096 has a
// color of its own, so a color picked from the screen tells where it was taken.
#ifndef SCREEN_PATTERN_H
#define SCREEN_PATTERN_H

#include <cstdint>

namespace picker_test {

// 0xRRGGBB of the screen pixel (x, y): red the low byte of x, green the low byte of y, blue
// their high bits. No pattern pixel is white, and none has blue 0xFF.
constexpr uint32_t PatternPixel(int32_t x, int32_t y)
{
    uint32_t red = uint32_t(x) & 0xff;
    uint32_t green = uint32_t(y) & 0xff;
    uint32_t blue = ((uint32_t(x) >> 8) & 0x0f) | (((uint32_t(y) >> 8) & 0x07) << 4);
    return (red << 16) | (green << 8) | blue;
}

} // namespace picker_test

#endif // SCREEN_PATTERN_H
