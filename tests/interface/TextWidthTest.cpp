// What text measures without drawing it: the least width the font's advances promise, and
// labels cut with an ellipsis to the room they have.
#include <ControlLook.h>
#include <Font.h>
#include <InterfaceDefs.h>
#include <View.h>

#include "interface/drawing/FontEngine.h"

#include "DrawingTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using velmoor::test::Canvas;

namespace {

float LeastWidth(const BFont& font, const std::string& text)
{
    return font._Face()->WidthAtLeast(text.c_str(), int32(text.size()));
}

int32 Characters(const std::string& text)
{
    int32 count = 0;
    for (char c : text)
        count += (static_cast<uint8>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

TEST(TextWidth, LeastWidthIsNeverMoreThanTheMeasuredOneAndCloseToIt)
{
    std::vector<std::string> texts = {B_UTF8_ELLIPSIS, "\xE2\x80\x94",  "\xC3\x9F",
                                      "\xCE\xA9",      "#FF99FF",       "Cancel",
                                      "Wii",           "Color picker: "};
    for (char c = '!'; c <= '~'; c++)
        texts.push_back(std::string(1, c));
    for (float size : {9.0f, 10.0f, 12.0f, 13.5f, 18.0f, 31.0f}) {
        BFont font(be_plain_font);
        font.SetSize(size);
        for (const std::string& text : texts) {
            float measured = font.StringWidth(text.c_str());
            float least = LeastWidth(font, text);
            EXPECT_LE(least, measured) << '"' << text << "\" at " << size;
            // Each character's advance is hinted by less than a pixel, and the bound allows one.
            EXPECT_GT(least, measured - 2.0f * float(Characters(text)))
                << '"' << text << "\" at " << size;
        }
    }
    // Shaped text promises nothing.
    EXPECT_EQ(LeastWidth(*be_plain_font, "\xD9\x84\xD9\x88\xD9\x86"), 0);
}

// The label drawn in a rectangle of the width, and what it is cut to drawn with room to spare:
// the same pixels.
struct Cut
{
    const char* label;
    const char* shown; // "" for nothing drawn
    const char* room;  // the width: this text's, less a pixel when `less`
    bool less;
};

TEST(TextWidth, LabelIsCutToTheLongestStartThatFitsWithItsEllipsis)
{
    const std::string ellipsis = B_UTF8_ELLIPSIS;
    const Cut cuts[] = {
        {"Cancel", "Cancel", "Cancel", false},
        {"Cancelled", "Canc\xE2\x80\xA6", "Canc\xE2\x80\xA6", false},
        {"Cancelled", "Can\xE2\x80\xA6", "Canc\xE2\x80\xA6", true},
        {"Cancelled", B_UTF8_ELLIPSIS, B_UTF8_ELLIPSIS, false},
        {"Cancelled", "", B_UTF8_ELLIPSIS, true},
        {"#", "", "#", true},
        {"WW", B_UTF8_ELLIPSIS, B_UTF8_ELLIPSIS, false},
        {"WW", "", B_UTF8_ELLIPSIS, true},
    };
    constexpr int32 kWidth = 80;
    constexpr int32 kHeight = 20;
    const rgb_color base = make_color(216, 216, 216);
    for (const Cut& cut : cuts) {
        Canvas drawn(kWidth, kHeight, base);
        Canvas expected(kWidth, kHeight, base);
        float room = drawn.View()->StringWidth(cut.room) - (cut.less ? 1 : 0);
        BRect rect(4, 0, 4 + room - 1, kHeight - 1);
        be_control_look->DrawLabel(drawn.View(), cut.label, rect, rect, base, 0);
        BRect wide(4, 0, kWidth - 1, kHeight - 1);
        be_control_look->DrawLabel(expected.View(), cut.shown, wide, wide, base, 0);
        drawn.View()->Sync();
        expected.View()->Sync();
        bool same = true;
        for (int32 y = 0; y < kHeight && same; y++) {
            for (int32 x = 0; x < kWidth && same; x++)
                same = velmoor::test::SameRgb(drawn.At(x, y), expected.At(x, y));
        }
        EXPECT_TRUE(same) << '"' << cut.label << "\" in " << room << " px should show \""
                          << cut.shown << '"';
        EXPECT_EQ(drawn.Count(base) == kWidth * kHeight, cut.shown[0] == '\0') << cut.label;
    }
}

} // namespace
