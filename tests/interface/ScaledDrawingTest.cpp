// Drawing into an image of scale 2: logical coordinates become 2 x 2 device pixels, bitmaps are
// scaled by whole pixels without smoothing, outlines and text are rendered at device resolution
// (the same pixels as drawing them twice as large at scale 1).
#include <Bitmap.h>
#include <Font.h>
#include <Region.h>

#include "interface/drawing/FontEngine.h"
#include "interface/drawing/Painter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using velmoor::Painter;
using velmoor::PaintStyle;
using velmoor::PixelBuffer;

// Draws rectangles, a bitmap, a pattern, paths, text and a region into small in-memory images and
// checks the pixels. Image owns the pixels and lends them to a Painter as a PixelBuffer, whose
// scale makes the Painter take logical coordinates, while At() reads device pixels. Expected
// values come from doubled coordinates or from a second image drawn at scale 1. Clips are passed
// by address, so they are locals that outlive their Painter.
constexpr uint32 kWhite = 0xffffffff;

// A B_RGB32 image in memory, white.
class Image
{
public:
    Image(int32 width, int32 height, int32 scale) : fPixels(size_t(width) * size_t(height), kWhite)
    {
        // The buffer points into fPixels, so the vector must not be resized, and a copied Image
        // would still draw into the original's storage.
        fBuffer.bits = reinterpret_cast<uint8*>(fPixels.data());
        fBuffer.width = width;
        fBuffer.height = height;
        fBuffer.bytesPerRow = width * 4;
        fBuffer.scale = scale;
    }
    PixelBuffer* Buffer() { return &fBuffer; }
    uint32 At(int32 x, int32 y) const { return fPixels[size_t(y) * size_t(fBuffer.width) + x]; }
    const std::vector<uint32>& Pixels() const { return fPixels; }
    // The whole image in logical coordinates.
    BRegion Logical() const
    {
        // BRect edges are inclusive, hence the - 1: 20 device pixels at scale 2 give 0 to 9.
        return BRegion(
            BRect(0, 0, fBuffer.width / fBuffer.scale - 1, fBuffer.height / fBuffer.scale - 1));
    }

private:
    std::vector<uint32> fPixels;
    PixelBuffer fBuffer;
};

PaintStyle Black()
{
    PaintStyle style;
    style.high = make_color(0, 0, 0);
    return style;
}

TEST(ScaledDrawingTest, ALogicalRectangleCoversItsDevicePixelsExactly)
{
    Image image(20, 20, 2);
    BRegion clip = image.Logical();
    Painter painter(image.Buffer(), &clip);
    painter.FillRect(2, 3, 4, 4, Black());
    for (int32 y = 0; y < 20; y++) {
        for (int32 x = 0; x < 20; x++) {
            // Both edges are inclusive: logical columns 2 to 4 start at 2 * 2 = 4 and end at 2 * 4
            // + 1 = 9, and rows 3 to 4 run from 6 to 9.
            bool inside = x >= 4 && x <= 9 && y >= 6 && y <= 9;
            EXPECT_EQ(image.At(x, y) == kWhite, !inside) << x << ", " << y;
        }
    }
    // What it touched, in logical pixels, for the window to present.
    clipping_rect touched = painter.Touched();
    EXPECT_EQ(touched.left, 2);
    EXPECT_EQ(touched.top, 3);
    EXPECT_EQ(touched.right, 4);
    EXPECT_EQ(touched.bottom, 4);
}

TEST(ScaledDrawingTest, TheClipIsLogicalToo)
{
    Image image(20, 20, 2);
    BRegion clip(BRect(3, 3, 5, 5));
    Painter painter(image.Buffer(), &clip);
    painter.FillRect(0, 0, 9, 9, Black());
    for (int32 y = 0; y < 20; y++) {
        for (int32 x = 0; x < 20; x++) {
            // The fill covers the whole image, so the clip alone decides: logical 3 to 5 is device
            // 6 to 11.
            bool inside = x >= 6 && x <= 11 && y >= 6 && y <= 11;
            EXPECT_EQ(image.At(x, y) == kWhite, !inside) << x << ", " << y;
        }
    }
}

TEST(ScaledDrawingTest, AnEightBitPictureBecomesExactTwoByTwoBlocks)
{
    // A crayon-like picture: every pixel another index of the system colors.
    constexpr int32 kWidth = 7;
    constexpr int32 kHeight = 5;
    BBitmap picture(BRect(0, 0, kWidth - 1, kHeight - 1), B_CMAP8);
    auto* bits = static_cast<uint8*>(picture.Bits());
    for (int32 y = 0; y < kHeight; y++) {
        // Rows may be padded beyond the 7 pixels, so the offset uses BytesPerRow(). The indices
        // run from 1 to 1 + 28 + 66 = 95 and none repeats.
        for (int32 x = 0; x < kWidth; x++)
            bits[y * picture.BytesPerRow() + x] = uint8(1 + 7 * y + x * 11);
    }
    // Drawing at scale 1 yields the RGB value of each index, so the test needs no color table of
    // its own.
    Image reference(kWidth, kHeight, 1);
    BRegion referenceClip = reference.Logical();
    Painter(reference.Buffer(), &referenceClip)
        .DrawBitmap(&picture, {0, 0, kWidth - 1, kHeight - 1}, {0, 0, kWidth - 1, kHeight - 1},
                    PaintStyle());

    Image image(2 * (kWidth + 3), 2 * (kHeight + 3), 2);
    BRegion clip = image.Logical();
    Painter(image.Buffer(), &clip)
        .DrawBitmap(&picture, {0, 0, kWidth - 1, kHeight - 1},
                    {3, 2, 3 + kWidth - 1, 2 + kHeight - 1}, PaintStyle());
    for (int32 y = 0; y < kHeight; y++) {
        for (int32 x = 0; x < kWidth; x++) {
            uint32 expected = reference.At(x, y);
            // The picture's logical origin is (3, 2), so its pixel (1, 1) begins at device (8, 6).
            int32 dx = 2 * (3 + x);
            int32 dy = 2 * (2 + y);
            for (int32 i = 0; i < 4; i++)
                EXPECT_EQ(image.At(dx + i % 2, dy + i / 2), expected) << x << ", " << y;
        }
    }
    EXPECT_EQ(image.At(5, 5), kWhite);
    EXPECT_EQ(image.At(2 * (3 + kWidth), 4), kWhite);
}

TEST(ScaledDrawingTest, PatternsKeepTheirLogicalPixels)
{
    Image image(32, 32, 2);
    BRegion clip = image.Logical();
    PaintStyle style = Black();
    style.pat = B_MIXED_COLORS;
    Painter(image.Buffer(), &clip).FillRect(0, 0, 15, 15, style);
    for (int32 y = 0; y < 32; y++) {
        for (int32 x = 0; x < 32; x++) {
            // Dividing by 2 first gives the logical pixel: device columns 0 and 1 share one state,
            // 2 and 3 the other, so the checkerboard has squares of 2 x 2.
            bool high = ((x / 2) + (y / 2)) % 2 == 0;
            EXPECT_EQ(image.At(x, y) != kWhite, high) << x << ", " << y;
        }
    }
}

// An outline drawn at scale 2 is the outline twice as large drawn at scale 1, pixel for pixel:
// rendered at device resolution, not blown up.
TEST(ScaledDrawingTest, OutlinesAreRenderedAtDeviceResolution)
{
    velmoor::Path path;
    // The fractions double to 3 and 22.5, so rounding an edge to logical pixels before scaling
    // could show up as a difference.
    path.AddEllipse(1.5f, 2, 14, 11.25f);
    velmoor::Path twice = path.ScaledBy(2);

    Image scaled(40, 40, 2);
    BRegion scaledClip = scaled.Logical();
    Painter scaledPainter(scaled.Buffer(), &scaledClip);
    scaledPainter.FillPath(path, Black());
    scaledPainter.StrokePath(path, 1.5f, false, Black());

    Image direct(40, 40, 1);
    BRegion directClip = direct.Logical();
    Painter directPainter(direct.Buffer(), &directClip);
    directPainter.FillPath(twice, Black());
    // The pen width is no part of the path, so it is doubled by hand from 1.5 to 3.
    directPainter.StrokePath(twice, 3, false, Black());
    EXPECT_EQ(scaled.Pixels(), direct.Pixels());
}

TEST(ScaledDrawingTest, TextIsRenderedAtDeviceResolution)
{
    std::shared_ptr<velmoor::FontFace> face = velmoor::FontFace::Get("", "", B_REGULAR_FACE, 12);
    std::shared_ptr<velmoor::FontFace> large = velmoor::FontFace::Get("", "", B_REGULAR_FACE, 24);
    ASSERT_TRUE(face && large);
    const char* text = "Sharp edges";
    int32 length = static_cast<int32>(std::strlen(text));

    Image scaled(200, 40, 2);
    BRegion scaledClip = scaled.Logical();
    float advance =
        Painter(scaled.Buffer(), &scaledClip).DrawString(face.get(), text, length, 3, 14, Black());
    // The pen moves as far as the text measures at its logical size.
    EXPECT_FLOAT_EQ(advance, face->StringWidth(text, length));

    Image direct(200, 40, 1);
    BRegion directClip = direct.Logical();
    Painter(direct.Buffer(), &directClip).DrawString(large.get(), text, length, 6, 28, Black());
    EXPECT_EQ(scaled.Pixels(), direct.Pixels());

    // Not the 1x text blown up: that has only uniform 2 x 2 blocks, this has edges within them.
    int32 splitBlocks = 0;
    // Steps of 2 land on the top left corner of each logical pixel's block, 100 x 20 of them; a
    // block counts once if one of its other three pixels differs.
    for (int32 y = 0; y < 40; y += 2) {
        for (int32 x = 0; x < 200; x += 2) {
            uint32 first = scaled.At(x, y);
            if (scaled.At(x + 1, y) != first || scaled.At(x, y + 1) != first ||
                scaled.At(x + 1, y + 1) != first)
                splitBlocks++;
        }
    }
    EXPECT_GT(splitBlocks, 20);
}

TEST(ScaledDrawingTest, ViewColorFillsAreScaled)
{
    Image image(12, 12, 2);
    BRegion region(BRect(1, 1, 2, 4));
    // There is no Painter and no clip here: the region itself is logical, so columns 1 to 2 and
    // rows 1 to 4 become device 2 to 5 and 2 to 9.
    velmoor::FillWithColor(image.Buffer(), region, make_color(0, 0, 0));
    for (int32 y = 0; y < 12; y++) {
        for (int32 x = 0; x < 12; x++) {
            bool inside = x >= 2 && x <= 5 && y >= 2 && y <= 9;
            EXPECT_EQ(image.At(x, y) == kWhite, !inside) << x << ", " << y;
        }
    }
}

} // namespace
