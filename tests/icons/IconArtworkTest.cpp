// The icons the programs carry: the eyedropper's two looks and the programs' own icon.
#include "IconTestSupport.h"

#include <EyeDropperIcons.h>

#include <fstream>
#include <iterator>

using namespace icontest;

namespace {

// One eyedropper icon in binary form. The name only labels the trace, so a failure says which look
// it belongs to.
struct Look
{
    const char* name;
    const uint8* data;
    size_t size;
};

const Look kLooks[] = {
    {"normal", kEyeDropper, kEyeDropperSize},
    {"pressed", kEyeDropperColor, kEyeDropperColorSize},
};

// Pixels where blue clearly leads: the pressed look's colored glass.
int32 CountBlue(const Raster& raster)
{
    int32 count = 0;
    for (int32 y = 0; y < raster.height; y++) {
        for (int32 x = 0; x < raster.width; x++) {
            Pixel p = raster.At(x, y);
            // The sum is done in int, so a strong red cannot wrap round: red 200 asks for blue
            // above 280, which no 8-bit channel reaches.
            count += p.alpha > 128 && p.blue > p.red + 80;
        }
    }
    return count;
}

std::vector<uint8> ReadFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    // The empty braces are the end-of-stream iterator. A file that cannot be opened gives an empty
    // vector, not an error, so the caller has to check the size.
    return std::vector<uint8>(std::istreambuf_iterator<char>(file), {});
}

} // namespace

TEST(IconArtwork, EyedropperLooksAreDiagonalWithAClearSilhouette)
{
    for (const Look& look : kLooks) {
        SCOPED_TRACE(look.name);
        // This must be fatal, as the next check reads the first four bytes.
        ASSERT_GT(look.size, 5u);
        EXPECT_EQ(std::string(look.data, look.data + 4), "ncif");
        for (int32 size : {16, 17, 64}) {
            SCOPED_TRACE(size);
            Raster raster = Render(look.data, look.size, size, size);
            int32 last = size - 1;
            // The dropper lies from the lower left to the upper right.
            EXPECT_EQ(raster.Alpha(0, 0), 0);
            EXPECT_EQ(raster.Alpha(last, last), 0);
            // At size 16 these two points are (3, 3) and (11, 11), on the diagonal the dropper
            // does not follow.
            EXPECT_EQ(raster.Alpha(last / 4, last / 4), 0);
            EXPECT_EQ(raster.Alpha(last * 3 / 4, last * 3 / 4), 0);
            EXPECT_EQ(raster.Alpha(size / 2, size / 2), 255);
            // The bulb near the upper right is dark rubber, the glass lighter.
            Pixel bulb = raster.At(size * 13 / 16, size * 3 / 16);
            EXPECT_EQ(bulb.alpha, 255);
            EXPECT_LT(bulb.red + bulb.green + bulb.blue, 3 * 110) << bulb;
            int32 partial = 0;
            for (int32 y = 0; y < size; y++) {
                for (int32 x = 0; x < size; x++)
                    partial += raster.Alpha(x, y) > 0 && raster.Alpha(x, y) < 255;
            }
            // At least one partly covered pixel per row on average; an outline with hard steps
            // would have none.
            EXPECT_GE(partial, size);
        }
    }
}

TEST(IconArtwork, PressedLookFillsTheGlassWithinTheSameSilhouette)
{
    for (int32 size : {17, 64}) {
        SCOPED_TRACE(size);
        Raster normal = Render(kEyeDropper, kEyeDropperSize, size, size);
        Raster pressed = Render(kEyeDropperColor, kEyeDropperColorSize, size, size);
        int32 differentShape = 0;
        for (int32 y = 0; y < size; y++) {
            for (int32 x = 0; x < size; x++) {
                // Coverage is cut at one half, so a slightly different edge alpha does not count
                // as another shape.
                differentShape += (normal.Alpha(x, y) > 127) != (pressed.Alpha(x, y) > 127);
                // Stricter than the count above: both looks must touch exactly the same pixels,
                // however faintly.
                EXPECT_EQ(normal.Alpha(x, y) == 0, pressed.Alpha(x, y) == 0) << x << "," << y;
            }
        }
        EXPECT_EQ(differentShape, 0);
        EXPECT_EQ(CountBlue(normal), 0);
        // The least amount grows with the side: 4 pixels at 17, 16 at 64.
        EXPECT_GE(CountBlue(pressed), size / 4);
    }
}

TEST(IconArtwork, ProgramIconIsAColorfulRoundMotif)
{
    std::vector<uint8> data = ReadFile(VELMOOR_PICKER_ICON);
    ASSERT_GT(data.size(), 5u) << VELMOOR_PICKER_ICON;
    for (int32 size : {16, 32, 64}) {
        SCOPED_TRACE(size);
        Raster raster = Render(data, size, size);
        int32 last = size - 1;
        EXPECT_EQ(raster.Alpha(0, 0), 0);
        EXPECT_EQ(raster.Alpha(0, last), 0);
        EXPECT_EQ(raster.Alpha(last, last), 0);
        // Around the wheel every hue shows: some pixel leads in each channel.
        int32 reds = 0, greens = 0, blues = 0;
        for (int32 y = 0; y < size; y++) {
            for (int32 x = 0; x < size; x++) {
                Pixel p = raster.At(x, y);
                // Edge pixels are left out, so only fully opaque color is counted.
                if (p.alpha < 255)
                    continue;
                // A mixed color counts for no channel: (200, 150, 0) fails here because 200 is not
                // above 210, and fails for green because 150 is not above 240.
                reds += p.red > p.green + 60 && p.red > p.blue + 60;
                greens += p.green > p.red + 40 && p.green > p.blue + 40;
                blues += p.blue > p.red + 60 && p.blue > p.green + 20;
            }
        }
        EXPECT_GT(reds, 0);
        EXPECT_GT(greens, 0);
        EXPECT_GT(blues, 0);
    }
}
