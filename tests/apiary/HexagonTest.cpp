// One hexagon cell on its own: its pixels in a bitmap, unselected and selected, and what it
// reports when pressed.
#include "Hexagon.h"

#include "ColorPickerProtocol.h"

#include <AppDefs.h>
#include <Bitmap.h>
#include <InterfaceDefs.h>
#include <Looper.h>
#include <Message.h>
#include <TypeConstants.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

rgb_color PixelAt(const BBitmap& bitmap, int32 x, int32 y)
{
    const uint8* p = static_cast<const uint8*>(bitmap.Bits()) + y * bitmap.BytesPerRow() + x * 4;
    return make_color(p[2], p[1], p[0], 255);
}

std::string Text(rgb_color c)
{
    return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " +
           std::to_string(c.blue) + ")";
}

// Close to: anti-aliasing may round a half coverage either way.
bool Near(rgb_color a, rgb_color b, int tolerance = 0)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

rgb_color Mix(rgb_color a, rgb_color b)
{
    return make_color(uint8((a.red + b.red) / 2), uint8((a.green + b.green) / 2),
                      uint8((a.blue + b.blue) / 2));
}

// A cell drawn alone into a 19 x 22 bitmap that holds the background color first.
class DrawnCell
{
public:
    DrawnCell(Hexagon* cell, rgb_color background)
        : fBitmap(BRect(0, 0, kHexagonWidth - 1, kHexagonHeight - 1), B_RGB32, true)
    {
        uint8* bits = static_cast<uint8*>(fBitmap.Bits());
        for (int32 y = 0; y < kHexagonHeight; y++) {
            for (int32 x = 0; x < kHexagonWidth; x++) {
                uint8* p = bits + y * fBitmap.BytesPerRow() + x * 4;
                p[0] = background.blue;
                p[1] = background.green;
                p[2] = background.red;
                p[3] = 255;
            }
        }
        fBitmap.AddChild(cell);
        fBitmap.Lock();
        cell->Draw(cell->Bounds());
        cell->Sync();
        fBitmap.Unlock();
    }
    rgb_color At(int32 x, int32 y) const { return PixelAt(fBitmap, x, y); }

private:
    BBitmap fBitmap;
};

const rgb_color kBackground = make_color(1, 2, 3);
const rgb_color kGrey = make_color(127, 127, 127);
const rgb_color kWhite = make_color(255, 255, 255);

TEST(Hexagon, SizeNameAndTheDefaultRedWithItsAlpha)
{
    Hexagon cell;
    EXPECT_EQ(cell.Bounds(), BRect(0, 0, 18, 21));
    EXPECT_STREQ(cell.Name(), "Hexagon");
    EXPECT_EQ(cell.ResizingMode(), 0u);
    EXPECT_EQ(cell.Flags(), uint32(B_WILL_DRAW));
    EXPECT_EQ(cell.ViewColor(), ui_color(B_PANEL_BACKGROUND_COLOR));
    EXPECT_EQ(cell.Color(), make_color(255, 0, 0, 0));
    EXPECT_FALSE(cell.Selected());
    ASSERT_NE(cell.Message(), nullptr);
    EXPECT_EQ(cell.Message()->what, uint32(B_VALUE_CHANGED));

    Hexagon given(make_color(1, 2, 3, 4));
    EXPECT_EQ(given.Color(), make_color(1, 2, 3, 4)) << "the constructor keeps the alpha";
    given.SetColor(make_color(5, 6, 7, 8));
    EXPECT_EQ(given.Color(), make_color(5, 6, 7, 255));
}

// The named pixels of one row through the middle (y 11), the corners, and the top.
TEST(Hexagon, UnselectedIsAFlatHexagonWithItsCornersLeftAlone)
{
    rgb_color color = make_color(10, 200, 30);
    DrawnCell drawn(new Hexagon(color), kBackground);
    struct Pixel
    {
        int32 x, y;
        rgb_color expected;
    } pixels[] = {
        {9, 11, color},       {0, 11, color},       {18, 11, color},       {9, 1, color},
        {9, 20, color},       {0, 6, color},        {18, 15, color},       {0, 0, kBackground},
        {18, 0, kBackground}, {0, 21, kBackground}, {18, 21, kBackground}, {1, 3, kBackground},
        {17, 3, kBackground}, {1, 18, kBackground}, {17, 18, kBackground},
    };
    for (const Pixel& p : pixels) {
        EXPECT_TRUE(Near(drawn.At(p.x, p.y), p.expected))
            << p.x << "," << p.y << ": " << Text(drawn.At(p.x, p.y)) << " instead of "
            << Text(p.expected);
    }
    // A slanted edge is anti-aliased: between the color and what lies under it.
    rgb_color edge = drawn.At(1, 4);
    EXPECT_FALSE(Near(edge, color) || Near(edge, kBackground)) << Text(edge);

    // Never colored: pure red.
    DrawnCell red(new Hexagon(), kBackground);
    EXPECT_TRUE(Near(red.At(9, 11), make_color(255, 0, 0)));
}

TEST(Hexagon, SelectedAddsAGreyOutlineAGreyBandAndAWhiteRingInside)
{
    rgb_color color = make_color(10, 200, 30);
    auto* cell = new Hexagon(color);
    cell->SetSelected(true);
    DrawnCell drawn(cell, kBackground);
    // Left to right through the middle: the outline and the two-pixel band make the first two
    // columns grey (the band covers the outline's inner half), the white ring lies on the
    // edge between the second and third columns, the color from the fourth on.
    struct Pixel
    {
        int32 x;
        rgb_color expected;
    } row[] = {
        {0, kGrey},  {1, Mix(kGrey, kWhite)},  {2, Mix(kWhite, color)},  {3, color},  {9, color},
        {15, color}, {16, Mix(kWhite, color)}, {17, Mix(kGrey, kWhite)}, {18, kGrey},
    };
    for (const Pixel& p : row) {
        EXPECT_TRUE(Near(drawn.At(p.x, 11), p.expected, 2))
            << p.x << ",11: " << Text(drawn.At(p.x, 11)) << " instead of " << Text(p.expected);
    }
    // Top and bottom: grey at the tips, the color two rings in; the corners untouched.
    EXPECT_TRUE(Near(drawn.At(9, 0), kGrey, 2)) << Text(drawn.At(9, 0));
    EXPECT_TRUE(Near(drawn.At(9, 21), kGrey, 2)) << Text(drawn.At(9, 21));
    // Just inside the tips: the band and the ring blend grey into white, then white into the
    // color.
    for (int32 y : {1, 20}) {
        rgb_color band = drawn.At(9, y);
        EXPECT_TRUE(band.red > 127 && band.red == band.blue) << "9," << y << ": " << Text(band);
    }
    for (int32 y : {2, 19}) {
        rgb_color ring = drawn.At(9, y);
        EXPECT_TRUE(ring.red > color.red && ring.green > color.green && ring.blue > color.blue)
            << "9," << y << ": " << Text(ring);
    }
    EXPECT_TRUE(Near(drawn.At(9, 3), color)) << Text(drawn.At(9, 3));
    EXPECT_TRUE(Near(drawn.At(9, 18), color)) << Text(drawn.At(9, 18));
    EXPECT_TRUE(Near(drawn.At(0, 0), kBackground));
    EXPECT_TRUE(Near(drawn.At(18, 21), kBackground));

    // Selected again: the same pixels.
    auto* again = new Hexagon(color);
    again->SetSelected(true);
    again->SetSelected(true);
    EXPECT_TRUE(again->Selected());
    DrawnCell twice(again, kBackground);
    for (int32 x = 0; x < kHexagonWidth; x++)
        EXPECT_TRUE(Near(twice.At(x, 11), drawn.At(x, 11))) << x;
}

TEST(Hexagon, InvokeSendsTheColorAndTheTimeAndKeepsOneOfEach)
{
    auto* target = new velmoor::test::RecordingLooper("target");
    target->Run();
    Hexagon cell(make_color(10, 20, 30, 40));
    cell.SetTarget(target);
    bigtime_t before = system_time();
    ASSERT_EQ(cell.Invoke(), B_OK);
    ASSERT_EQ(cell.Invoke(), B_OK);
    ASSERT_TRUE(target->WaitForCount(2));
    std::vector<BMessage> sent = target->Messages();
    for (const BMessage& message : sent) {
        EXPECT_EQ(message.what, uint32(B_VALUE_CHANGED));
        rgb_color color;
        ASSERT_TRUE(FindColor(&message, kValueField, &color));
        EXPECT_EQ(color, make_color(10, 20, 30, 40)) << "the color as the cell holds it";
        EXPECT_GE(message.GetInt64(kWhenField, 0), before);
    }
    // The model message itself holds one of each, the latest.
    const BMessage* model = cell.Message();
    int32 count = 0;
    type_code type;
    ASSERT_EQ(model->GetInfo(kValueField, &type, &count), B_OK);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(model->GetInfo(kWhenField, &type, &count), B_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(model->GetInt64(kWhenField, 0), sent[1].GetInt64(kWhenField, -1));
    target->Lock();
    target->Quit();
}

} // namespace
