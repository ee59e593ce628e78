// Bitmaps: color spaces, rows, conversions and views inside a bitmap.
#include <Bitmap.h>
#include <Screen.h>
#include <View.h>

#include "DrawingTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using velmoor::test::PixelAt;

namespace {

// A row takes width times bytes per pixel, rounded up to a multiple of four: 5 pixels of B_RGB24
// need 15 bytes and get 16, 3 of B_RGB16 need 6 and get 8, while 20 of B_CMAP8 need no padding.
TEST(BitmapTest, RowsArePaddedToFourBytes)
{
    struct Case
    {
        color_space space;
        int32 width;
        int32 bytesPerRow;
    };
    const Case cases[] = {
        {B_RGB32, 17, 68}, {B_RGBA32, 1, 4}, {B_RGB24, 5, 16},  {B_RGB16, 3, 8},   {B_RGB15, 2, 4},
        {B_RGBA15, 5, 12}, {B_GRAY8, 5, 8},  {B_CMAP8, 20, 20}, {B_CMAP8, 21, 24},
    };
    for (const Case& c : cases) {
        // A BRect includes its right and bottom edges, so width - 1 gives the wanted width, and 0
        // to 9 makes the ten rows used for BitsLength.
        BBitmap bitmap(BRect(0, 0, c.width - 1, 9), c.space);
        ASSERT_EQ(bitmap.InitCheck(), B_OK) << c.space;
        EXPECT_EQ(bitmap.BytesPerRow(), c.bytesPerRow) << c.space;
        EXPECT_EQ(bitmap.BitsLength(), c.bytesPerRow * 10) << c.space;
        EXPECT_EQ(bitmap.ColorSpace(), c.space);
        EXPECT_NE(bitmap.Bits(), nullptr);
    }
}

TEST(BitmapTest, BadBitmapsReportWhy)
{
    // A right edge of -1 with a left edge of 0 is a width of zero.
    EXPECT_EQ(BBitmap(BRect(0, 0, -1, 5), B_RGB32).InitCheck(), B_BAD_VALUE);
    EXPECT_EQ(BBitmap(BRect(0, 0, 5, 5), B_NO_COLOR_SPACE).InitCheck(), B_BAD_VALUE);
    EXPECT_EQ(BBitmap(BRect(0, 0, 5, 5), B_CMAP8, true).InitCheck(), B_BAD_VALUE)
        << "views draw only into 32-bit bitmaps";
    // A million pixels each way at four bytes each is about 4 * 10^12 bytes, far beyond what an
    // int32 length can say. Which error is reported is left open, but there must be no bits.
    BBitmap huge(BRect(0, 0, 1e6, 1e6), B_RGB32);
    EXPECT_NE(huge.InitCheck(), B_OK);
    EXPECT_EQ(huge.Bits(), nullptr);
}

TEST(BitmapTest, SetBitsConvertsFromEveryColorSpace)
{
    struct Case
    {
        color_space space;
        std::vector<uint8> bytes; // one pixel
        rgb_color expected;
    };
    // The bytes are in memory order with the low byte first: B_RGB32 is blue, green, red, alpha,
    // and {0x00, 0xf8} is 0xf800, the five red bits of B_RGB16. Full bits widen to 255. Spaces
    // without alpha come out opaque, whereas B_RGBA15 has an alpha bit, which is clear in 0x001f
    // and gives 0. Bytes after the first pixel are row padding.
    const Case cases[] = {
        {B_RGB32, {10, 20, 30, 40}, make_color(30, 20, 10, 40)},
        {B_RGBA32, {1, 2, 3, 4}, make_color(3, 2, 1, 4)},
        {B_RGB24, {10, 20, 30, 0}, make_color(30, 20, 10, 255)},
        {B_RGB16, {0xff, 0xff, 0, 0}, make_color(255, 255, 255, 255)},
        {B_RGB16, {0x00, 0xf8, 0, 0}, make_color(255, 0, 0, 255)},
        {B_RGB16, {0xe0, 0x07, 0, 0}, make_color(0, 255, 0, 255)},
        {B_RGB15, {0x00, 0x7c, 0, 0}, make_color(255, 0, 0, 255)},
        {B_RGBA15, {0x1f, 0x00, 0, 0}, make_color(0, 0, 255, 0)},
        {B_GRAY8, {77, 0, 0, 0}, make_color(77, 77, 77, 255)},
        {B_CMAP8, {0, 0, 0, 0}, make_color(0, 0, 0, 255)},
        {B_CMAP8, {27, 0, 0, 0}, make_color(216, 216, 216, 255)}, // the panel grey
    };
    for (const Case& c : cases) {
        BBitmap bitmap(BRect(0, 0, 0, 0), B_RGBA32);
        bitmap.SetBits(c.bytes.data(), static_cast<int32>(c.bytes.size()), 0, c.space);
        EXPECT_EQ(PixelAt(bitmap, 0, 0), c.expected) << "from " << c.space;
    }
}

TEST(BitmapTest, ColorMappedBitmapKeepsIndicesAndRoundTrips)
{
    // A 20-column picture of 45 rows, as the crayons use.
    std::vector<uint8> picture(20 * 45);
    for (size_t i = 0; i < picture.size(); i++)
        picture[i] = static_cast<uint8>(i % 3 == 0 ? 255 : (i % 3 == 1 ? 0 : 27));
    BBitmap bitmap(BRect(0, 0, 19, 44), B_CMAP8);
    bitmap.SetBits(picture.data(), static_cast<int32>(picture.size()), 0, B_CMAP8);
    // Comparing the memory as a whole works because rows of 20 bytes are a multiple of four and
    // have no padding.
    EXPECT_EQ(std::memcmp(bitmap.Bits(), picture.data(), picture.size()), 0);

    // Through 32 bits and back: the transparent index survives, colors map to themselves.
    BBitmap wide(BRect(0, 0, 19, 44), B_RGB32);
    ASSERT_EQ(wide.ImportBits(&bitmap), B_OK);
    EXPECT_EQ(PixelAt(wide, 0, 0), B_TRANSPARENT_COLOR);
    BBitmap back(BRect(0, 0, 19, 44), B_CMAP8);
    ASSERT_EQ(back.ImportBits(&wide), B_OK);
    EXPECT_EQ(std::memcmp(back.Bits(), picture.data(), picture.size()), 0);
}

// The bitmap has two rows of four bytes. Offset 4 is the start of the second, so 1 to 4 land in
// bytes 4 to 7, and 5 to 8 would lie past the end and are dropped. Byte 0 keeps the zero of a new
// bitmap.
TEST(BitmapTest, SetBitsStartsAtTheOffsetAndIgnoresWhatDoesNotFit)
{
    BBitmap bitmap(BRect(0, 0, 3, 1), B_GRAY8);
    const uint8 row[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    bitmap.SetBits(row, 8, 4, B_GRAY8);
    const uint8* bits = static_cast<const uint8*>(bitmap.Bits());
    EXPECT_EQ(bits[0], 0);
    EXPECT_EQ(bits[4], 1);
    EXPECT_EQ(bits[7], 4);
    EXPECT_EQ(bitmap.ImportBits(nullptr, 4, B_ANY_BYTES_PER_ROW, 0, B_GRAY8), B_BAD_VALUE);
}

TEST(BitmapTest, SystemColorMapHasTheNamedEntries)
{
    BScreen screen;
    EXPECT_EQ(screen.ColorForIndex(0), make_color(0, 0, 0));
    rgb_color dark = screen.ColorForIndex(9);
    rgb_color middle = screen.ColorForIndex(16);
    rgb_color light = screen.ColorForIndex(27);
    EXPECT_LT(dark.red, 100);
    EXPECT_EQ(middle, make_color(128, 128, 128));
    // Pinned loosely, within 8, while the next line asks for a true grey in its red and green.
    EXPECT_NEAR(light.red, 216, 8);
    EXPECT_EQ(light.red, light.green);
    rgb_color wood = screen.ColorForIndex(91);
    EXPECT_GT(wood.red, wood.green);
    EXPECT_GT(wood.green, wood.blue);
    EXPECT_EQ(screen.ColorForIndex(255), B_TRANSPARENT_COLOR);
    // Every entry but the transparent one is its own nearest index.
    for (int32 i = 0; i < 255; i++) {
        rgb_color c = screen.ColorForIndex(static_cast<uint8>(i));
        rgb_color nearest = screen.ColorForIndex(screen.IndexForColor(c));
        // Colors are compared, not indices, so an entry may come back as another index with a like
        // color. The differences of the three channels may add up to 12 at most.
        EXPECT_LE(std::abs(c.red - nearest.red) + std::abs(c.green - nearest.green) +
                      std::abs(c.blue - nearest.blue),
                  12)
            << i;
    }
}

TEST(BitmapTest, BitmapThatAcceptsViewsHostsThem)
{
    BBitmap bitmap(BRect(0, 0, 16, 16), B_RGB32, true);
    ASSERT_EQ(bitmap.InitCheck(), B_OK);
    EXPECT_FALSE(bitmap.IsLocked());
    ASSERT_TRUE(bitmap.Lock());
    EXPECT_TRUE(bitmap.IsLocked());
    // Starts as true so that the check fails unless the thread really stored false. The join ends
    // the thread before the value is read.
    bool otherSeesLock = true;
    std::thread([&] { otherSeesLock = bitmap.IsLocked(); }).join();
    EXPECT_FALSE(otherSeesLock) << "the lock belongs to the thread that took it";

    auto* view = new BView(bitmap.Bounds(), "drawer", 0, B_WILL_DRAW);
    bitmap.AddChild(view);
    EXPECT_EQ(bitmap.CountChildren(), 1);
    EXPECT_EQ(bitmap.ChildAt(0), view);
    EXPECT_EQ(bitmap.FindView("drawer"), view);
    // The view hangs in the bitmap, yet it sees neither a window nor a parent view.
    EXPECT_EQ(view->Window(), nullptr);
    EXPECT_EQ(view->Parent(), nullptr);
    view->SetHighColor(B_TRANSPARENT_COLOR);
    view->FillRect(bitmap.Bounds());
    view->SetHighColor(0, 0, 0, 100);
    view->FillRect(BRect(1, 1, 16, 16));
    // Drawing may still be waiting in a buffer, so it is finished before the pixels are read.
    view->Sync();
    // The second fill starts at (1, 1), so column 0 keeps the transparent color of the first. At
    // (16, 16) the half-transparent black replaced what was there, alpha included, and was not
    // blended with it.
    EXPECT_EQ(PixelAt(bitmap, 0, 16), B_TRANSPARENT_COLOR);
    EXPECT_EQ(PixelAt(bitmap, 16, 16), make_color(0, 0, 0, 100));
    // The child is taken out before it is deleted, so the bitmap keeps no pointer to a view that
    // is gone.
    EXPECT_TRUE(bitmap.RemoveChild(view));
    delete view;
    bitmap.Unlock();
    EXPECT_FALSE(bitmap.IsLocked());

    BBitmap plain(BRect(0, 0, 3, 3), B_RGB32);
    EXPECT_FALSE(plain.Lock()) << "a bitmap without views has nothing to lock";
}

} // namespace
