// BIconUtils::GetVectorIcon: icons into bitmaps of the color spaces the programs use.
#include "IconTestSupport.h"

#include <Bitmap.h>
#include <EyeDropperIcons.h>
#include <IconUtils.h>
#include <Region.h>

#include "interface/drawing/Painter.h"

#include <cstring>
#include <vector>

using namespace icontest;

namespace {

// Draws icons into bitmaps with BIconUtils::GetVectorIcon and compares the bytes with a direct
// rendering, with pixels drawn beforehand, or with what the bitmap held before a refused call. The
// tests mostly fill a bitmap with a known value first, so that pixels left alone or blended can be
// told from written ones. The last test passes bitmaps on to Painter to see which of them still
// draw as vector icons. This reader takes four bytes per pixel in B, G, R, A order and checks no
// bounds, so it suits only the 32-bit spaces.
Pixel BitmapPixel(const BBitmap& bitmap, int32 x, int32 y)
{
    const uint8* p = static_cast<const uint8*>(bitmap.Bits()) + y * bitmap.BytesPerRow() + x * 4;
    return Pixel{p[0], p[1], p[2], p[3]};
}

// Sets every byte alike, alpha and any row padding included: 216 gives a gray whose alpha is also
// 216.
void Fill(BBitmap& bitmap, uint8 value)
{
    memset(bitmap.Bits(), value, bitmap.BitsLength());
}

// A copy, so it keeps the old bytes when the bitmap is drawn to later. It works for any color
// space, since it doesn't look at single pixels.
std::vector<uint8> Contents(const BBitmap& bitmap)
{
    const uint8* bits = static_cast<const uint8*>(bitmap.Bits());
    return std::vector<uint8>(bits, bits + bitmap.BitsLength());
}

} // namespace

TEST(IconUtils, RendersTheEyedropperIntoTheButtonsBitmap)
{
    // BRect edges are inclusive, so 0 to 16 makes 17 pixels a side.
    BBitmap bitmap(BRect(0, 0, 16, 16), B_RGBA32);
    ASSERT_EQ(bitmap.InitCheck(), B_OK);
    Fill(bitmap, 0x77);
    ASSERT_EQ(BIconUtils::GetVectorIcon(kEyeDropper, kEyeDropperSize, &bitmap), B_OK);

    // The raster starts at zero and the bitmap at 0x77. They can only agree if the icon replaces
    // the old contents of a B_RGBA32 bitmap, its transparent pixels included.
    Raster direct = Render(kEyeDropper, kEyeDropperSize, 17, 17);
    for (int32 y = 0; y < 17; y++) {
        for (int32 x = 0; x < 17; x++) {
            Pixel a = BitmapPixel(bitmap, x, y), b = direct.At(x, y);
            ASSERT_EQ(memcmp(&a, &b, 4), 0) << x << "," << y << " " << a << " " << b;
        }
    }
    EXPECT_EQ(BitmapPixel(bitmap, 0, 0).alpha, 0);
    EXPECT_EQ(BitmapPixel(bitmap, 16, 16).alpha, 0);
    EXPECT_EQ(BitmapPixel(bitmap, 8, 8).alpha, 255);
}

// The looks drawn at build time are what drawing them now gives; a bitmap of their side takes
// them as given, and any other bitmap is drawn.
TEST(IconUtils, TakesTheIconAlreadyDrawnAtItsSide)
{
    struct Look
    {
        const uint8* data;
        size_t size;
        const uint8* drawn;
        int32 side;
    };
    for (Look look : {Look{kEyeDropper, kEyeDropperSize, kEyeDropperPixels, kEyeDropperPixelsSide},
                      Look{kEyeDropperColor, kEyeDropperColorSize, kEyeDropperColorPixels,
                           kEyeDropperColorPixelsSide}}) {
        // The bitmaps below are 17 pixels a side. With drawn pixels of any other side the icon
        // would simply be drawn, and the comparison would no longer test the taking.
        ASSERT_EQ(look.side, 17);
        BBitmap drawn(BRect(0, 0, 16, 16), B_RGBA32);
        ASSERT_EQ(BIconUtils::GetVectorIcon(look.data, look.size, &drawn), B_OK);
        BBitmap taken(BRect(0, 0, 16, 16), B_RGBA32);
        Fill(taken, 0x77);
        ASSERT_EQ(BIconUtils::GetVectorIcon(look.data, look.size, look.drawn, look.side, &taken),
                  B_OK);
        EXPECT_EQ(Contents(taken), Contents(drawn));
    }

    // No drawing of the icon gives 0x5a in every byte, so finding these bytes in the bitmap proves
    // that they were copied. The comparison also needs rows without padding, 17 * 4 = 68 bytes
    // each.
    std::vector<uint8> given(17 * 17 * 4, 0x5a);
    BBitmap taken(BRect(0, 0, 16, 16), B_RGBA32);
    ASSERT_EQ(BIconUtils::GetVectorIcon(kEyeDropper, kEyeDropperSize, given.data(), 17, &taken),
              B_OK);
    EXPECT_EQ(Contents(taken), given);

    struct Other
    {
        BRect bounds;
        color_space space;
        const uint8* drawn;
    };
    // Each entry breaks one condition for taking the pixels: another size, a height one short of
    // the width, a space without alpha, no pixels given.
    for (Other other : {Other{BRect(0, 0, 19, 19), B_RGBA32, kEyeDropperPixels},
                        Other{BRect(0, 0, 16, 15), B_RGBA32, kEyeDropperPixels},
                        Other{BRect(0, 0, 16, 16), B_RGB32, kEyeDropperPixels},
                        Other{BRect(0, 0, 16, 16), B_RGBA32, nullptr}}) {
        BBitmap expected(other.bounds, other.space);
        BBitmap bitmap(other.bounds, other.space);
        // Both bitmaps need the same fill, because an opaque one keeps its old contents where the
        // icon is transparent.
        Fill(expected, 216);
        Fill(bitmap, 216);
        ASSERT_EQ(BIconUtils::GetVectorIcon(kEyeDropper, kEyeDropperSize, &expected), B_OK);
        ASSERT_EQ(BIconUtils::GetVectorIcon(kEyeDropper, kEyeDropperSize, other.drawn, 17, &bitmap),
                  B_OK);
        EXPECT_EQ(Contents(bitmap), Contents(expected))
            << other.bounds.Width() << " " << other.space;
    }

    Fill(taken, 0x42);
    std::vector<uint8> before = Contents(taken);
    // The icon data is required even when the drawn pixels alone would fill the bitmap.
    EXPECT_EQ(BIconUtils::GetVectorIcon(nullptr, 10, kEyeDropperPixels, 17, &taken), B_BAD_VALUE);
    EXPECT_EQ(
        BIconUtils::GetVectorIcon(kEyeDropper, kEyeDropperSize, kEyeDropperPixels, 17, nullptr),
        B_BAD_VALUE);
    EXPECT_EQ(Contents(taken), before);
}

TEST(IconUtils, DrawsOverTheContentsOfAnOpaqueBitmap)
{
    BBitmap bitmap(BRect(0, 0, 16, 16), B_RGB32);
    ASSERT_EQ(bitmap.InitCheck(), B_OK);
    Fill(bitmap, 216);
    ASSERT_EQ(BIconUtils::GetVectorIcon(kEyeDropperColor, kEyeDropperColorSize, &bitmap), B_OK);
    Pixel corner = BitmapPixel(bitmap, 0, 0);
    // The icon is transparent here, so the gray shows through, while alpha rises from the filled
    // 216 to 255.
    EXPECT_EQ(corner.red, 216);
    EXPECT_EQ(corner.blue, 216);
    EXPECT_EQ(corner.alpha, 255);
    // A pixel inside the icon, clearly darker than the gray around it, shows that something was
    // drawn.
    Pixel bulb = BitmapPixel(bitmap, 13, 3);
    EXPECT_LT(bulb.red, 120) << bulb;
    EXPECT_EQ(bulb.alpha, 255);
}

TEST(IconUtils, ScalesToBitmapsOfAnySize)
{
    std::vector<uint8> whole = Compile(R"(
        style ink #102030
        path all { rect 0 0 64 64 }
        shape fill ink all
    )");
    // 40 by 20 pixels for a square icon. Full coverage needs a scale for each axis, 40/64 and
    // 20/64; using 20/64 for both would cover only 20 of the 40 columns.
    BBitmap bitmap(BRect(0, 0, 39, 19), B_RGBA32);
    ASSERT_EQ(BIconUtils::GetVectorIcon(whole.data(), whole.size(), &bitmap), B_OK);
    for (int32 y = 0; y < 20; y++) {
        for (int32 x = 0; x < 40; x++)
            ASSERT_EQ(BitmapPixel(bitmap, x, y).alpha, 255) << x << "," << y;
    }
}

TEST(IconUtils, RefusesWhatItCannotDrawAndLeavesTheBitmapAlone)
{
    for (color_space space : {B_CMAP8, B_RGB24, B_GRAY8, B_RGB16, B_RGBA15}) {
        BBitmap bitmap(BRect(0, 0, 16, 16), space);
        // Makes sure the bitmap itself is valid in this space, so that the refusal below is
        // GetVectorIcon's own.
        ASSERT_EQ(bitmap.InitCheck(), B_OK) << space;
        Fill(bitmap, 0x42);
        std::vector<uint8> before = Contents(bitmap);
        EXPECT_EQ(BIconUtils::GetVectorIcon(kEyeDropper, kEyeDropperSize, &bitmap), B_BAD_VALUE)
            << space;
        EXPECT_EQ(Contents(bitmap), before);
    }

    BBitmap bitmap(BRect(0, 0, 16, 16), B_RGBA32);
    Fill(bitmap, 0x42);
    std::vector<uint8> before = Contents(bitmap);
    EXPECT_EQ(BIconUtils::GetVectorIcon(kEyeDropper, kEyeDropperSize, nullptr), B_BAD_VALUE);
    EXPECT_EQ(BIconUtils::GetVectorIcon(nullptr, 10, &bitmap), B_BAD_VALUE);
    // A wrong argument gives B_BAD_VALUE, while icon data that can't be read gives B_BAD_DATA,
    // here with one byte changed and then with the last byte cut off.
    std::vector<uint8> damaged(kEyeDropper, kEyeDropper + kEyeDropperSize);
    damaged[4] = 9;
    EXPECT_EQ(BIconUtils::GetVectorIcon(damaged.data(), damaged.size(), &bitmap), B_BAD_DATA);
    EXPECT_EQ(BIconUtils::GetVectorIcon(kEyeDropper, kEyeDropperSize - 1, &bitmap), B_BAD_DATA);
    // One comparison covers all the refused calls above, as none of them may write to the bitmap.
    EXPECT_EQ(Contents(bitmap), before);
}

// On an image of device scale 2 a bitmap holding a vector icon shows the icon rendered at twice
// the size, not its pixels doubled; once its pixels are changed it is a picture like any other.
TEST(IconUtils, AnIconBitmapIsDrawnAtDeviceResolution)
{
    // The buffer is sized in device pixels, but the clip and the rectangles stay in logical ones:
    // side 17 at scale 2 gives a 34 by 34 buffer with 136 bytes a row.
    auto draw = [](const BBitmap& bitmap, int32 scale, int32 logicalSide) {
        std::vector<uint32> pixels(size_t(logicalSide * scale) * size_t(logicalSide * scale), 0);
        velmoor::PixelBuffer buffer;
        buffer.bits = reinterpret_cast<uint8*>(pixels.data());
        buffer.width = buffer.height = logicalSide * scale;
        buffer.bytesPerRow = buffer.width * 4;
        buffer.scale = scale;
        BRegion clip(BRect(0, 0, logicalSide - 1, logicalSide - 1));
        BRect bounds = bitmap.Bounds();
        clipping_rect whole = {0, 0, bounds.IntegerWidth(), bounds.IntegerHeight()};
        velmoor::Painter(&buffer, &clip).DrawBitmap(&bitmap, whole, whole, velmoor::PaintStyle());
        return pixels;
    };
    BBitmap icon(BRect(0, 0, 16, 16), B_RGBA32);
    ASSERT_EQ(BIconUtils::GetVectorIcon(kEyeDropper, kEyeDropperSize, &icon), B_OK);
    BBitmap large(BRect(0, 0, 33, 33), B_RGBA32);
    ASSERT_EQ(BIconUtils::GetVectorIcon(kEyeDropper, kEyeDropperSize, &large), B_OK);
    std::vector<uint32> scaled = draw(icon, 2, 17);
    // Both drawings cover 34 by 34 device pixels, so they match only if the small icon is rendered
    // from its vector form.
    EXPECT_EQ(scaled, draw(large, 1, 34));
    // Given already drawn, the icon is still drawn anew at the higher scale.
    BBitmap taken(BRect(0, 0, 16, 16), B_RGBA32);
    ASSERT_EQ(BIconUtils::GetVectorIcon(kEyeDropper, kEyeDropperSize, kEyeDropperPixels,
                                        kEyeDropperPixelsSide, &taken),
              B_OK);
    EXPECT_EQ(draw(taken, 2, 17), scaled);

    // The same pixels set anew: only the pixels are left, each a 2 x 2 block.
    BBitmap copy(BRect(0, 0, 16, 16), B_RGBA32);
    ASSERT_EQ(BIconUtils::GetVectorIcon(kEyeDropper, kEyeDropperSize, &copy), B_OK);
    // The bytes are the ones the bitmap already holds, so any change in how it draws comes from
    // the SetBits call itself, not from different pixels.
    copy.SetBits(icon.Bits(), icon.BitsLength(), 0, B_RGBA32);
    std::vector<uint32> blocks = draw(copy, 2, 17);
    EXPECT_NE(blocks, scaled);
    for (int32 y = 0; y < 34; y++) {
        for (int32 x = 0; x < 34; x++) {
            // Halving the device position finds the source pixel: (5, 3) reads bitmap pixel (2,
            // 1).
            const uint8* p =
                static_cast<const uint8*>(icon.Bits()) + (y / 2) * icon.BytesPerRow() + (x / 2) * 4;
            // Blue goes in the lowest byte and alpha in the highest, as a little-endian machine
            // reads the four stored bytes as one uint32.
            uint32 expected =
                uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24;
            ASSERT_EQ(blocks[size_t(y) * 34 + x], expected) << x << ", " << y;
        }
    }
}
