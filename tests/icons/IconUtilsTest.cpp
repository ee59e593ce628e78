// BIconUtils::GetVectorIcon: icons into bitmaps of the color spaces the programs use.
#include "IconTestSupport.h"

#include <Bitmap.h>
#include <EyeDropperIcons.h>
#include <IconUtils.h>

#include <cstring>

using namespace icontest;

namespace {

Pixel BitmapPixel(const BBitmap& bitmap, int32 x, int32 y)
{
    const uint8* p = static_cast<const uint8*>(bitmap.Bits()) + y * bitmap.BytesPerRow() + x * 4;
    return Pixel{p[0], p[1], p[2], p[3]};
}

void Fill(BBitmap& bitmap, uint8 value)
{
    memset(bitmap.Bits(), value, bitmap.BitsLength());
}

std::vector<uint8> Contents(const BBitmap& bitmap)
{
    const uint8* bits = static_cast<const uint8*>(bitmap.Bits());
    return std::vector<uint8>(bits, bits + bitmap.BitsLength());
}

} // namespace

TEST(IconUtils, RendersTheEyedropperIntoTheButtonsBitmap)
{
    BBitmap bitmap(BRect(0, 0, 16, 16), B_RGBA32);
    ASSERT_EQ(bitmap.InitCheck(), B_OK);
    Fill(bitmap, 0x77);
    ASSERT_EQ(BIconUtils::GetVectorIcon(kEyeDropper, kEyeDropperSize, &bitmap), B_OK);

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

TEST(IconUtils, DrawsOverTheContentsOfAnOpaqueBitmap)
{
    BBitmap bitmap(BRect(0, 0, 16, 16), B_RGB32);
    ASSERT_EQ(bitmap.InitCheck(), B_OK);
    Fill(bitmap, 216);
    ASSERT_EQ(BIconUtils::GetVectorIcon(kEyeDropperColor, kEyeDropperColorSize, &bitmap), B_OK);
    Pixel corner = BitmapPixel(bitmap, 0, 0);
    EXPECT_EQ(corner.red, 216);
    EXPECT_EQ(corner.blue, 216);
    EXPECT_EQ(corner.alpha, 255);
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
    std::vector<uint8> damaged(kEyeDropper, kEyeDropper + kEyeDropperSize);
    damaged[4] = 9;
    EXPECT_EQ(BIconUtils::GetVectorIcon(damaged.data(), damaged.size(), &bitmap), B_BAD_DATA);
    EXPECT_EQ(BIconUtils::GetVectorIcon(kEyeDropper, kEyeDropperSize - 1, &bitmap), B_BAD_DATA);
    EXPECT_EQ(Contents(bitmap), before);
}
