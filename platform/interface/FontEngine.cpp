/*
 * Turns a family, style, face bits and size into a shared cairo scaled font. Get() asks fontconfig
 * for the closest installed font, has cairo open it, records its metrics and keeps the result in
 * one map guarded by sFacesMutex. HasFamily() runs the same match but only compares names, and
 * StringWidth() measures text with the font that Get() opened.
 */
#include "interface/FontEngine.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <map>
#include <mutex>
#include <strings.h>
#include <tuple>

namespace velmoor {

namespace {

using FaceKey = std::tuple<std::string, std::string, uint16, float>;

std::mutex sFacesMutex;
std::map<FaceKey, std::shared_ptr<FontFace>>& Faces()
{
    // Allocated once and not deleted, so no static destructor frees the faces at exit while
    // another thread may still draw with them.
    static auto* faces = new std::map<FaceKey, std::shared_ptr<FontFace>>;
    return *faces;
}

struct PatternDeleter
{
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// Builds a query and returns the best match as a new pattern that the caller owns. Both
// substitutions must run before FcFontMatch: they apply the user's configuration and fill in what
// the query left open.
PatternPtr Match(const std::string& family, const std::string& style, uint16 face, float size)
{
    PatternPtr pattern(FcPatternCreate());
    if (!pattern)
        return nullptr;
    const char* name = family.empty() ? "sans-serif" : family.c_str();
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
    if (!style.empty())
        FcPatternAddString(pattern.get(), FC_STYLE,
                           reinterpret_cast<const FcChar8*>(style.c_str()));
    if (face & B_BOLD_FACE)
        FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_BOLD);
    if (face & B_ITALIC_FACE)
        FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ITALIC);
    FcPatternAddDouble(pattern.get(), FC_PIXEL_SIZE, size);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr matched(FcFontMatch(nullptr, pattern.get(), &result));
    if (result != FcResultMatch)
        return nullptr;
    return matched;
}

std::string PatternString(FcPattern* pattern, const char* object)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr)
        return std::string();
    return reinterpret_cast<const char*>(value);
}

} // namespace

std::shared_ptr<FontFace> FontFace::Get(const std::string& family, const std::string& style,
                                        uint16 face, float size)
{
    // Written as a negation so that NaN becomes 12 too; a NaN in the key would break the map's
    // ordering.
    if (!(size > 0))
        size = 12;
    // Other face bits are dropped, so they don't make a second copy of the same font.
    FaceKey key(family, style, face & (B_BOLD_FACE | B_ITALIC_FACE), size);
    // Held until the return, so two threads asking for one key can't both build it. A failure
    // isn't stored, so the next call tries again.
    std::lock_guard<std::mutex> lock(sFacesMutex);
    auto found = Faces().find(key);
    if (found != Faces().end())
        return found->second;

    PatternPtr matched = Match(family, style, face, size);
    if (!matched)
        return nullptr;
    cairo_font_face_t* fontFace = cairo_ft_font_face_create_for_pattern(matched.get());
    // cairo reports failure through the object's status, not by a null pointer, and even a failed
    // object has to be destroyed.
    if (cairo_font_face_status(fontFace) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(fontFace);
        return nullptr;
    }
    cairo_matrix_t fontMatrix;
    cairo_matrix_t identity;
    cairo_matrix_init_scale(&fontMatrix, size, size);
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_scaled_font_t* scaled =
        cairo_scaled_font_create(fontFace, &fontMatrix, &identity, options);
    cairo_font_options_destroy(options);
    // The scaled font holds its own reference to the face.
    cairo_font_face_destroy(fontFace);
    if (cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS) {
        cairo_scaled_font_destroy(scaled);
        return nullptr;
    }

    std::shared_ptr<FontFace> result(new FontFace);
    result->fScaledFont = scaled;
    cairo_font_extents_t extents;
    cairo_scaled_font_extents(scaled, &extents);
    result->fHeight.ascent = static_cast<float>(extents.ascent);
    result->fHeight.descent = static_cast<float>(extents.descent);
    // With ascent 11, descent 3 and height 15 the leading is 1; with height 13 it would be -1 and
    // becomes 0.
    result->fHeight.leading =
        static_cast<float>(std::max(0.0, extents.height - extents.ascent - extents.descent));
    result->fFamily = PatternString(matched.get(), FC_FAMILY);
    result->fStyle = PatternString(matched.get(), FC_STYLE);
    Faces().emplace(key, result);
    return result;
}

bool FontFace::HasFamily(const std::string& family)
{
    PatternPtr matched = Match(family, std::string(), 0, 12);
    if (!matched)
        return false;
    // Fontconfig offers a substitute for an unknown family, so a match alone proves nothing. A
    // font may carry several family names; the loop ends once i is past the last.
    for (int i = 0;; i++) {
        FcChar8* value = nullptr;
        if (FcPatternGetString(matched.get(), FC_FAMILY, i, &value) != FcResultMatch)
            return false;
        if (strcasecmp(reinterpret_cast<const char*>(value), family.c_str()) == 0)
            return true;
    }
}

FontFace::~FontFace()
{
    cairo_scaled_font_destroy(fScaledFont);
}

// length counts bytes of UTF-8, not characters. The result is the advance, not the width of the
// ink, so trailing spaces count. Text that cairo can't convert measures 0.
float FontFace::StringWidth(const char* text, int32 length) const
{
    if (text == nullptr || length <= 0 || fScaledFont == nullptr)
        return 0;
    cairo_glyph_t* glyphs = nullptr;
    int glyphCount = 0;
    if (cairo_scaled_font_text_to_glyphs(fScaledFont, 0, 0, text, length, &glyphs, &glyphCount,
                                         nullptr, nullptr, nullptr) != CAIRO_STATUS_SUCCESS)
        return 0;
    cairo_text_extents_t extents;
    cairo_scaled_font_glyph_extents(fScaledFont, glyphs, glyphCount, &extents);
    cairo_glyph_free(glyphs);
    return static_cast<float>(extents.x_advance);
}

} // namespace velmoor

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMOOR_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(VELMOOR_ADDRESS_SANITIZER)
// fontconfig keeps a little memory for the life of the process (it is freed only by a FcFini()
// that no program calls): not a leak of ours, so the leak checker is told to ignore it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif
