/*
 * Checks the message and image made for dragging a color, and the ColorContainer swatch that shows
 * a color and accepts dropped ones. The drag tests look at raw message fields and single pixels.
 * The swatch tests draw into an offscreen bitmap or call the view's methods directly, with no
 * window on screen. Dropped marks a message as if it had come from a real drag, so MessageReceived
 * can be tested without a mouse.
 */
#include "ColorContainer.h"
#include "DraggedColor.h"

#include <AppDefs.h>
#include <Bitmap.h>
#include <Message.h>

#include "TestSupport.h"
#include "app/MessagePrivate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using velmoor::test::PixelAt;

namespace {

::testing::AssertionResult SameColor(rgb_color expected, rgb_color actual)
{
    // Compares alpha too and prints both colors on a mismatch. Callers that don't care about alpha
    // rebuild the pixel with make_color first, which sets it to 255.
    if (expected == actual)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected (" << int(expected.red) << ", " << int(expected.green) << ", "
           << int(expected.blue) << ", " << int(expected.alpha) << ") got (" << int(actual.red)
           << ", " << int(actual.green) << ", " << int(actual.blue) << ", " << int(actual.alpha)
           << ")";
}

// Takes the message by value, so the caller's own message stays unmarked and can serve as the case
// that was not dropped.
BMessage Dropped(BMessage message)
{
    velmoor::MessageAccess::MarkDropped(message, BPoint(10, 10));
    return message;
}

} // namespace

TEST(DraggedColor, MessageCarriesTheTextAndTheColorInOrder)
{
    BMessage message = MakeDraggedColorMessage(make_color(255, 128, 0));
    EXPECT_EQ(message.what, static_cast<uint32>('PSTE'));
    char* name;
    type_code type;
    // The index fixes the order of the fields: the text comes first and the color second.
    ASSERT_EQ(message.GetInfo(B_ANY_TYPE, 0, &name, &type), B_OK);
    EXPECT_STREQ(name, "text/plain");
    EXPECT_EQ(type, static_cast<type_code>('MIME'));
    ASSERT_EQ(message.GetInfo(B_ANY_TYPE, 1, &name, &type), B_OK);
    EXPECT_STREQ(name, "RGBColor");
    EXPECT_EQ(type, static_cast<type_code>('RGBC'));
    EXPECT_EQ(message.CountNames(B_ANY_TYPE), 2);

    const void* data;
    ssize_t size;
    bool fixed;
    ASSERT_EQ(message.FindData("text/plain", 'MIME', &data, &size), B_OK);
    // The string is built from the reported size, so a terminating zero counted in the field would
    // make the comparison fail.
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), "#FF8000");
    ASSERT_EQ(message.GetInfo("text/plain", &type, &fixed), B_OK);
    EXPECT_TRUE(fixed);
    ASSERT_EQ(message.FindData("RGBColor", 'RGBC', &data, &size), B_OK);
    ASSERT_EQ(size, 4);
    // The color is stored as red, green, blue, alpha. The last byte is ff because make_color
    // defaults to an opaque color.
    EXPECT_EQ(memcmp(data, "\xff\x80\x00\xff", 4), 0);
}

TEST(DraggedColor, ImageHasBevelShadowAndTransparentCorners)
{
    struct Case
    {
        // In each case the dark edge is four fifths of the fill: 255 gives 204, 100 gives 80 and 0
        // stays 0. White and black cover the ends of the range, where a light edge cannot pass 255
        // and a dark one cannot go below 0.
        rgb_color fill, light, dark;
    } cases[] = {
        {make_color(255, 255, 255), make_color(255, 255, 255), make_color(204, 204, 204)},
        {make_color(0, 0, 0), make_color(40, 40, 40), make_color(0, 0, 0)},
        {make_color(100, 100, 100), make_color(160, 160, 160), make_color(80, 80, 80)},
    };
    for (const Case& c : cases) {
        std::unique_ptr<BBitmap> image(MakeDraggedColorImage(c.fill));
        ASSERT_NE(image, nullptr);
        // A BRect includes its last row and column, so this is 17 by 17 pixels: a 16 by 16 swatch
        // and one more row and column for the shadow.
        EXPECT_EQ(image->Bounds(), BRect(0, 0, 16, 16));
        EXPECT_EQ(image->ColorSpace(), B_RGB32);
        rgb_color shadow = make_color(0, 0, 0, 100);
        // The shadow is shifted by one pixel to the right and down, which leaves these two corners
        // uncovered.
        EXPECT_TRUE(SameColor(B_TRANSPARENT_COLOR, PixelAt(*image, 16, 0)));
        EXPECT_TRUE(SameColor(B_TRANSPARENT_COLOR, PixelAt(*image, 0, 16)));
        for (int32 i = 1; i <= 16; i++) {
            EXPECT_TRUE(SameColor(shadow, PixelAt(*image, 16, i))) << "column 16 row " << i;
            EXPECT_TRUE(SameColor(shadow, PixelAt(*image, i, 16))) << "row 16 column " << i;
        }
        // The light edge runs from 0 to 15 and so owns the corners at (15, 0) and (0, 15). The
        // dark edge below starts at 1 for that reason.
        for (int32 i = 0; i <= 15; i++) {
            EXPECT_TRUE(SameColor(c.light, PixelAt(*image, i, 0))) << "row 0 column " << i;
            EXPECT_TRUE(SameColor(c.light, PixelAt(*image, 0, i))) << "column 0 row " << i;
        }
        for (int32 i = 1; i <= 15; i++) {
            EXPECT_TRUE(SameColor(c.dark, PixelAt(*image, i, 15))) << "row 15 column " << i;
            EXPECT_TRUE(SameColor(c.dark, PixelAt(*image, 15, i))) << "column 15 row " << i;
        }
        // ASSERT stops at the first wrong pixel instead of reporting up to 196 of them.
        for (int32 y = 1; y <= 14; y++) {
            for (int32 x = 1; x <= 14; x++)
                ASSERT_TRUE(SameColor(c.fill, PixelAt(*image, x, y))) << x << ", " << y;
        }
    }
}

TEST(ColorContainer, DrawsGreyAndWhiteRingsAroundTheColor)
{
    // The last argument lets the bitmap take child views, which draw into its pixels.
    BBitmap bitmap(BRect(0, 0, 19, 19), B_RGB32, true);
    auto* swatch = new ColorContainer(BRect(0, 0, 19, 19));
    ASSERT_TRUE(bitmap.Lock());
    // The bitmap owns the view from here on and deletes it, so the test does not.
    bitmap.AddChild(swatch);
    swatch->SetColor(make_color(10, 200, 30, 0));
    swatch->Draw(swatch->Bounds());
    // Drawing is buffered and done by the server; without the Sync the pixels could be read before
    // it is finished.
    swatch->Sync();
    bitmap.Unlock();
    rgb_color grey = make_color(184, 184, 184), white = make_color(255, 255, 255);
    rgb_color fill = make_color(10, 200, 30);
    for (int32 i = 0; i < 20; i++) {
        // The outer ring lies on the first and last row and column of the 20 by 20 area.
        for (int32 edge : {0, 19}) {
            EXPECT_TRUE(SameColor(grey, make_color(PixelAt(bitmap, i, edge).red,
                                                   PixelAt(bitmap, i, edge).green,
                                                   PixelAt(bitmap, i, edge).blue)));
            EXPECT_TRUE(SameColor(grey, make_color(PixelAt(bitmap, edge, i).red,
                                                   PixelAt(bitmap, edge, i).green,
                                                   PixelAt(bitmap, edge, i).blue)));
        }
    }
    for (int32 i = 1; i < 19; i++) {
        rgb_color top = PixelAt(bitmap, i, 1), left = PixelAt(bitmap, 1, i);
        EXPECT_TRUE(SameColor(white, make_color(top.red, top.green, top.blue)));
        EXPECT_TRUE(SameColor(white, make_color(left.red, left.green, left.blue)));
    }
    // Two rings of one pixel leave 2 to 17 for the color. It was set with alpha 0 and must still
    // show in full.
    for (int32 y = 2; y <= 17; y++) {
        for (int32 x = 2; x <= 17; x++) {
            rgb_color pixel = PixelAt(bitmap, x, y);
            ASSERT_TRUE(SameColor(fill, make_color(pixel.red, pixel.green, pixel.blue)))
                << x << ", " << y;
        }
    }
}

TEST(ColorContainer, SetColorForcesOpaqueAndIgnoresTheTopByte)
{
    ColorContainer swatch(BRect(0, 0, 19, 19));
    // The cast selects the overload for a packed number, where 0x00123456 means red 0x12, green
    // 0x34 and blue 0x56.
    swatch.SetColor(static_cast<uint32>(0x00123456));
    EXPECT_TRUE(SameColor(make_color(0x12, 0x34, 0x56, 255), swatch.GetColor()));
    swatch.SetColor(static_cast<uint32>(0xFF000000));
    EXPECT_TRUE(SameColor(make_color(0, 0, 0, 255), swatch.GetColor()));
    swatch.SetColor(make_color(1, 2, 3, 0));
    EXPECT_TRUE(SameColor(make_color(1, 2, 3, 255), swatch.GetColor()));
    // A BSize is one less than the pixel count, so 19 stands for 20 pixels.
    EXPECT_EQ(swatch.ExplicitMinSize(), BSize(19, 19));
    EXPECT_EQ(swatch.ExplicitMaxSize(), BSize(19, 19));
}

TEST(ColorContainer, TakesTheFirstColorOfADroppedMessage)
{
    rgb_color start = make_color(9, 9, 9);
    // Alpha is 0 here while the expected colors have 255, so a drop must force the color opaque as
    // well.
    rgb_color first = make_color(200, 100, 50, 0);
    rgb_color second = make_color(1, 2, 3, 255);
    struct Case
    {
        const char* what;
        BMessage message;
        rgb_color expected;
    };
    BMessage valueOnly(B_PASTE);
    valueOnly.AddData("be:value", B_RGB_COLOR_TYPE, &first, 4);
    BMessage twoColors(B_PASTE);
    // The text names a different color from the first color field, which shows that the text is
    // not used.
    twoColors.AddString("text/plain", "#010203");
    twoColors.AddData("a", B_RGB_COLOR_TYPE, &first, 4);
    twoColors.AddData("b", B_RGB_COLOR_TYPE, &second, 4);
    BMessage textOnly(B_PASTE);
    textOnly.AddData("text/plain", B_MIME_TYPE, "#FFFFFF", 7);
    BMessage shortColor(B_PASTE);
    // Only 3 of the 4 bytes are stored, so the field has the right type but the wrong size and
    // must be ignored.
    shortColor.AddData("RGBColor", B_RGB_COLOR_TYPE, &first, 3);
    Case cases[] = {
        {"only be:value", Dropped(valueOnly), make_color(200, 100, 50, 255)},
        {"the first of two", Dropped(twoColors), make_color(200, 100, 50, 255)},
        {"the swatch's own drag", Dropped(MakeDraggedColorMessage(second)), second},
        {"text only", Dropped(textOnly), start},
        {"a color of three bytes", Dropped(shortColor), start},
        {"not dropped", valueOnly, start},
    };
    for (Case& c : cases) {
        // A new swatch for each case keeps one accepted color from hiding a later failure.
        ColorContainer swatch(BRect(0, 0, 19, 19));
        swatch.SetColor(start);
        swatch.MessageReceived(&c.message);
        EXPECT_TRUE(SameColor(c.expected, swatch.GetColor())) << c.what;
    }
}
