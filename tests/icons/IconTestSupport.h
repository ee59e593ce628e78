// Helpers of the icon tests: compile a source text, render into a plain pixel buffer, read
// named pixels.
#ifndef VELMOOR_TESTS_ICON_TEST_SUPPORT_H
#define VELMOOR_TESTS_ICON_TEST_SUPPORT_H

#include "IconSource.h"
#include "interface/drawing/IconRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace icontest {

struct Pixel
{
    uint8 blue, green, red, alpha;
};

inline std::ostream& operator<<(std::ostream& out, const Pixel& pixel)
{
    return out << "(r " << int(pixel.red) << ", g " << int(pixel.green) << ", b " << int(pixel.blue)
               << ", a " << int(pixel.alpha) << ")";
}

// 32-bit pixels stored B, G, R, A, as a B_RGBA32 bitmap holds them.
struct Raster
{
    int32 width = 0;
    int32 height = 0;
    int32 bytesPerRow = 0;
    std::vector<uint8> bytes;

    Raster(int32 w, int32 h, int32 rowBytes = 0, uint8 fill = 0)
        : width(w), height(h), bytesPerRow(rowBytes != 0 ? rowBytes : w * 4),
          bytes(static_cast<size_t>(bytesPerRow) * h, fill)
    {
    }

    Pixel At(int32 x, int32 y) const
    {
        const uint8* p = &bytes[static_cast<size_t>(y) * bytesPerRow + x * 4];
        return Pixel{p[0], p[1], p[2], p[3]};
    }
    uint8 Alpha(int32 x, int32 y) const { return At(x, y).alpha; }
};

// The binary form of a source text; fails the test on a source error.
inline std::vector<uint8> Compile(const std::string& source)
{
    velmoor::icons::Icon icon;
    std::string error;
    EXPECT_EQ(velmoor::iconc::IconSource::Parse(source, "test.icon", icon, error), B_OK) << error;
    std::vector<uint8> bytes;
    EXPECT_EQ(velmoor::icons::Encode(icon, bytes), B_OK);
    return bytes;
}

inline Raster Render(const std::vector<uint8>& data, int32 width, int32 height)
{
    Raster raster(width, height);
    EXPECT_EQ(velmoor::icons::Render(data.data(), data.size(), raster.bytes.data(), width, height,
                                     raster.bytesPerRow),
              B_OK);
    return raster;
}

inline Raster Render(const uint8* data, size_t size, int32 width, int32 height)
{
    return Render(std::vector<uint8>(data, data + size), width, height);
}

} // namespace icontest

#endif // VELMOOR_TESTS_ICON_TEST_SUPPORT_H
