/*
 * Builds the 256-color palette and the tables derived from it, and matches arbitrary colors to
 * palette indices. Each table is made on first use and never freed, so the pointers and references
 * handed out stay valid. IndexForColor tries an exact match first and needs the costlier full map
 * only for colors outside the palette.
 */
#include "interface/SystemColors.h"

#include <algorithm>
#include <unordered_map>

namespace velmoor {

namespace {

constexpr uint8 kCubeStep = 51;
constexpr int32 kCubeBase = 32;
constexpr int32 kWoodIndex = 91;
constexpr rgb_color kWood = {204, 153, 102, 255};
constexpr rgb_color kPaleTints[7] = {
    {255, 236, 236, 255}, {255, 250, 230, 255}, {236, 255, 236, 255}, {230, 245, 255, 255},
    {240, 236, 255, 255}, {246, 246, 246, 255}, {232, 232, 232, 255},
};

// The divisions truncate, so the result is exact only for multiples of 51. The wood tone gives 4,
// 3 and 2, hence 32 + 144 + 18 + 2 = 196.
int32 CubeIndex(rgb_color color)
{
    return kCubeBase + 36 * (color.red / kCubeStep) + 6 * (color.green / kCubeStep) +
           color.blue / kCubeStep;
}

int32 Distance(rgb_color a, uint8 red, uint8 green, uint8 blue)
{
    // Weighted like the eye: green counts most, blue least.
    int32 dr = int32(a.red) - red;
    int32 dg = int32(a.green) - green;
    int32 db = int32(a.blue) - blue;
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

uint8 Nearest(const rgb_color* colors, uint8 red, uint8 green, uint8 blue)
{
    int32 best = 0;
    int32 bestDistance = INT32_MAX;
    // Stops before 255 so that the transparent entry is never the answer. On a tie the lowest
    // index wins.
    for (int32 i = 0; i < 255; i++) {
        int32 distance = Distance(colors[i], red, green, blue);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return static_cast<uint8>(best);
}

void BuildColors(rgb_color* colors)
{
    for (int32 i = 0; i < 32; i++) {
        // The step of 8 would end at 248, so the last entry is set to white instead.
        uint8 grey = i == 31 ? 255 : static_cast<uint8>(i * 8);
        colors[i] = {grey, grey, grey, 255};
    }
    for (int32 r = 0; r < 6; r++) {
        for (int32 g = 0; g < 6; g++) {
            for (int32 b = 0; b < 6; b++) {
                colors[kCubeBase + 36 * r + 6 * g + b] = {static_cast<uint8>(r * kCubeStep),
                                                          static_cast<uint8>(g * kCubeStep),
                                                          static_cast<uint8>(b * kCubeStep), 255};
            }
        }
    }
    int32 woodHome = CubeIndex(kWood);
    // The cube color at 91, (51, 153, 255), must move to 196 before the wood tone overwrites it,
    // or it would be lost from the palette.
    colors[woodHome] = colors[kWoodIndex];
    colors[kWoodIndex] = kWood;
    for (int32 i = 0; i < 7; i++)
        colors[248 + i] = kPaleTints[i];
    colors[255] = B_TRANSPARENT_COLOR;
}

void BuildMap(color_map* map)
{
    map->id = 0;
    const rgb_color* colors = SystemColors();
    std::copy(colors, colors + 256, map->color_list);
    for (int32 i = 0; i < 256; i++) {
        rgb_color c = colors[i];
        // Inverts each channel and takes the nearest entry: black at 0 gives white at 31.
        // Transparent stays transparent.
        map->inversion_map[i] =
            i == 255 ? 255 : Nearest(colors, 255 - c.red, 255 - c.green, 255 - c.blue);
    }
    for (int32 i = 0; i < 32768; i++) {
        // Widens 5 bits to 8 by repeating the top bits, so the full range is reached: 0 stays 0,
        // 16 becomes 132 and 31 becomes 255.
        auto expand = [](int32 v) { return static_cast<uint8>((v << 3) | (v >> 2)); };
        map->index_map[i] =
            Nearest(colors, expand((i >> 10) & 31), expand((i >> 5) & 31), expand(i & 31));
    }
}

} // namespace

const rgb_color* SystemColors()
{
    static const rgb_color* colors = [] {
        auto* built = new rgb_color[256];
        BuildColors(built);
        return built;
    }();
    return colors;
}

const color_map& SystemColorMap()
{
    static const color_map* map = [] {
        auto* built = new color_map;
        BuildMap(built);
        return built;
    }();
    return *map;
}

uint8 IndexForColor(uint8 red, uint8 green, uint8 blue)
{
    // A color of the map is its own index (the first one, where a color repeats); the rest go
    // through the 15-bit table.
    static const std::unordered_map<uint32, uint8>* exact = [] {
        auto* table = new std::unordered_map<uint32, uint8>;
        const rgb_color* colors = SystemColors();
        // Counts down so that a lower index overwrites a higher one: white, at both 31 and 247,
        // ends up as 31.
        for (int32 i = 254; i >= 0; i--) {
            (*table)[(uint32(colors[i].red) << 16) | (uint32(colors[i].green) << 8) |
                     colors[i].blue] = static_cast<uint8>(i);
        }
        return table;
    }();
    auto found = exact->find((uint32(red) << 16) | (uint32(green) << 8) | blue);
    if (found != exact->end())
        return found->second;
    return SystemColorMap().index_map[((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3)];
}

} // namespace velmoor
