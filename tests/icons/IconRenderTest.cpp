// Rendering: named pixels of small icons compiled from source, at the sizes the programs use.
#include "IconTestSupport.h"

#include <EyeDropperIcons.h>

using namespace icontest;
using velmoor::icons::Compositing;
using velmoor::icons::kMaxRenderSize;

namespace {

// The edges at 16 and 48 fall between pixels at side 64 and, divided by 4, at side 16 as well, so
// no pixel is partly covered.
const char* kSquare = R"(
    style red #ff0000
    path square { rect 16 16 32 32 }
    shape fill red square
)";

const char* kDisc = R"(
    style red #ff0000
    path disc { circle 32 32 20 }
    shape fill red disc
)";

// The blue value 0x60 is what the scaling test looks for in the pixels.
const char* kWholeCanvas = R"(
    style ink #204060
    path all { rect 0 0 64 64 }
    shape fill ink all
)";

// Counts the pixels that are neither empty nor full, which is how the tests tell soft edges from
// hard ones.
int32 CountPartial(const Raster& raster)
{
    int32 count = 0;
    for (int32 y = 0; y < raster.height; y++) {
        for (int32 x = 0; x < raster.width; x++) {
            uint8 alpha = raster.Alpha(x, y);
            count += alpha > 0 && alpha < 255;
        }
    }
    return count;
}

} // namespace

TEST(IconRender, SquareCoversExactlyItsPixelsAt16And64)
{
    std::vector<uint8> data = Compile(kSquare);
    struct Case
    {
        int32 size, first, last; // the square's first and last pixel column and row
    };
    // The square ends at 48, so its last column is 47; at side 16 it runs from 4 to 12, with 11 as
    // the last.
    for (Case c : {Case{64, 16, 47}, Case{16, 4, 11}}) {
        Raster raster = Render(data, c.size, c.size);
        SCOPED_TRACE(c.size);
        EXPECT_EQ(raster.Alpha(0, 0), 0);
        EXPECT_EQ(raster.Alpha(c.size - 1, c.size - 1), 0);
        // The neighbors just outside catch a square that is shifted or one pixel too large.
        EXPECT_EQ(raster.Alpha(c.first - 1, c.first), 0);
        EXPECT_EQ(raster.Alpha(c.last + 1, c.last), 0);
        for (int32 at : {c.first, c.size / 2, c.last}) {
            Pixel pixel = raster.At(at, at);
            EXPECT_EQ(pixel.alpha, 255) << pixel;
            EXPECT_EQ(pixel.red, 255) << pixel;
            EXPECT_EQ(pixel.green, 0) << pixel;
            EXPECT_EQ(pixel.blue, 0) << pixel;
        }
        EXPECT_EQ(CountPartial(raster), 0);
    }
}

TEST(IconRender, CurvedEdgesAreAntiAliasedWithStraightColor)
{
    std::vector<uint8> data = Compile(kDisc);
    struct Case
    {
        int32 size;
        int32 diagonal; // a pixel the rim crosses on the diagonal
    };
    // On the diagonal the rim lies 20 / sqrt(2) = 14.1 from the middle, at 46.1 on the canvas.
    // That is inside pixel 46 at side 64 and, divided by 4, at 11.5 inside pixel 11 at side 16.
    for (Case c : {Case{64, 46}, Case{16, 11}}) {
        SCOPED_TRACE(c.size);
        Raster raster = Render(data, c.size, c.size);
        EXPECT_EQ(raster.Alpha(0, 0), 0);
        EXPECT_EQ(raster.Alpha(c.size / 2, c.size / 2), 255);
        uint8 rim = raster.Alpha(c.diagonal, c.diagonal);
        EXPECT_GT(rim, 0);
        EXPECT_LT(rim, 255);
        EXPECT_GE(CountPartial(raster), c.size / 2);
        // Partly covered pixels keep the full color: the alpha is not left multiplied in.
        for (int32 y = 0; y < c.size; y++) {
            for (int32 x = 0; x < c.size; x++) {
                Pixel pixel = raster.At(x, y);
                // With the alpha multiplied in, a half covered pixel would show red near 128.
                // Untouched pixels stay zero in color too.
                EXPECT_EQ(pixel.red, pixel.alpha == 0 ? 0 : 255) << x << "," << y << " " << pixel;
                EXPECT_EQ(pixel.green, 0);
            }
        }
    }
}

TEST(IconRender, TranslucentStylesGiveStraightAlpha)
{
    // The last two digits of the color are its alpha, 0x80 or 128.
    Raster raster = Render(Compile(R"(
        style half #ff804080
        path all { rect 0 0 64 64 }
        shape fill half all
    )"),
                           16, 16);
    Pixel pixel = raster.At(8, 8);
    EXPECT_EQ(pixel.alpha, 128);
    EXPECT_EQ(pixel.red, 255);
    // The tolerance of 1 leaves room for rounding; a premultiplied result would be near 64 and
    // fail.
    EXPECT_NEAR(pixel.green, 128, 1);
    EXPECT_NEAR(pixel.blue, 64, 1);
}

TEST(IconRender, CanvasIsScaledToTheWholeBitmap)
{
    std::vector<uint8> whole = Compile(kWholeCanvas);
    std::vector<uint8> quadrant = Compile(R"(
        style ink #000000
        path corner { rect 32 32 32 32 }
        shape fill ink corner
    )");
    struct Size
    {
        int32 width, height;
    };
    // Besides the usual sides this takes a single pixel, an odd side and bitmaps that are not
    // square, where a wrong scale would leave a border row or column partly covered.
    for (Size size : {Size{1, 1}, Size{16, 16}, Size{17, 17}, Size{64, 64}, Size{40, 20},
                      Size{3, 100}, Size{256, 256}}) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        Raster raster = Render(whole, size.width, size.height);
        int32 covered = 0;
        for (int32 y = 0; y < size.height; y++) {
            for (int32 x = 0; x < size.width; x++)
                covered += raster.At(x, y).alpha == 255 && raster.At(x, y).blue == 0x60;
        }
        EXPECT_EQ(covered, size.width * size.height);
    }
    // Each side scales on its own: the lower right quarter of a 40 x 20 bitmap.
    Raster raster = Render(quadrant, 40, 20);
    // The corner starts at (32, 32), half the canvas, so at column 20 and row 10. The last two
    // checks lie one pixel to the left of it and one above.
    EXPECT_EQ(raster.Alpha(20, 10), 255);
    EXPECT_EQ(raster.Alpha(39, 19), 255);
    EXPECT_EQ(raster.Alpha(19, 19), 0);
    EXPECT_EQ(raster.Alpha(39, 9), 0);
}

TEST(IconRender, GradientsRunAcrossTheirShape)
{
    Raster linear = Render(Compile(R"(
        style ramp linear 0 0 64 0  0 #000000  1 #ffffff
        path all { rect 0 0 64 64 }
        shape fill ramp all
    )"),
                           64, 64);
    // Pixels are not sampled exactly at the ends of the ramp: the middle of the first is 0.5 / 64
    // along, about 2 of 255, so the bounds leave some room.
    EXPECT_LT(linear.At(0, 32).red, 8);
    EXPECT_GT(linear.At(63, 32).red, 247);
    for (int32 x = 1; x < 64; x++)
        EXPECT_GE(linear.At(x, 10).red, linear.At(x - 1, 10).red) << x;
    // The ramp is horizontal, so a column has the same color from top to bottom.
    EXPECT_EQ(linear.At(31, 0).red, linear.At(31, 63).red);

    Raster radial = Render(Compile(R"(
        style glow radial 32 32 32  0 #ffffff  1 #0000ff
        path all { rect 0 0 64 64 }
        shape fill glow all
    )"),
                           32, 32);
    // In this 32 x 32 bitmap the center is at 16 and the radius is 16. The middle of pixel (16,
    // 16) is 0.7 away, which gives red about 244; pixel (0, 16) is 15.5 away, which gives about 8.
    EXPECT_GT(radial.At(16, 16).red, 240);
    EXPECT_LT(radial.At(0, 16).red, 20);
    // Both stops have full blue, so only red and green fade.
    EXPECT_EQ(radial.At(0, 16).blue, 255);
}

TEST(IconRender, StrokesFollowWidthAndCap)
{
    struct Case
    {
        const char* cap;
        bool coversBeyondEnd; // pixel 6 lies before the line's start at 8
    };
    // A butt cap stops at 8. The other two reach half the width further, to 6, and cover at least
    // part of pixel (6, 31).
    for (Case c : {Case{"butt", false}, Case{"round", true}, Case{"square", true}}) {
        SCOPED_TRACE(c.cap);
        Raster raster = Render(Compile(std::string(R"(
            style ink #000000
            path line { M 8 32  L 56 32 }
            shape stroke ink line width 4 cap )") +
                                       c.cap),
                               64, 64);
        // A width of 4 about y = 32 covers 30 to 34, which are the rows 30 to 33 in full.
        for (int32 y = 30; y <= 33; y++)
            EXPECT_EQ(raster.Alpha(32, y), 255) << y;
        EXPECT_EQ(raster.Alpha(32, 29), 0);
        EXPECT_EQ(raster.Alpha(32, 34), 0);
        EXPECT_EQ(raster.Alpha(6, 31) > 0, c.coversBeyondEnd);
    }
}

TEST(IconRender, FillRulesDecideHoles)
{
    struct Case
    {
        const char* option;
        uint8 middleAlpha;
    };
    // The inner square lies inside both rectangles. Their windings add up, so the default rule
    // fills it, while the even-odd rule sees two crossings and leaves a hole. Pixel (12, 12) is
    // inside the outer one only and is filled either way.
    for (Case c : {Case{"", 255}, Case{"evenodd", 0}}) {
        SCOPED_TRACE(c.option);
        Raster raster = Render(Compile(std::string(R"(
            style ink #000000
            path frame { rect 8 8 48 48  rect 24 24 16 16 }
            shape fill ink frame )") + c.option),
                               64, 64);
        EXPECT_EQ(raster.Alpha(32, 32), c.middleAlpha);
        EXPECT_EQ(raster.Alpha(12, 12), 255);
    }
}

TEST(IconRender, TransformsMoveShapesAndTheirGradients)
{
    Raster moved = Render(Compile(R"(
        style ramp linear 0 0 16 0  0 #000000  1 #ffffff
        path box { rect 0 0 16 16 }
        shape fill ramp box translate 32 32
    )"),
                          64, 64);
    EXPECT_EQ(moved.Alpha(8, 8), 0);
    EXPECT_EQ(moved.Alpha(40, 40), 255);
    // The ramp now runs from 32 to 48. Pixel 33 is 1.5 / 16 along it, red about 24, and pixel 46
    // is 14.5 / 16 along, about 231. Had the gradient stayed at 0 to 16, both would be white.
    EXPECT_LT(moved.At(33, 40).red, 32);
    EXPECT_GT(moved.At(46, 40).red, 224);

    // A quarter turn clockwise about the middle takes the top left corner to the top right.
    Raster turned = Render(Compile(R"(
        style ink #000000
        path box { rect 0 0 16 16 }
        shape fill ink box rotate 90 32 32
    )"),
                           64, 64);
    EXPECT_EQ(turned.Alpha(8, 8), 0);
    // (8, 8) lies at (-24, -24) from the middle; with y pointing down the turn makes that (24,
    // -24), which is (56, 8).
    EXPECT_EQ(turned.Alpha(56, 8), 255);
}

TEST(IconRender, LevelOfDetailPicksShapesBySize)
{
    // The red and blue shapes meet without a gap: both limits are inclusive, so 24 is still red
    // and 25 already blue. The third shape's range is not reached by the sizes tried here.
    std::vector<uint8> data = Compile(R"(
        style red #ff0000
        style blue #0000ff
        path all { rect 0 0 64 64 }
        shape fill red all maxsize 24
        shape fill blue all minsize 25
        shape fill blue all minsize 200 maxsize 210
    )");
    struct Case
    {
        int32 width, height;
        bool red;
    };
    // 100 x 20 is red because the smaller side decides; by the width of 100 it would be blue.
    for (Case c : {Case{16, 16, true}, Case{24, 24, true}, Case{25, 25, false}, Case{64, 64, false},
                   Case{100, 20, true}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        Pixel pixel = Render(data, c.width, c.height).At(c.width / 2, c.height / 2);
        EXPECT_EQ(pixel.alpha, 255);
        EXPECT_EQ(pixel.red, c.red ? 255 : 0);
        EXPECT_EQ(pixel.blue, c.red ? 0 : 255);
    }
}

TEST(IconRender, LaterShapesLieOverEarlierOnes)
{
    Pixel pixel = Render(Compile(R"(
        style red #ff0000
        style green #00ff00
        path all { rect 0 0 64 64 }
        shape fill red all
        shape fill green all
    )"),
                         8, 8)
                      .At(4, 4);
    EXPECT_EQ(pixel.green, 255);
    EXPECT_EQ(pixel.red, 0);
}

TEST(IconRender, RenderingIsRepeatableAndKeepsRowPadding)
{
    Raster first = Render(kEyeDropper, kEyeDropperSize, 17, 17);
    Raster second = Render(kEyeDropper, kEyeDropperSize, 17, 17);
    // Two runs into separate bitmaps must agree byte for byte, not just look alike.
    EXPECT_EQ(first.bytes, second.bytes);

    constexpr uint8 kPadding = 0xab;
    // Rows are 80 bytes long, 68 of pixels and 12 of padding filled with a recognizable value.
    Raster padded(17, 17, 17 * 4 + 12, kPadding);
    ASSERT_EQ(velmoor::icons::Render(kEyeDropper, kEyeDropperSize, padded.bytes.data(), 17, 17,
                                     padded.bytesPerRow),
              B_OK);
    for (int32 y = 0; y < 17; y++) {
        for (int32 x = 0; x < 17; x++) {
            Pixel a = padded.At(x, y), b = first.At(x, y);
            // Compares the four bytes of a pixel, so a longer row must not change the drawing
            // either.
            ASSERT_EQ(memcmp(&a, &b, 4), 0) << x << "," << y;
        }
        for (int32 i = 17 * 4; i < padded.bytesPerRow; i++)
            ASSERT_EQ(padded.bytes[y * padded.bytesPerRow + i], kPadding) << y;
    }
}

TEST(IconRender, CompositingOverOpaquePixelsBlends)
{
    std::vector<uint8> data = Compile(R"(
        style veil #ffffff80
        style ink #000000
        path left { rect 0 0 32 64 }
        path dot { rect 48 0 16 16 }
        shape fill veil left
        shape fill ink dot
    )");
    Raster raster(16, 16);
    for (size_t i = 0; i < raster.bytes.size(); i += 4) {
        raster.bytes[i] = raster.bytes[i + 1] = raster.bytes[i + 2] = 100;
        // An alpha of 7 in the target must have no influence: this mode treats the target as
        // opaque and leaves 255 everywhere, even where nothing is drawn.
        raster.bytes[i + 3] = 7;
    }
    ASSERT_EQ(velmoor::icons::Render(data.data(), data.size(), raster.bytes.data(), 16, 16,
                                     raster.bytesPerRow, Compositing::kOverOpaque),
              B_OK);
    // At side 16 the veil covers the columns 0 to 7 and the dot the columns 12 to 15 of the rows 0
    // to 3, so (10, 10) is under neither.
    Pixel veiled = raster.At(2, 8), untouched = raster.At(10, 10), inked = raster.At(14, 1);
    EXPECT_NEAR(veiled.red, 178, 1) << veiled; // 100 + (255 - 100) / 2
    EXPECT_EQ(veiled.alpha, 255);
    EXPECT_EQ(untouched.red, 100);
    EXPECT_EQ(untouched.alpha, 255);
    EXPECT_EQ(inked.red, 0);
}

TEST(IconRender, UnusableTargetsAndDamagedDataLeaveThePixelsAlone)
{
    std::vector<uint8> data = Compile(kSquare);
    struct Case
    {
        const char* what;
        int32 width, height, bytesPerRow;
        bool nullPixels;
        status_t expected;
    };
    // The buffer is always 16 x 16, so the refusal has to come before the first write. A row of 16
    // pixels needs 64 bytes, which makes 63 just too short.
    const Case cases[] = {
        {"no pixels", 16, 16, 64, true, B_BAD_VALUE},
        {"zero width", 0, 16, 64, false, B_BAD_VALUE},
        {"negative height", 16, -1, 64, false, B_BAD_VALUE},
        {"too wide", kMaxRenderSize + 1, 1, (kMaxRenderSize + 1) * 4, false, B_BAD_VALUE},
        {"short rows", 16, 16, 63, false, B_BAD_VALUE},
        {"negative rows", 16, 16, -64, false, B_BAD_VALUE},
    };
    for (const Case& c : cases) {
        Raster raster(16, 16, 0, 0x5a);
        std::vector<uint8> before = raster.bytes;
        EXPECT_EQ(velmoor::icons::Render(data.data(), data.size(),
                                         c.nullPixels ? nullptr : raster.bytes.data(), c.width,
                                         c.height, c.bytesPerRow),
                  c.expected)
            << c.what;
        EXPECT_EQ(raster.bytes, before) << c.what;
    }

    std::vector<uint8> damaged = data;
    // With the last byte gone the data no longer decodes, and Render must notice that before it
    // touches the bitmap.
    damaged.pop_back();
    Raster raster(16, 16, 0, 0x5a);
    std::vector<uint8> before = raster.bytes;
    EXPECT_EQ(
        velmoor::icons::Render(damaged.data(), damaged.size(), raster.bytes.data(), 16, 16, 64),
        B_BAD_DATA);
    EXPECT_EQ(raster.bytes, before);

    // An icon built in code is checked too before it is drawn.
    velmoor::icons::Icon icon;
    ASSERT_EQ(velmoor::icons::Decode(data.data(), data.size(), icon), B_OK);
    // The icon has a single path, so index 3 points past the end. Decode never saw this change, so
    // Render has to find it by itself.
    icon.shapes[0].paths = {3};
    EXPECT_EQ(velmoor::icons::Render(icon, raster.bytes.data(), 16, 16, 64), B_BAD_DATA);
    EXPECT_EQ(raster.bytes, before);
}
