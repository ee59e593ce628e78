// What a drag offers other programs and what a drop from them becomes, without a display.
#include "x11/DndPayload.h"

#include <AppDefs.h>
#include <TypeConstants.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace velmoor::dnd {

namespace {

// The text field goes in before the color field, and the alpha goes only into the color: ColorText
// gets three channels, so {255, 128, 0, 255} gives the text "#FF8000" and the four color bytes
// 255, 128, 0, 255.
BMessage SwatchMessage(rgb_color color)
{
    BMessage message(B_PASTE);
    std::string text = ColorText(color.red, color.green, color.blue);
    // The size is that of the string alone, so the field holds seven bytes for a color and no
    // terminating zero.
    message.AddData("text/plain", B_MIME_TYPE, text.data(), static_cast<ssize_t>(text.size()));
    message.AddData("RGBColor", B_RGB_COLOR_TYPE, &color, sizeof(color));
    return message;
}

std::string Text(const BMessage& message)
{
    const void* data = nullptr;
    ssize_t size = 0;
    if (message.FindData("text/plain", B_MIME_TYPE, 0, &data, &size) != B_OK)
        return "<none>";
    return std::string(static_cast<const char*>(data), static_cast<size_t>(size));
}

// The channels come back as ints in the order red, green, blue, alpha, so a failed comparison
// prints numbers. An empty vector stands for a missing field or one that is not exactly four
// bytes, which lets the drop cases expect "no color" with {}.
std::vector<int> Color(const BMessage& message)
{
    const void* data = nullptr;
    ssize_t size = 0;
    if (message.FindData("RGBColor", B_RGB_COLOR_TYPE, 0, &data, &size) != B_OK || size != 4)
        return {};
    const auto* c = static_cast<const uint8*>(data);
    return {c[0], c[1], c[2], c[3]};
}

// Goes by the string's length, not by a terminator, so zeros inside it are kept. The cases that
// need one build the string with an explicit length, as in std::string("a\0b", 3).
std::vector<uint8> Bytes(const std::string& text)
{
    return std::vector<uint8>(text.begin(), text.end());
}

// Copies the four channels in the byte order of the machine, the form in which an X client handles
// format 16 property data. The result is always eight bytes.
std::vector<uint8> ColorBytes(uint16 r, uint16 g, uint16 b, uint16 a)
{
    uint16 channels[4] = {r, g, b, a};
    std::vector<uint8> bytes(8);
    std::memcpy(bytes.data(), channels, 8);
    return bytes;
}

TEST(DndOffer, ASwatchOffersItsMessageColorAndText)
{
    Offer offer;
    ASSERT_EQ(MakeOffer(SwatchMessage({255, 128, 0, 255}), &offer), B_OK);
    std::vector<uint8> bytes;
    int format = 0;

    // The message travels flattened, as plain bytes. It is checked by unflattening it and reading
    // its fields, so the test does not depend on the layout of the flat form.
    ASSERT_TRUE(DataFor(offer, DataKind::kMessage, &bytes, &format));
    EXPECT_EQ(format, 8);
    BMessage back;
    ASSERT_EQ(back.Unflatten(reinterpret_cast<const char*>(bytes.data()),
                             static_cast<ssize_t>(bytes.size())),
              B_OK);
    EXPECT_EQ(back.what, B_PASTE);
    EXPECT_EQ(Text(back), "#FF8000");

    ASSERT_TRUE(DataFor(offer, DataKind::kColor, &bytes, &format));
    EXPECT_EQ(format, 16);
    // Multiplying by 257 repeats the byte in both halves of the channel: 255 becomes 0xffff and
    // 128 becomes 32896, which is 0x8080. Full intensity thus stays full intensity.
    EXPECT_EQ(bytes, ColorBytes(0xffff, 0x8080, 0, 0xffff)) << "8-bit v goes out as v * 257";

    // The text is pure ASCII, so its UTF-8 and Latin-1 forms are the same bytes.
    for (DataKind kind : {DataKind::kUtf8Text, DataKind::kLatin1Text}) {
        ASSERT_TRUE(DataFor(offer, kind, &bytes, &format));
        EXPECT_EQ(bytes, Bytes("#FF8000"));
        EXPECT_EQ(format, 8);
    }
}

// The flattened message is on offer in every case, even for a message with no fields. Color and
// text depend on the fields, and DataFor returns false for a kind the offer lacks.
TEST(DndOffer, OffersOnlyWhatTheMessageHolds)
{
    struct Case
    {
        const char* what;
        BMessage message;
        bool color;
        bool text;
    };
    BMessage empty('none');
    BMessage shortColor('shrt');
    shortColor.AddData("RGBColor", B_RGB_COLOR_TYPE, "\x01\x02", 2);
    // The alpha of 128 is deliberately not opaque: it must come out as 128 * 257 and not as
    // 0xffff.
    BMessage otherName('colr');
    rgb_color blue = {0, 0, 255, 128};
    otherName.AddData("be:value", B_RGB_COLOR_TYPE, &blue, sizeof(blue));
    BMessage string('strg');
    // This text is a B_STRING_TYPE field, unlike the swatch's B_MIME_TYPE one. Its offered bytes
    // are expected without a terminating zero.
    string.AddString("text/plain", "plain string");
    Case cases[] = {
        {"no fields", empty, false, false},
        {"a color field under four bytes holds no color", shortColor, false, false},
        {"the first color field, whatever its name", otherName, true, false},
        {"text as a string field", string, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Offer offer;
        ASSERT_EQ(MakeOffer(c.message, &offer), B_OK);
        std::vector<uint8> bytes;
        int format = 0;
        EXPECT_TRUE(DataFor(offer, DataKind::kMessage, &bytes, &format));
        EXPECT_EQ(DataFor(offer, DataKind::kColor, &bytes, &format), c.color);
        EXPECT_EQ(DataFor(offer, DataKind::kUtf8Text, &bytes, &format), c.text);
        // The data is asked for again because the calls above share one buffer, and the last of
        // them asked for text.
        if (c.color) {
            ASSERT_TRUE(DataFor(offer, DataKind::kColor, &bytes, &format));
            EXPECT_EQ(bytes, ColorBytes(0, 0, 0xffff, 128 * 257));
        }
        if (c.text) {
            ASSERT_TRUE(DataFor(offer, DataKind::kUtf8Text, &bytes, &format));
            EXPECT_EQ(bytes, Bytes("plain string"));
        }
    }
}

// The two bytes c3 a9 become the single Latin-1 byte e9, while the three bytes of the euro sign,
// which Latin-1 lacks, become one question mark: nine bytes in, six out.
TEST(DndOffer, LatinOneTextReplacesWhatItCannotHold)
{
    BMessage message(B_PASTE);
    std::string text = "caf\xc3\xa9 \xe2\x82\xac"; // "café €"
    message.AddData("text/plain", B_MIME_TYPE, text.data(), static_cast<ssize_t>(text.size()));
    Offer offer;
    ASSERT_EQ(MakeOffer(message, &offer), B_OK);
    std::vector<uint8> bytes;
    int format = 0;
    ASSERT_TRUE(DataFor(offer, DataKind::kLatin1Text, &bytes, &format));
    EXPECT_EQ(bytes, (std::vector<uint8>{'c', 'a', 'f', 0xe9, ' ', '?'}));
}

// A drop from another program: colors and color text become the dragged-color message, other
// text arrives alone, and anything malformed or too large is refused.
TEST(DndDrop, MessagesFromOtherProgramsData)
{
    // The text and color are compared only when the status is B_OK. An empty color then means that
    // the message must have no color field.
    struct Case
    {
        const char* what;
        DataKind kind;
        std::vector<uint8> data;
        int format;
        status_t status;
        std::string text;
        std::vector<int> color;
    };
    std::vector<uint8> green8 = ColorBytes(0, 0xffff, 0, 0xffff);
    // In the rounding case 0x8000 / 257 is about 127.5 and gives 128, where cutting off would give
    // 127, and 0x0080 / 257 is just under 0.5 and gives 0. Sizes fail in two ways: six color bytes
    // are B_BAD_DATA, but nine, like text one byte over kMaxTextBytes, are B_NO_MEMORY. One zero
    // at the end of a text is dropped, while one in the middle refuses it.
    Case cases[] = {
        {"a color, format 16",
         DataKind::kColor,
         ColorBytes(0, 0xffff, 0, 0xffff),
         16,
         B_OK,
         "#00FF00",
         {0, 255, 0, 255}},
        {"a color, format 8 of eight bytes",
         DataKind::kColor,
         green8,
         8,
         B_OK,
         "#00FF00",
         {0, 255, 0, 255}},
        {"16-bit channels round to the nearest",
         DataKind::kColor,
         ColorBytes(0x8080, 0x7f7f, 0x0080, 0x8000),
         16,
         B_OK,
         "#807F00",
         {128, 127, 0, 128}},
        {"a color of six bytes",
         DataKind::kColor,
         std::vector<uint8>(6, 0xff),
         16,
         B_BAD_DATA,
         "",
         {}},
        {"a color of nine bytes",
         DataKind::kColor,
         std::vector<uint8>(9, 0xff),
         8,
         B_NO_MEMORY,
         "",
         {}},
        {"a color of format 32", DataKind::kColor, green8, 32, B_BAD_DATA, "", {}},
        {"color text", DataKind::kUtf8Text, Bytes("#00FF00"), 8, B_OK, "#00FF00", {0, 255, 0, 255}},
        {"color text in lower case keeps its bytes",
         DataKind::kUtf8Text,
         Bytes("#00ff7f"),
         8,
         B_OK,
         "#00ff7f",
         {0, 255, 127, 255}},
        {"color text with a terminator",
         DataKind::kLatin1Text,
         Bytes(std::string("#102030\0", 8)),
         8,
         B_OK,
         "#102030",
         {16, 32, 48, 255}},
        {"color text with a newline is only text",
         DataKind::kUtf8Text,
         Bytes("#00FF00\n"),
         8,
         B_OK,
         "#00FF00\n",
         {}},
        {"five digits are only text", DataKind::kUtf8Text, Bytes("#00FF0"), 8, B_OK, "#00FF0", {}},
        {"not hexadecimal", DataKind::kUtf8Text, Bytes("#00FG00"), 8, B_OK, "#00FG00", {}},
        {"other text", DataKind::kUtf8Text, Bytes("hello, world"), 8, B_OK, "hello, world", {}},
        {"Latin-1 text becomes UTF-8",
         DataKind::kLatin1Text,
         std::vector<uint8>{'c', 'a', 'f', 0xe9},
         8,
         B_OK,
         "caf\xc3\xa9",
         {}},
        {"UTF-8 that is not",
         DataKind::kUtf8Text,
         std::vector<uint8>{'a', 0xc3},
         8,
         B_BAD_DATA,
         "",
         {}},
        {"overlong UTF-8",
         DataKind::kUtf8Text,
         std::vector<uint8>{0xc0, 0xaf},
         8,
         B_BAD_DATA,
         "",
         {}},
        {"a zero inside the text",
         DataKind::kUtf8Text,
         Bytes(std::string("a\0b", 3)),
         8,
         B_BAD_DATA,
         "",
         {}},
        {"empty text", DataKind::kUtf8Text, {}, 8, B_BAD_DATA, "", {}},
        {"text of format 16", DataKind::kUtf8Text, Bytes("ab"), 16, B_BAD_DATA, "", {}},
        {"text over the limit",
         DataKind::kUtf8Text,
         std::vector<uint8>(kMaxTextBytes + 1, 'a'),
         8,
         B_NO_MEMORY,
         "",
         {}},
        {"a message that does not unflatten",
         DataKind::kMessage,
         Bytes("VMS1 and garbage"),
         8,
         B_BAD_DATA,
         "",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh message for each case, with a code no conversion produces, so that a refusal
        // that touched its code would show.
        BMessage message('keep');
        status_t status = MessageFromData(c.kind, c.data.data(), c.data.size(), c.format, &message);
        // A wrong status ends the whole test here, because the checks below depend on it; the
        // trace names the case.
        ASSERT_EQ(status, c.status);
        if (status != B_OK) {
            EXPECT_EQ(message.what, 'keep') << "a refused drop leaves the message alone";
            continue;
        }
        EXPECT_EQ(message.what, B_PASTE);
        EXPECT_EQ(Text(message), c.text);
        EXPECT_EQ(Color(message), c.color);
        EXPECT_FALSE(message.WasDropped());
        // The color message has the dragged-color message's fields in its order.
        if (!c.color.empty()) {
            char* name = nullptr;
            // With B_ANY_TYPE the index counts fields of all types, so 0 and 1 are positions in
            // the whole message.
            ASSERT_EQ(message.GetInfo(B_ANY_TYPE, 0, &name, nullptr), B_OK);
            EXPECT_STREQ(name, "text/plain");
            ASSERT_EQ(message.GetInfo(B_ANY_TYPE, 1, &name, nullptr), B_OK);
            EXPECT_STREQ(name, "RGBColor");
        }
    }
}

// The extra "when" field shows that the message itself is carried across: one rebuilt from its
// color and text would lack it.
TEST(DndDrop, OurOwnMessageComesBackWhole)
{
    BMessage original = SwatchMessage({1, 2, 3, 255});
    original.AddInt64("when", 42);
    Offer offer;
    ASSERT_EQ(MakeOffer(original, &offer), B_OK);
    BMessage back;
    ASSERT_EQ(MessageFromData(DataKind::kMessage, offer.flat.data(), offer.flat.size(), 8, &back),
              B_OK);
    EXPECT_EQ(back.what, B_PASTE);
    EXPECT_EQ(Text(back), "#010203");
    EXPECT_EQ(Color(back), (std::vector<int>{1, 2, 3, 255}));
    EXPECT_EQ(back.GetInt64("when", 0), 42);
    // The same bytes that were just accepted are refused when they are declared as format 16, so
    // the format alone decides here.
    EXPECT_EQ(MessageFromData(DataKind::kMessage, offer.flat.data(), offer.flat.size(), 16, &back),
              B_BAD_DATA);
}

} // namespace

} // namespace velmoor::dnd
