// The eyedropper button and the screen sampler's color reading, in this process without a
// display: ColorAt on bitmaps of every color space, and the button drawn into a bitmap and
// pressed by calling its hooks, its messages caught by a recording looper.
#include "BackgroundView.h"
#include "EyeDropper.h"

#include <Bitmap.h>
#include <Message.h>
#include <Messenger.h>
#include <Screen.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using velmoor::test::RecordingLooper;

namespace {

::testing::AssertionResult SameColor(rgb_color expected, rgb_color actual)
{
    if (expected.red == actual.red && expected.green == actual.green &&
        expected.blue == actual.blue && expected.alpha == actual.alpha)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected (" << int(expected.red) << ", " << int(expected.green) << ", "
           << int(expected.blue) << ", " << int(expected.alpha) << ") got (" << int(actual.red)
           << ", " << int(actual.green) << ", " << int(actual.blue) << ", " << int(actual.alpha)
           << ")";
}

const rgb_color kBlack = make_color(0, 0, 0, 255);

struct ColorCase
{
    const char* name;
    color_space space;
    int bytesPerPixel;
    std::vector<uint8> pixel; // the bytes of one pixel as stored
    rgb_color expected;
};

// A 4 x 3 bitmap of the color space, every byte 0x55 but the pixel at (x, y).
std::unique_ptr<BBitmap> BitmapWith(const ColorCase& c, int32 x, int32 y)
{
    auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, 3, 2), c.space);
    if (bitmap->InitCheck() != B_OK)
        return bitmap;
    auto* bits = static_cast<uint8*>(bitmap->Bits());
    std::memset(bits, 0x55, size_t(bitmap->BitsLength()));
    std::memcpy(bits + y * bitmap->BytesPerRow() + x * c.bytesPerPixel, c.pixel.data(),
                c.pixel.size());
    return bitmap;
}

TEST(BackgroundView, ColorAtReadsEveryColorSpaceOfTheTable)
{
    BScreen screen(B_MAIN_SCREEN_ID);
    ColorCase cases[] = {
        {"32-bit", B_RGB32, 4, {10, 20, 30, 40}, make_color(30, 20, 10, 255)},
        {"32-bit with alpha, alpha ignored",
         B_RGBA32,
         4,
         {10, 20, 30, 40},
         make_color(30, 20, 10, 255)},
        {"24-bit", B_RGB24, 3, {10, 20, 30}, make_color(30, 20, 10, 255)},
        {"5-6-5 white", B_RGB16, 2, {0xff, 0xff}, make_color(248, 252, 248, 255)},
        {"5-6-5 red", B_RGB16, 2, {0x00, 0xf8}, make_color(248, 0, 0, 255)},
        {"5-6-5 green", B_RGB16, 2, {0xe0, 0x07}, make_color(0, 252, 0, 255)},
        {"5-6-5 blue", B_RGB16, 2, {0x1f, 0x00}, make_color(0, 0, 248, 255)},
        {"15-bit white", B_RGB15, 2, {0xff, 0x7f}, make_color(248, 248, 248, 255)},
        {"15-bit red", B_RGB15, 2, {0x00, 0x7c}, make_color(248, 0, 0, 255)},
        {"15-bit green", B_RGB15, 2, {0xe0, 0x03}, make_color(0, 248, 0, 255)},
        {"15-bit with alpha bit, ignored", B_RGBA15, 2, {0x1f, 0x80}, make_color(0, 0, 248, 255)},
        {"8-bit gray", B_GRAY8, 1, {0x80}, make_color(128, 128, 128, 255)},
        // The palette entry, all four bytes of it.
        {"8-bit palette, black", B_CMAP8, 1, {0}, screen.ColorForIndex(0)},
        {"8-bit palette, middle grey", B_CMAP8, 1, {16}, screen.ColorForIndex(16)},
        {"8-bit palette, transparent", B_CMAP8, 1, {255}, screen.ColorForIndex(255)},
    };
    for (const ColorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // In the middle, at fractional points (truncated), and on the last column and row.
        std::unique_ptr<BBitmap> middle = BitmapWith(c, 2, 1);
        ASSERT_EQ(middle->InitCheck(), B_OK);
        EXPECT_TRUE(SameColor(c.expected, BackgroundView::ColorAt(middle.get(), BPoint(2, 1))));
        EXPECT_TRUE(
            SameColor(c.expected, BackgroundView::ColorAt(middle.get(), BPoint(2.9f, 1.2f))));
        EXPECT_FALSE(
            SameColor(c.expected, BackgroundView::ColorAt(middle.get(), BPoint(1.9f, 1.2f))));
        std::unique_ptr<BBitmap> corner = BitmapWith(c, 3, 2);
        EXPECT_TRUE(SameColor(c.expected, BackgroundView::ColorAt(corner.get(), BPoint(3, 2))));
        // One beyond, and before the first: opaque black.
        for (BPoint outside : {BPoint(4, 2), BPoint(3, 3), BPoint(-1, 0), BPoint(0, -0.5f)})
            EXPECT_TRUE(SameColor(kBlack, BackgroundView::ColorAt(corner.get(), outside)));
    }
    // The 15-bit red of 0x7C00 and the 32-bit order hold as bytes are laid out in memory, and
    // a color space outside the table, or no bitmap, is black.
    BBitmap other(BRect(0, 0, 3, 2), B_GRAY1);
    EXPECT_TRUE(SameColor(kBlack, BackgroundView::ColorAt(&other, BPoint(0, 0))));
    EXPECT_TRUE(SameColor(kBlack, BackgroundView::ColorAt(nullptr, BPoint(0, 0))));
}

// The button drawn on the panel's grey, as 32-bit pixels.
std::vector<uint32> Render(BBitmap& bitmap, EyeDropper* button)
{
    auto* bits = static_cast<uint32*>(bitmap.Bits());
    size_t count = size_t(bitmap.BitsLength()) / 4;
    for (size_t i = 0; i < count; i++)
        bits[i] = 0xffd8d8d8;
    button->Draw(button->Bounds());
    button->Sync();
    return std::vector<uint32>(bits, bits + count);
}

class EyeDropperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fTarget = new RecordingLooper("target");
        fTarget->Run();
        fBitmap = std::make_unique<BBitmap>(BRect(0, 0, 16, 16), B_RGB32, true);
        fButton = new EyeDropper(new BMessage('EyeD'));
        ASSERT_TRUE(fBitmap->Lock());
        fBitmap->AddChild(fButton);
        fButton->ResizeTo(16, 16);
        fButton->SetTarget(BMessenger(fTarget));
        fRest = Render(*fBitmap, fButton);
    }
    void TearDown() override
    {
        fBitmap->Unlock();
        fBitmap.reset();
        if (fTarget->Lock())
            fTarget->Quit();
    }

    // Every message the target has, once a marker sent after them has come.
    std::vector<BMessage> Sent()
    {
        fMarks++;
        BMessenger(fTarget).SendMessage('mark');
        EXPECT_TRUE(velmoor::test::WaitFor([&] {
            size_t marks = 0;
            for (const BMessage& message : fTarget->Messages())
                marks += message.what == 'mark';
            return marks == fMarks;
        }));
        std::vector<BMessage> messages;
        for (const BMessage& message : fTarget->Messages()) {
            if (message.what != 'mark')
                messages.push_back(message);
        }
        return messages;
    }

    RecordingLooper* fTarget = nullptr;
    std::unique_ptr<BBitmap> fBitmap;
    EyeDropper* fButton = nullptr;
    std::vector<uint32> fRest;
    size_t fMarks = 0;
};

TEST_F(EyeDropperTest, IsASeventeenPixelIconButtonWithTwoLooks)
{
    EXPECT_STREQ(fButton->Name(), "eye dropper");
    EXPECT_EQ(fButton->ExplicitMinSize(), BSize(16, 16));
    EXPECT_EQ(fButton->ExplicitMaxSize(), BSize(16, 16));
    EXPECT_EQ(fButton->ExplicitAlignment(),
              BAlignment(B_ALIGN_HORIZONTAL_CENTER, B_ALIGN_VERTICAL_CENTER));
    EXPECT_EQ(fButton->DrawingMode(), B_OP_ALPHA);
    EXPECT_EQ(fButton->Flags(), static_cast<uint32>(B_WILL_DRAW));
    // The icon blends with the grey behind it: the corners show the grey, the middle does not.
    EXPECT_EQ(fRest[0], 0xffd8d8d8u);
    EXPECT_EQ(fRest[16 * 17 + 16], 0xffd8d8d8u);
    int drawn = 0;
    for (uint32 pixel : fRest)
        drawn += pixel != 0xffd8d8d8u;
    EXPECT_GT(drawn, 40) << "the icon at rest is nearly empty";
    fButton->MouseDown(BPoint(8, 8));
    std::vector<uint32> pressed = Render(*fBitmap, fButton);
    EXPECT_NE(pressed, fRest) << "pressing does not change the look";
    fButton->MouseUp(BPoint(8, 8));
}

TEST_F(EyeDropperTest, APressEndingOverTheButtonSendsItsMessageOnce)
{
    struct Move
    {
        BPoint where;
        bool pressedLook;
    };
    struct Case
    {
        const char* name;
        bool press;
        std::vector<Move> moves;
        BPoint release;
        size_t sent;
    } cases[] = {
        {"press and release without moving", true, {}, BPoint(8, 8), 1},
        {"moves within", true, {{BPoint(2, 3), true}, {BPoint(15, 15), true}}, BPoint(16, 16), 1},
        {"out and back in", true, {{BPoint(30, 8), false}, {BPoint(8, 8), true}}, BPoint(8, 8), 1},
        {"out and released outside", true, {{BPoint(30, 8), false}}, BPoint(30, 8), 0},
        {"released outside with no move before", true, {}, BPoint(8, 40), 0},
        {"a release with no press", false, {}, BPoint(8, 8), 0},
    };
    size_t total = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.press) {
            fButton->MouseDown(BPoint(8, 8));
            EXPECT_NE(Render(*fBitmap, fButton), fRest);
        }
        for (const Move& move : c.moves) {
            fButton->MouseMoved(move.where, B_INSIDE_VIEW, nullptr);
            EXPECT_EQ(Render(*fBitmap, fButton) != fRest, move.pressedLook)
                << move.where.x << ", " << move.where.y;
        }
        fButton->MouseUp(c.release);
        EXPECT_EQ(Render(*fBitmap, fButton), fRest) << "the look at rest after the release";
        total += c.sent;
        std::vector<BMessage> sent = Sent();
        ASSERT_EQ(sent.size(), total);
        if (c.sent > 0) {
            EXPECT_EQ(sent.back().what, static_cast<uint32>('EyeD'));
        }
    }
    // A second release of the same press sends nothing more.
    fButton->MouseDown(BPoint(8, 8));
    fButton->MouseUp(BPoint(8, 8));
    fButton->MouseUp(BPoint(8, 8));
    EXPECT_EQ(Sent().size(), total + 1);
}

} // namespace
