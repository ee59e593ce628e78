// Text in scripts other than Latin, drawn into bitmaps: joined and ordered right to left,
// mixed directions in visual order, and characters the system font lacks taken from another.
#include <Font.h>
#include <View.h>

#include "interface/drawing/FontEngine.h"

#include "DrawingTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using velmoor::test::Canvas;

namespace {

// lam, waw, noon: "colour".
constexpr const char* kArabicWord = "\xD9\x84\xD9\x88\xD9\x86";
// The same letters kept apart by zero-width non-joiners.
constexpr const char* kArabicUnjoined = "\xD9\x84\xE2\x80\x8C\xD9\x88\xE2\x80\x8C\xD9\x86";
constexpr const char* kDevanagariKa = "\xE0\xA4\x95";

constexpr int32 kWidth = 100;
constexpr int32 kHeight = 26;
constexpr float kBaseline = 18;

bool Inked(Canvas& canvas, int32 x, int32 y)
{
    return canvas.At(x, y).red < 160;
}

bool ColumnInked(Canvas& canvas, int32 x)
{
    for (int32 y = 0; y < kHeight; y++) {
        if (Inked(canvas, x, y))
            return true;
    }
    return false;
}

std::vector<uint32> GlyphIndices(const velmoor::GlyphRun& run)
{
    std::vector<uint32> indices;
    for (const velmoor::PlacedGlyph& glyph : run.glyphs)
        indices.push_back(glyph.index);
    return indices;
}

// Whether every column from first to last has ink in it.
bool NoGapBetween(Canvas& canvas, int32 first, int32 last)
{
    for (int32 x = first; x <= last; x++) {
        if (!ColumnInked(canvas, x))
            return false;
    }
    return true;
}

int32 LastInkedColumn(Canvas& canvas)
{
    for (int32 x = kWidth - 1; x >= 0; x--) {
        if (ColumnInked(canvas, x))
            return x;
    }
    return -1;
}

// Whether the two canvases have the same pixels in the columns [left, right].
bool SameColumns(Canvas& a, Canvas& b, int32 left, int32 right)
{
    for (int32 x = left; x <= right; x++) {
        for (int32 y = 0; y < kHeight; y++) {
            if (!velmoor::test::SameRgb(a.At(x, y), b.At(x, y)))
                return false;
        }
    }
    return true;
}

TEST(TextShaping, ArabicWordIsJoinedAndRightToLeft)
{
    std::shared_ptr<velmoor::FontFace> face = be_plain_font->_Face();
    ASSERT_TRUE(face);
    ASSERT_EQ(face->Family(), "DejaVu Sans") << "the glyph numbers below are DejaVu Sans's";
    velmoor::TextLayout layout = face->Layout(kArabicWord, int32(std::strlen(kArabicWord)));
    ASSERT_EQ(layout.runs.size(), 1u);
    // HarfBuzz's answer for DejaVu Sans, left to right: noon alone (1391), waw in its final
    // form (5352, not the nominal 1393), lam in its initial form (5337, not 1389), at HarfBuzz's
    // advances of 8.81, 6.20 and 3.66 pixels as the font hints them to whole pixels.
    EXPECT_EQ(GlyphIndices(layout.runs[0]), (std::vector<uint32>{1391, 5352, 5337}));
    ASSERT_EQ(layout.runs[0].glyphs.size(), 3u);
    EXPECT_EQ(layout.runs[0].glyphs[0].x, 0);
    EXPECT_EQ(layout.runs[0].glyphs[1].x, 9);
    EXPECT_EQ(layout.runs[0].glyphs[2].x, 15);
    EXPECT_EQ(layout.advance, 19);
    EXPECT_EQ(be_plain_font->StringWidth(kArabicWord), 19);
    // The first letter in the text is the rightmost.
    ASSERT_EQ(layout.clusters.size(), 3u);
    EXPECT_TRUE(layout.clusters[0].rightToLeft);
    EXPECT_EQ(layout.clusters[0].start, 0);
    EXPECT_GT(layout.clusters[0].left, layout.clusters[1].left);
    EXPECT_GT(layout.clusters[1].left, layout.clusters[2].left);

    Canvas joined(kWidth, kHeight);
    joined.View()->DrawString(kArabicWord, BPoint(4, kBaseline));
    EXPECT_EQ(joined.View()->PenLocation(), BPoint(4 + 19, kBaseline));
    Canvas apart(kWidth, kHeight);
    apart.View()->DrawString(kArabicUnjoined, BPoint(4, kBaseline));
    // Lam's tall stroke is at the right end: only its columns have ink high above the line.
    for (int32 x = 0; x < kWidth; x++) {
        for (int32 y = 0; y < 10; y++) {
            if (Inked(joined, x, y)) {
                EXPECT_GE(x, 4 + 15) << "ink at (" << x << ", " << y << ")";
                EXPECT_LT(x, 4 + 19) << "ink at (" << x << ", " << y << ")";
            }
        }
    }
    // Joined, waw and lam are one unbroken stroke; kept apart, a blank column lies between.
    int32 end = LastInkedColumn(joined);
    ASSERT_GT(end, 4 + 15);
    EXPECT_TRUE(NoGapBetween(joined, 4 + 10, end));
    EXPECT_FALSE(NoGapBetween(apart, 4 + 10, LastInkedColumn(apart)));
}

TEST(TextShaping, MixedDirectionsKeepTheirRunsInVisualOrder)
{
    const std::string mixed = std::string("Red ") + kArabicWord + " 255";
    std::shared_ptr<velmoor::FontFace> face = be_plain_font->_Face();
    ASSERT_TRUE(face);
    velmoor::TextLayout layout = face->Layout(mixed.c_str(), int32(mixed.size()));
    auto leftOf = [&](int32 byte) {
        for (const velmoor::TextCluster& cluster : layout.clusters) {
            if (cluster.start == byte)
                return cluster.left;
        }
        ADD_FAILURE() << "no cluster at byte " << byte;
        return -1.0f;
    };
    // "Red", then the number (after Arabic it takes the Arabic side), then the Arabic word
    // read from the right.
    EXPECT_EQ(leftOf(0), 0);
    EXPECT_LT(leftOf(2), leftOf(11));
    EXPECT_LT(leftOf(11), leftOf(12));
    EXPECT_LT(leftOf(13), leftOf(8));
    EXPECT_LT(leftOf(8), leftOf(6));
    EXPECT_LT(leftOf(6), leftOf(4));

    // Each run looks exactly as it does alone, where its width on its own puts it.
    float number = 4 + be_plain_font->StringWidth("Red ");
    float word = number + be_plain_font->StringWidth("255 ");
    EXPECT_EQ(be_plain_font->StringWidth(mixed.c_str()),
              word - 4 + be_plain_font->StringWidth(kArabicWord));
    Canvas whole(kWidth, kHeight);
    whole.View()->DrawString(mixed.c_str(), BPoint(4, kBaseline));
    Canvas red(kWidth, kHeight);
    red.View()->DrawString("Red", BPoint(4, kBaseline));
    Canvas digits(kWidth, kHeight);
    digits.View()->DrawString("255", BPoint(number, kBaseline));
    Canvas arabic(kWidth, kHeight);
    arabic.View()->DrawString(kArabicWord, BPoint(word, kBaseline));
    EXPECT_TRUE(SameColumns(whole, red, 0, 4 + int32(be_plain_font->StringWidth("Red")) - 1));
    EXPECT_TRUE(SameColumns(whole, digits, int32(number) + 1,
                            int32(number + be_plain_font->StringWidth("255")) - 1));
    EXPECT_TRUE(SameColumns(whole, arabic, int32(word) + 1, kWidth - 1));
    EXPECT_FALSE(SameColumns(whole, red, 0, kWidth - 1));
}

TEST(TextShaping, CharactersTheSystemFontLacksComeFromAnotherFont)
{
    BFont lohit;
    ASSERT_EQ(lohit.SetFamilyAndStyle("Lohit Devanagari", nullptr), B_OK)
        << "the test needs a Devanagari font (fonts-lohit-deva)";
    std::shared_ptr<velmoor::FontFace> face = be_plain_font->_Face();
    ASSERT_TRUE(face);
    const std::string text = std::string("a") + kDevanagariKa + "z";
    velmoor::TextLayout layout = face->Layout(text.c_str(), int32(text.size()));
    ASSERT_EQ(layout.runs.size(), 3u);
    EXPECT_EQ(layout.runs[0].face->Family(), "DejaVu Sans");
    // Another Devanagari font may be installed too: the one fontconfig chose is the one to
    // compare with.
    const std::string chosen = layout.runs[1].face->Family();
    EXPECT_NE(chosen, "DejaVu Sans");
    BFont devanagari;
    ASSERT_EQ(devanagari.SetFamilyAndStyle(chosen.c_str(), nullptr), B_OK) << chosen;
    EXPECT_EQ(layout.runs[2].face->Family(), "DejaVu Sans");

    // Drawn in the system font, the letter has the pixels it has in the font that has it, not
    // the system font's empty box.
    Canvas fallback(kWidth, kHeight);
    fallback.View()->DrawString(kDevanagariKa, BPoint(4, kBaseline));
    Canvas direct(kWidth, kHeight);
    direct.View()->SetFont(&devanagari);
    direct.View()->DrawString(kDevanagariKa, BPoint(4, kBaseline));
    EXPECT_TRUE(SameColumns(fallback, direct, 0, kWidth - 1));
    EXPECT_GT(LastInkedColumn(fallback), 4);
    EXPECT_EQ(be_plain_font->StringWidth(kDevanagariKa), devanagari.StringWidth(kDevanagariKa));
    Canvas box(kWidth, kHeight);
    box.View()->DrawString("\xF3\xB0\x80\x80", BPoint(4, kBaseline)); // U+F0000: no font has it
    EXPECT_FALSE(SameColumns(fallback, box, 0, kWidth - 1));
}

} // namespace
