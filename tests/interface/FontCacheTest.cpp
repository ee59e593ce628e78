// The font cache file: what is kept of fontconfig's answers between runs.
#include <Font.h>

#include "interface/drawing/DrawingLibrary.h"
#include "interface/drawing/FontEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using velmoor::FontFile;

// Checks the font cache's text form and the font lookups of the platform. The first three tests
// pass entries through FormatFontCache and ParseFontCache, or hand the parser damaged text,
// without touching a file. The signature given to both has to match before an entry is accepted.
// The last two need real fonts: one resolves families through BFont, the other puts the same
// questions to two fontconfig configurations and compares the answers as text.
TEST(FontCacheTest, EntriesSurviveAWriteAndARead)
{
    std::map<std::string, FontFile> entries;
    // The literal is split because a hex escape takes in every hex digit that follows: "\x1f0"
    // would be one character out of range, not 0x1f and then a zero.
    entries["\x1f\x1f"
            "0"] = {"/usr/share/fonts/a.ttf", 0, 1234567890123, "Sans", "Book"};
    entries["Mono\x1f\x1f"
            "32"] = {"/usr/share/fonts/b.ttc", 3, 42, "Mono", "Bold"};
    std::string text = velmoor::FormatFontCache("1,2,3,", entries);
    std::map<std::string, FontFile> read;
    ASSERT_TRUE(velmoor::ParseFontCache(text, "1,2,3,", &read));
    ASSERT_EQ(read.size(), 2u);
    // Looking up a missing key with [] would insert an empty entry, so a key whose 0x1f characters
    // were lost shows up as an empty path below. The size has to be checked before this.
    const FontFile& b = read["Mono\x1f\x1f"
                             "32"];
    EXPECT_EQ(b.path, "/usr/share/fonts/b.ttc");
    EXPECT_EQ(b.index, 3);
    EXPECT_EQ(b.modified, 42);
    EXPECT_EQ(b.family, "Mono");
    EXPECT_EQ(b.style, "Bold");
}

TEST(FontCacheTest, AChangedSignatureOrBrokenLinesAreNotTrusted)
{
    std::map<std::string, FontFile> entries;
    entries["k"] = {"/f.ttf", 0, 1, "F", "S"};
    std::string text = velmoor::FormatFontCache("1,2,", entries);
    std::map<std::string, FontFile> read;
    EXPECT_FALSE(velmoor::ParseFontCache(text, "1,3,", &read)) << "fonts changed since";
    EXPECT_TRUE(read.empty());
    // Here the signature line matches, but the first line is not the cache's own, which is enough
    // to refuse the text.
    EXPECT_FALSE(velmoor::ParseFontCache("something else\nsignature 1,2,\n", "1,2,", &read));
    EXPECT_FALSE(velmoor::ParseFontCache("", "1,2,", &read));

    // The fields are key, path, index, time, family and style. A bad line is dropped by itself
    // while the parse still succeeds, so one of the seven entries remains. The last has all its
    // fields but no newline, as after a write that was cut off, and its style could be incomplete.
    std::string broken = "velmoor-font-cache 1\nsignature 1,2,\n"
                         "good\t/f.ttf\t0\t5\tF\tS\n"
                         "relative\tf.ttf\t0\t5\tF\tS\n"
                         "few\t/f.ttf\t0\n"
                         "index\t/f.ttf\tx\t5\tF\tS\n"
                         "negative\t/f.ttf\t-1\t5\tF\tS\n"
                         "time\t/f.ttf\t0\t5x\tF\tS\n"
                         "unterminated\t/f.ttf\t0\t5\tF\tS";
    ASSERT_TRUE(velmoor::ParseFontCache(broken, "1,2,", &read));
    EXPECT_EQ(read.size(), 1u);
    EXPECT_EQ(read.count("good"), 1u);
}

TEST(FontCacheTest, NamesWithSeparatorsCannotBreakTheFile)
{
    std::map<std::string, FontFile> entries;
    // Tabs separate fields and newlines separate entries, so either one left inside a name would
    // shift the fields or split the line. They come back as spaces. The entry is read through
    // begin(), which leaves open what the key with its tab turns into.
    entries["a\tb"] = {"/f.ttf", 0, 1, "Family\nwith line", "Style\twith tab"};
    std::string text = velmoor::FormatFontCache("1,", entries);
    std::map<std::string, FontFile> read;
    ASSERT_TRUE(velmoor::ParseFontCache(text, "1,", &read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.begin()->second.family, "Family with line");
    EXPECT_EQ(read.begin()->second.style, "Style with tab");
}

TEST(FontCacheTest, SystemFontResolvesAndOtherFamiliesAreChecked)
{
    BFont font;
    font_family family;
    font_style style;
    font.GetFamilyAndStyle(&family, &style);
    EXPECT_GT(std::strlen(family), 0u) << "the system font has a real family";
    EXPECT_EQ(font.SetFamilyAndStyle("No Such Family Anywhere", nullptr), B_NAME_NOT_FOUND);
    // The family the system font just reported is known to exist on this machine, so the test
    // needs no fixed font name.
    EXPECT_EQ(font.SetFamilyAndStyle(family, nullptr), B_OK);
    BFont bold(be_bold_font);
    EXPECT_EQ(bold.Face() & B_BOLD_FACE, B_BOLD_FACE);
    EXPECT_GE(bold.StringWidth("Bold text"), be_plain_font->StringWidth("Bold text"));
}

// The platform reads fontconfig's configuration its own, quicker way: every answer it gives is
// the one of fontconfig's own full read, for families that are aliases, missing or installed,
// in each face, and for characters only other fonts have.
TEST(FontconfigConfigurationTest, ItsAnswersAreThoseOfFontconfigsOwnRead)
{
    if (getenv("FC_DEBUG") != nullptr)
        GTEST_SKIP() << "with FC_DEBUG fontconfig reads its configuration itself";
    ASSERT_NE(velmoor::LoadFontconfig(), nullptr);
    FcConfig* ours = velmoor::FontconfigConfiguration();
    ASSERT_NE(ours, nullptr) << "read the quicker way";
    FcConfig* full = FcInitLoadConfigAndFonts();
    ASSERT_NE(full, nullptr);
    // Asks one configuration for its best font and returns the whole match as text. A negative
    // weight or slant and a code of 0 leave that property out of the pattern. Both substitutions
    // have to run before FcFontMatch, which expects a completed pattern.
    auto answer = [](FcConfig* config, const char* family, int weight, int slant, FcChar32 code) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        if (weight >= 0)
            FcPatternAddInteger(pattern, FC_WEIGHT, weight);
        if (slant >= 0)
            FcPatternAddInteger(pattern, FC_SLANT, slant);
        if (code != 0) {
            FcCharSet* wanted = FcCharSetCreate();
            FcCharSetAddChar(wanted, code);
            FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
            // The pattern keeps its own reference to the set, so this one can be given up at once.
            FcCharSetDestroy(wanted);
        }
        FcPatternAddDouble(pattern, FC_PIXEL_SIZE, 12);
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* matched = FcFontMatch(config, pattern, &result);
        std::string text = "no match";
        if (matched != nullptr) {
            // Every property of the font, its file and the rendering settings among them.
            FcChar8* unparsed = FcNameUnparse(matched);
            text = reinterpret_cast<const char*>(unparsed);
            free(unparsed);
            FcPatternDestroy(matched);
        }
        FcPatternDestroy(pattern);
        return text;
    };
    // Counts answers naming a font file by absolute path. Two configurations without fonts would
    // agree on everything, and only this count would tell.
    size_t files = 0;
    for (const char* family : {"sans-serif", "serif", "monospace", "DejaVu Sans", "Helvetica",
                               "Times New Roman", "Courier", "No Such Family Anywhere"}) {
        for (auto [weight, slant] : {std::pair{-1, -1}, std::pair{int(FC_WEIGHT_BOLD), -1},
                                     std::pair{-1, int(FC_SLANT_ITALIC)}}) {
            // 0 asks for no character; the others are a Devanagari letter and a Chinese character,
            // which many Latin fonts lack. With 8 families and 3 faces this makes 72 comparisons.
            for (FcChar32 code : {FcChar32(0), FcChar32(0x915), FcChar32(0x4e2d)}) {
                SCOPED_TRACE(std::string(family) + " weight " + std::to_string(weight) + " slant " +
                             std::to_string(slant) + " char " + std::to_string(code));
                std::string expected = answer(full, family, weight, slant, code);
                EXPECT_EQ(answer(ours, family, weight, slant, code), expected);
                files += expected.find(":file=/") != std::string::npos;
            }
        }
    }
    EXPECT_GT(files, 0u) << "fonts were found";
    // Only the full configuration was created here for the test to release; the platform's stays
    // as it is.
    FcConfigDestroy(full);
}

} // namespace
