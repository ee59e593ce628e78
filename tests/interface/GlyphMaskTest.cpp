// Text masks made without cairo's glyph compositing are the ones cairo_show_glyphs makes: the
// same coverage byte for byte, for the platform's own faces at several sizes, styles and
// fractional positions, and for glyphs that touch or overlap.
#include <Font.h>

#include "interface/drawing/FontEngine.h"
#include "interface/drawing/GlyphImages.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Draws the same placed glyphs twice, once with cairo and once with AddGlyphsToMask, into two
// equally sized 8-bit masks and compares the bytes. GlyphsOf lets cairo turn text into glyph
// indexes and positions, and that one list goes to both ByCairo and ByPlatform, so a difference
// can only come from the drawing. The mask size leaves room around a baseline near row 30, except
// where a test places text outside on purpose.
constexpr int32 kWidth = 260;
constexpr int32 kHeight = 48;

struct Mask
{
    // The stride has to be declared before the bits, whose size is computed from it: members are
    // initialized in the order of their declaration.
    int32 stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, kWidth);
    std::vector<uint8> bits = std::vector<uint8>(size_t(stride) * kHeight, 0);
};

std::vector<cairo_glyph_t> GlyphsOf(cairo_scaled_font_t* font, const std::string& text, double x,
                                    double y)
{
    // Null makes cairo allocate the array, which cairo_glyph_free then releases. If the conversion
    // fails the result stays empty, which the first test asserts against.
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    std::vector<cairo_glyph_t> result;
    if (cairo_scaled_font_text_to_glyphs(font, x, y, text.c_str(), int(text.size()), &glyphs,
                                         &count, nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS)
        result.assign(glyphs, glyphs + count);
    cairo_glyph_free(glyphs);
    return result;
}

Mask ByCairo(cairo_scaled_font_t* font, const std::vector<cairo_glyph_t>& glyphs)
{
    Mask mask;
    // The surface draws straight into the mask's own vector, which therefore must not be resized
    // or moved until the surface is gone. Flushing finishes pending drawing before the bytes are
    // read.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        mask.bits.data(), CAIRO_FORMAT_A8, kWidth, kHeight, mask.stride);
    cairo_t* cr = cairo_create(surface);
    cairo_set_scaled_font(cr, font);
    cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return mask;
}

// The mask means something only if drawn comes back true, so callers assert that before comparing.
// The clip's edges are inclusive, hence 259 and 47 for 260 x 48.
Mask ByPlatform(cairo_scaled_font_t* font, const std::vector<cairo_glyph_t>& glyphs, bool* drawn)
{
    Mask mask;
    std::vector<velmoor::PlacedGlyphIndex> placed;
    for (const cairo_glyph_t& glyph : glyphs)
        placed.push_back({glyph.index, glyph.x, glyph.y});
    *drawn = velmoor::AddGlyphsToMask(font, placed.data(), int32(placed.size()), mask.bits.data(),
                                      mask.stride, {0, 0, kWidth - 1, kHeight - 1});
    return mask;
}

struct Case
{
    uint16 face;
    float size;
    const char* text;
};

} // namespace

TEST(GlyphMaskTest, SameCoverageAsCairo)
{
    // The texts include pairs that are often kerned, such as AV and Wy, letter groups that fonts
    // may join, such as ffi, and accented letters as two-byte UTF-8.
    const Case cases[] = {
        {B_REGULAR_FACE, 12, "Select \"bench\" color"},
        {B_REGULAR_FACE, 12, "#FF8000 Cancel OK 0123456789"},
        {B_REGULAR_FACE, 12, "ffi fl AV Wy T. LT Yo j,"},
        {B_REGULAR_FACE, 9, "Red Green Blue: 255, 128, 0"},
        {B_REGULAR_FACE, 17, "Waxbox Sketchtin Apiary"},
        {B_REGULAR_FACE, 24, "gjpqy \xC3\x89\xC3\xA9 \xC3\x85ngstr\xC3\xB6m"},
        {B_BOLD_FACE, 12, "Bold Tintbar ffi 42%"},
        {B_ITALIC_FACE, 13, "Italic /\\|{}[]"},
    };
    // 0.49 and 0.51 lie just either side of a half, where a different way of rounding a position
    // would pick another pixel or another glyph image.
    const double offsets[] = {0, 0.25, 0.5, 0.75, 0.49, 0.51};
    for (const Case& c : cases) {
        std::shared_ptr<velmoor::FontFace> face = velmoor::FontFace::Get("", "", c.face, c.size);
        ASSERT_TRUE(face) << c.text;
        for (double dx : offsets) {
            for (double dy : {0.0, 0.5, 0.3}) {
                std::vector<cairo_glyph_t> glyphs =
                    GlyphsOf(face->ScaledFont(), c.text, 3 + dx, 30 + dy);
                ASSERT_FALSE(glyphs.empty());
                bool drawn = false;
                Mask ours = ByPlatform(face->ScaledFont(), glyphs, &drawn);
                ASSERT_TRUE(drawn) << "an outline font is drawn without cairo";
                Mask reference = ByCairo(face->ScaledFont(), glyphs);
                // Ink is counted in cairo's mask, so that two blank masks cannot pass as equal.
                size_t inked = 0, differing = 0;
                for (size_t i = 0; i < ours.bits.size(); i++) {
                    inked += reference.bits[i] != 0 ? 1 : 0;
                    differing += ours.bits[i] != reference.bits[i] ? 1 : 0;
                }
                EXPECT_GT(inked, 50u) << c.text;
                EXPECT_EQ(differing, 0u)
                    << c.text << " size " << c.size << " at +" << dx << ", +" << dy;
            }
        }
    }
}

TEST(GlyphMaskTest, GlyphsBeyondTheMaskAreClippedAndOverlapsAddUp)
{
    std::shared_ptr<velmoor::FontFace> face = velmoor::FontFace::Get("", "", B_REGULAR_FACE, 24);
    ASSERT_TRUE(face);
    // The same glyph twice at one place adds up to what cairo makes of it; half of the text
    // lies left of the mask.
    std::vector<cairo_glyph_t> glyphs = GlyphsOf(face->ScaledFont(), "MMWW", -20.5, 30);
    std::vector<cairo_glyph_t> twice = glyphs;
    // The range comes from the separate list because a vector must not be given its own elements
    // to insert.
    twice.insert(twice.end(), glyphs.begin(), glyphs.end());
    bool drawn = false;
    Mask ours = ByPlatform(face->ScaledFont(), twice, &drawn);
    ASSERT_TRUE(drawn);
    Mask reference = ByCairo(face->ScaledFont(), twice);
    EXPECT_EQ(ours.bits, reference.bits);
    // 255 is the ceiling: two full coverages have to stay there, while plain byte addition would
    // wrap 510 to 254.
    EXPECT_NE(std::count(ours.bits.begin(), ours.bits.end(), 255), 0);
}
