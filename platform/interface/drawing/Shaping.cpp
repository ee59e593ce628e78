// Text in any script: characters ordered by FriBidi, split into runs of one level, font and
// script, and each run shaped by HarfBuzz.
#include "interface/drawing/DrawingLibrary.h"
#include "interface/drawing/FontEngine.h"
#include "interface/drawing/ShapingLibrary.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>

namespace velmoor {

namespace {

// The parallel arrays link character indexes to byte offsets. The text "aé" gives codes 0x61 and
// 0xE9 with offsets 0, 1 and 3. The extra last entry lets a half-open character range ending at
// codes.size() be turned into bytes without a special case.
struct Decoded
{
    std::vector<uint32> codes;
    std::vector<int32> offsets; // the byte each character starts at, and the length at the end
};

// Malformed bytes become U+FFFD, one each, so every byte belongs to a character.
Decoded Decode(const char* text, int32 length)
{
    Decoded decoded;
    const uint8* bytes = reinterpret_cast<const uint8*>(text);
    int32 i = 0;
    while (i < length) {
        uint8 first = bytes[i];
        // Bytes 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only start overlong
        // forms, so none of them can begin a character.
        int32 count = first < 0x80    ? 1
                      : first >= 0xF0 ? 4
                      : first >= 0xE0 ? 3
                      : first >= 0xC2 ? 2
                                      : 0;
        uint32 code = 0xFFFD;
        if (count == 1) {
            code = first;
        } else if (count > 1 && i + count <= length) {
            // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for
            // four. For C3 A9 that leaves 3, and the loop makes it (3 << 6) | 0x29 = 0xE9.
            code = first & (0x7F >> count);
            bool valid = true;
            for (int32 k = 1; k < count; k++) {
                if ((bytes[i + k] & 0xC0) != 0x80) {
                    valid = false;
                    break;
                }
                code = (code << 6) | (bytes[i + k] & 0x3F);
            }
            // A count of zero makes the loop advance by a single byte, so decoding picks up again
            // at the very next one. E2 82 41 gives U+FFFD, U+FFFD and "A": the letter isn't
            // swallowed by the broken sequence.
            if (!valid || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                count = 0, code = 0xFFFD;
        } else {
            count = 0;
        }
        decoded.codes.push_back(code);
        decoded.offsets.push_back(i);
        i += count > 0 ? count : 1;
    }
    decoded.offsets.push_back(length);
    return decoded;
}

// Punctuation, symbols and alphabets with no marks, joining or reordering: drawn a glyph per
// character as Latin is, while the font has them.
bool IsSimple(uint32 code)
{
    // The gaps are deliberate limits: U+0483 to U+0489 are Cyrillic combining marks, U+2028 to
    // U+202F and U+205F to U+206F hold separators and bidirectional controls, and U+20D0 onwards
    // are combining marks for symbols. Widening a range over them would send such text down the
    // direct path.
    return (code >= 0x370 && code <= 0x482) || (code >= 0x48A && code <= 0x52F) ||
           (code >= 0x1E00 && code <= 0x1FFF) || (code >= 0x2010 && code <= 0x2027) ||
           (code >= 0x2030 && code <= 0x205E) || (code >= 0x2070 && code <= 0x20CF) ||
           (code >= 0x2100 && code <= 0x2BFF);
}

bool IsMark(uint32 code)
{
    // No mark comes before the combining diacritics, nor among the simple characters.
    if (code < 0x300 || IsSimple(code) || LoadShaping() == nullptr)
        return false;
    hb_unicode_general_category_t category =
        Shaping().hb_unicode_general_category(Shaping().hb_unicode_funcs_get_default(), code);
    return category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
}

// What stays with the character before it in a grapheme cluster.
bool Extends(uint32 code)
{
    // Besides marks: the zero-width non-joiner and joiner, variation selectors, emoji skin tones,
    // and the tag characters used in some flags. These are fixed ranges, so they hold even when
    // IsMark() has no library to ask.
    return IsMark(code) || code == 0x200C || code == 0x200D || (code >= 0xFE00 && code <= 0xFE0F) ||
           (code >= 0x1F3FB && code <= 0x1F3FF) || (code >= 0xE0020 && code <= 0xE007F) ||
           (code >= 0xE0100 && code <= 0xE01EF);
}

bool IsPictographic(uint32 code)
{
    return (code >= 0x2600 && code <= 0x27BF) || (code >= 0x1F000 && code <= 0x1FAFF);
}

bool IsRegionalIndicator(uint32 code)
{
    return code >= 0x1F1E6 && code <= 0x1F1FF;
}

// The character index after the cluster that starts at index i.
size_t ClusterEnd(const std::vector<uint32>& codes, size_t i)
{
    size_t n = codes.size();
    if (i >= n)
        return n;
    if (codes[i] == '\r' && i + 1 < n && codes[i + 1] == '\n')
        return i + 2;
    // A control character stands alone, even when a mark follows it.
    if (codes[i] < 0x20 || codes[i] == 0x7F)
        return i + 1;
    size_t j = i + 1;
    // Two regional indicators make one flag. Only one partner is taken, so a row of four splits
    // into two clusters.
    if (IsRegionalIndicator(codes[i]) && j < n && IsRegionalIndicator(codes[j]))
        j++;
    // For man, ZWJ, woman (three codes), j starts at 1, sees the joiner with a pictograph after
    // it, and moves to 3. The loop then goes on, so longer joined sequences and their modifiers
    // stay together.
    while (j < n) {
        if (Extends(codes[j])) {
            // An emoji joined to the next one by ZWJ makes one cluster with it.
            if (codes[j] == 0x200D && j + 1 < n && IsPictographic(codes[j + 1]))
                j++;
            j++;
        } else {
            break;
        }
    }
    return j;
}

} // namespace

// The static is initialised once, even with several threads calling, and a failure is remembered
// as well: null here means null for the rest of the process. Callers test for it before they use
// Shaping().
const ShapingLibrary* LoadShaping()
{
    static const ShapingLibrary* library = []() -> const ShapingLibrary* {
        void* harfbuzz = dlopen("libharfbuzz.so.0", RTLD_NOW | RTLD_LOCAL);
        void* fribidi = dlopen("libfribidi.so.0", RTLD_NOW | RTLD_LOCAL);
        // One library is of no use without the other, since Layout() needs both the ordering and
        // the shaping.
        if (harfbuzz == nullptr || fribidi == nullptr)
            return nullptr;
        auto* loaded = new ShapingLibrary;
        bool complete = true;
// Each name is looked up in HarfBuzz first, then in FriBidi, so one list can serve both libraries.
// A single missing symbol rejects the whole table, which spares callers from checking functions
// one by one.
#define VELMOOR_SHAPING_LOAD(name)                                                                 \
    {                                                                                              \
        void* symbol = dlsym(harfbuzz, #name);                                                     \
        if (symbol == nullptr)                                                                     \
            symbol = dlsym(fribidi, #name);                                                        \
        loaded->name = reinterpret_cast<decltype(&::name)>(symbol);                                \
        complete = complete && symbol != nullptr;                                                  \
    }
        VELMOOR_SHAPING_FUNCTIONS(VELMOOR_SHAPING_LOAD)
#undef VELMOOR_SHAPING_LOAD
        if (!complete) {
            delete loaded;
            return nullptr;
        }
        return loaded;
    }();
    return library;
}

// Tells whether text has to go through Layout() or can be drawn a glyph per character. It answers
// true when in doubt, including for malformed bytes, whose U+FFFD is not a simple character.
bool FontFace::NeedsShaping(const char* text, int32 length) const
{
    // A quick pass without decoding: in UTF-8 the lead byte 0xCC starts U+0300, so text with only
    // smaller bytes has no character from the combining diacritics onwards.
    bool plain = true;
    for (int32 i = 0; i < length && plain; i++)
        plain = static_cast<uint8>(text[i]) < 0xCC;
    if (plain)
        return false;
    Decoded decoded = Decode(text, length);
    FT_Face face = nullptr;
    bool needs = false;
    for (uint32 code : decoded.codes) {
        if (code < 0x300)
            continue;
        if (!IsSimple(code)) {
            needs = true;
            break;
        }
        // The face is locked only when the first simple character needs a lookup, and then kept
        // for the rest of the loop. The loop is left by break, not return, so that the unlock
        // below is reached.
        if (face == nullptr &&
            (face = Drawing().cairo_ft_scaled_font_lock_face(fScaledFont)) == nullptr) {
            needs = true;
            break;
        }
        // A symbol the font lacks is taken from a fallback font.
        if (Drawing().FT_Get_Char_Index(face, code) == 0) {
            needs = true;
            break;
        }
    }
    if (face != nullptr)
        Drawing().cairo_ft_scaled_font_unlock_face(fScaledFont);
    return needs;
}

// A lower bound for the width, computed from unhinted advances without laying the text out. Zero
// means that nothing can be promised, as for text that needs shaping.
float FontFace::WidthAtLeast(const char* text, int32 length) const
{
    if (text == nullptr || length <= 0 || fScaledFont == nullptr || NeedsShaping(text, length))
        return 0;
    FT_Face face = Drawing().cairo_ft_scaled_font_lock_face(fScaledFont);
    if (face == nullptr)
        return 0;
    float width = 0;
    // FT_LOAD_NO_SCALE gives advances in font units, hence the division by units_per_EM. An
    // advance of 1024 in an em of 2048 at size 12 is 6 pixels, counted as 5. A face with no em
    // size adds nothing, and neither does a character whose advance can't be read.
    if (face->units_per_EM > 0) {
        for (uint32 code : Decode(text, length).codes) {
            FT_Fixed advance = 0;
            if (Drawing().FT_Get_Advance(face, Drawing().FT_Get_Char_Index(face, code),
                                         FT_LOAD_NO_SCALE, &advance) != 0)
                continue;
            // Hinting rounds each advance to a whole pixel, and moves it by less than one.
            width += std::max(
                0.0f,
                static_cast<float>(advance) * fSize / static_cast<float>(face->units_per_EM) - 1);
        }
    }
    Drawing().cairo_ft_scaled_font_unlock_face(fScaledFont);
    return width;
}

// Returns the end of the first cluster that reaches past the offset, so an offset inside a cluster
// also moves to that cluster's end. With "e", U+0301 and "x" (bytes 0, 1 to 2, and 3), offsets 0
// and 1 both give 3.
int32 NextGraphemeBoundary(const char* text, int32 length, int32 offset)
{
    if (offset >= length)
        return length;
    Decoded decoded = Decode(text, length);
    for (size_t i = 0; i < decoded.codes.size(); i = ClusterEnd(decoded.codes, i)) {
        int32 end = decoded.offsets[ClusterEnd(decoded.codes, i)];
        if (end > offset)
            return end;
    }
    return length;
}

// Returns the start of the last cluster beginning strictly before the offset. With the same four
// bytes, offset 4 gives 3, and offsets 3 and 2 both give 0. Clusters are walked from the start of
// the text because a boundary can depend on what precedes it, as with flag pairs.
int32 PreviousGraphemeBoundary(const char* text, int32 length, int32 offset)
{
    if (offset <= 0)
        return 0;
    Decoded decoded = Decode(text, length);
    int32 previous = 0;
    for (size_t i = 0; i < decoded.codes.size(); i = ClusterEnd(decoded.codes, i)) {
        if (decoded.offsets[i] >= offset)
            break;
        previous = decoded.offsets[i];
    }
    return previous;
}

// Builds the HarfBuzz font on first use and keeps it for later calls. A font file that can't be
// opened is not tried again, because call_once counts that attempt as done.
hb_font_t* FontFace::_Shaper() const
{
    if (LoadShaping() == nullptr)
        return nullptr;
    std::call_once(fShaperOnce, [this] {
        hb_blob_t* blob = Shaping().hb_blob_create_from_file_or_fail(fFile.path.c_str());
        if (blob == nullptr)
            return;
        // HarfBuzz objects are reference counted: the face holds the blob, the font holds the face
        // and the sub-font holds its parent. Each local reference can therefore be dropped as soon
        // as the next object exists.
        hb_face_t* face = Shaping().hb_face_create(blob, static_cast<unsigned>(fFile.index));
        Shaping().hb_blob_destroy(blob);
        hb_font_t* parent = Shaping().hb_font_create(face);
        Shaping().hb_face_destroy(face);
        // Positions are in 64ths of a pixel, so size 12 becomes 768. The advance callback
        // multiplies by the same 64 and Layout() divides by it; the three must change together.
        int scale = static_cast<int>(std::lround(fSize * 64));
        Shaping().hb_font_set_scale(parent, scale, scale);
        // Advances as cairo gives them (whole pixels, hinted), so a word measures and draws
        // the same in shaped text as on the direct path.
        static hb_font_funcs_t* funcs = [] {
            hb_font_funcs_t* made = Shaping().hb_font_funcs_create();
            Shaping().hb_font_funcs_set_glyph_h_advance_func(
                made,
                [](hb_font_t*, void* data, hb_codepoint_t glyph, void*) -> hb_position_t {
                    auto* self = static_cast<const FontFace*>(data);
                    cairo_glyph_t one = {glyph, 0, 0};
                    cairo_text_extents_t extents;
                    Drawing().cairo_scaled_font_glyph_extents(self->fScaledFont, &one, 1, &extents);
                    return static_cast<hb_position_t>(std::lround(extents.x_advance * 64));
                },
                nullptr, nullptr);
            Shaping().hb_font_funcs_make_immutable(made);
            return made;
        }();
        // The sub-font overrides only the horizontal advance; glyph lookup and everything else
        // falls through to the parent. The parent's scale has to be set before this, as the
        // sub-font takes it over when created.
        hb_font_t* font = Shaping().hb_font_create_sub_font(parent);
        Shaping().hb_font_destroy(parent);
        // The function table is shared by all faces, and this pointer tells the callback which one
        // it serves. It is a plain pointer with no reference held, so the HarfBuzz font must not
        // be used after its FontFace is gone.
        Shaping().hb_font_set_funcs(font, funcs, const_cast<FontFace*>(this), nullptr);
        Shaping().hb_font_make_immutable(font);
        fShaper = font;
    });
    return fShaper;
}

// Glyph 0 is the font's "missing" glyph and counts as not having the character. Without a shaper
// the answer is false.
bool FontFace::_HasCharacter(uint32 code) const
{
    hb_font_t* font = _Shaper();
    hb_codepoint_t glyph = 0;
    return font != nullptr && Shaping().hb_font_get_nominal_glyph(font, code, &glyph) && glyph != 0;
}

// Turns text into glyph runs in visual order, left to right, and clusters in text order. Levels,
// fonts and scripts are first worked out per character; equal neighbours are then grouped into
// runs, the runs reordered, and each one shaped at the running pen position.
TextLayout FontFace::Layout(const char* text, int32 length) const
{
    TextLayout layout;
    if (text == nullptr || length <= 0)
        return layout;
    if (_Shaper() == nullptr)
        return _UnshapedLayout(text, length);
    Decoded decoded = Decode(text, length);
    size_t n = decoded.codes.size();

    std::vector<FriBidiCharType> types(n);
    std::vector<FriBidiBracketType> brackets(n);
    std::vector<FriBidiLevel> levels(n, 0);
    const FriBidiChar* codes = reinterpret_cast<const FriBidiChar*>(decoded.codes.data());
    Shaping().fribidi_get_bidi_types(codes, static_cast<FriBidiStrIndex>(n), types.data());
    Shaping().fribidi_get_bracket_types(codes, static_cast<FriBidiStrIndex>(n), types.data(),
                                        brackets.data());
    // A neutral direction asks FriBidi to take the paragraph's direction from the text itself. If
    // it fails, level 0 throughout means plain left to right.
    FriBidiParType direction = FRIBIDI_PAR_ON;
    if (Shaping().fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(),
                                                      static_cast<FriBidiStrIndex>(n), &direction,
                                                      levels.data()) == 0)
        std::fill(levels.begin(), levels.end(), 0);

    // Each character's font (a mark keeps its base's) and script (common characters take the
    // script around them).
    hb_unicode_funcs_t* unicode = Shaping().hb_unicode_funcs_get_default();
    std::vector<const FontFace*> fonts(n, this);
    std::vector<hb_script_t> scripts(n, HB_SCRIPT_COMMON);
    for (size_t i = 0; i < n; i++) {
        uint32 code = decoded.codes[i];
        // Keeping a mark with its base matters because a change of font ends the run, and HarfBuzz
        // can't place a mark on a glyph shaped in another run. Control characters never look for a
        // fallback, and a character with no fallback stays with this face.
        if (i > 0 && Extends(code)) {
            fonts[i] = fonts[i - 1];
        } else if (code >= 0x20 && !_HasCharacter(code)) {
            const FontFace* fallback = _FallbackFor(code);
            if (fallback != nullptr)
                fonts[i] = fallback;
        }
        scripts[i] = Shaping().hb_unicode_script(unicode, code);
    }
    // Forward pass: neutral characters copy the script before them. In "(", an Arabic letter, "!"
    // the exclamation mark becomes Arabic, while the bracket has nothing before it and stays
    // common.
    hb_script_t last = HB_SCRIPT_COMMON;
    for (size_t i = 0; i < n; i++) {
        if (scripts[i] == HB_SCRIPT_COMMON || scripts[i] == HB_SCRIPT_INHERITED ||
            scripts[i] == HB_SCRIPT_UNKNOWN)
            scripts[i] = last;
        else
            last = scripts[i];
    }
    // Backward pass: only leading characters can still be common, and they take the first real
    // script after them, so the bracket becomes Arabic too. Text with no real script at all, such
    // as digits, is shaped as Latin.
    for (size_t i = n; i-- > 0;) {
        if (scripts[i] == HB_SCRIPT_COMMON)
            scripts[i] = last == HB_SCRIPT_COMMON ? HB_SCRIPT_LATIN : last;
        else
            last = scripts[i];
    }

    // A half-open range of character indexes, not bytes; decoded.offsets converts them when the
    // run is shaped.
    struct Run
    {
        size_t start;
        size_t end;
        FriBidiLevel level;
    };
    std::vector<Run> runs;
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        while (j < n && levels[j] == levels[i] && fonts[j] == fonts[i] && scripts[j] == scripts[i])
            j++;
        runs.push_back({i, j, levels[i]});
        i = j;
    }
    // Visual order: from the highest level down to the lowest odd one, every sequence of runs
    // at that level or above is reversed.
    int highest = 0;
    // Starts above any real level, so that text without a right-to-left run skips the reordering
    // loop.
    int lowestOdd = 1000;
    for (const Run& run : runs) {
        highest = std::max(highest, int(run.level));
        if (run.level & 1)
            lowestOdd = std::min(lowestOdd, int(run.level));
    }
    // Runs A to E at levels 0, 1, 2, 1, 0: level 2 reverses C alone, level 1 reverses B C D, and
    // the result is A D C B E. Only whole runs move here; the glyphs inside a right-to-left run
    // are put in visual order by HarfBuzz.
    for (int level = highest; level >= lowestOdd && level > 0; level--) {
        for (size_t i = 0; i < runs.size();) {
            if (runs[i].level < level) {
                i++;
                continue;
            }
            size_t j = i;
            while (j < runs.size() && runs[j].level >= level)
                j++;
            std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i),
                         runs.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }

    hb_buffer_t* buffer = Shaping().hb_buffer_create();
    double pen = 0;
    for (const Run& run : runs) {
        const FontFace* face = fonts[run.start];
        hb_font_t* font = face->_Shaper();
        int32 first = decoded.offsets[run.start];
        int32 end = decoded.offsets[run.end];
        bool rightToLeft = (run.level & 1) != 0;
        Shaping().hb_buffer_clear_contents(buffer);
        // The whole text is passed with the run's byte range, so HarfBuzz sees the neighbouring
        // characters and letters can join correctly across a run's edge. It also makes the cluster
        // values byte offsets into the full text, which the code below relies on.
        Shaping().hb_buffer_add_utf8(buffer, text, length, static_cast<unsigned>(first),
                                     end - first);
        Shaping().hb_buffer_set_direction(buffer,
                                          rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        Shaping().hb_buffer_set_script(buffer, scripts[run.start]);
        Shaping().hb_buffer_set_language(buffer, Shaping().hb_language_get_default());
        // Kerning is left out as on the direct path; joining and mark placement stay.
        static const hb_feature_t kNoKerning = {HB_TAG('k', 'e', 'r', 'n'), 0, 0, ~0u};
        Shaping().hb_shape(font, buffer, &kNoKerning, 1);
        unsigned count = 0;
        hb_glyph_info_t* infos = Shaping().hb_buffer_get_glyph_infos(buffer, &count);
        hb_glyph_position_t* positions = Shaping().hb_buffer_get_glyph_positions(buffer, &count);

        GlyphRun glyphs;
        glyphs.face = face;
        std::vector<TextCluster> clusters;
        for (unsigned g = 0; g < count; g++) {
            double advance = positions[g].x_advance / 64.0;
            // The vertical offset is negated because HarfBuzz counts upwards and cairo downwards.
            glyphs.glyphs.push_back({infos[g].codepoint, pen + positions[g].x_offset / 64.0,
                                     -positions[g].y_offset / 64.0});
            // Glyphs from one cluster arrive next to each other, so comparing with the last entry
            // is enough to merge a base and its marks into one cluster that spans their advances.
            int32 cluster = static_cast<int32>(infos[g].cluster);
            if (clusters.empty() || clusters.back().start != cluster) {
                clusters.push_back({cluster, end, static_cast<float>(pen),
                                    static_cast<float>(pen + advance), rightToLeft});
            } else {
                clusters.back().right = static_cast<float>(pen + advance);
            }
            pen += advance;
        }
        // Right-to-left glyphs come with falling byte offsets. Three two-byte letters in bytes 10
        // to 16 arrive as 14, 12, 10; once sorted, each end is the next start, giving 10 to 12, 12
        // to 14 and 14 to 16. The last keeps the run's end, set when it was added.
        std::sort(clusters.begin(), clusters.end(),
                  [](const TextCluster& a, const TextCluster& b) { return a.start < b.start; });
        for (size_t c = 0; c + 1 < clusters.size(); c++)
            clusters[c].end = clusters[c + 1].start;
        layout.clusters.insert(layout.clusters.end(), clusters.begin(), clusters.end());
        layout.runs.push_back(std::move(glyphs));
    }
    Shaping().hb_buffer_destroy(buffer);
    // Runs were shaped in visual order, so their clusters need sorting again across the whole
    // text. CaretPosition() relies on this when it takes the first cluster that ends past an
    // offset, and the last one as the end of the text.
    std::sort(layout.clusters.begin(), layout.clusters.end(),
              [](const TextCluster& a, const TextCluster& b) { return a.start < b.start; });
    layout.advance = static_cast<float>(pen);
    return layout;
}

// Without HarfBuzz and FriBidi: a glyph per character, left to right.
TextLayout FontFace::_UnshapedLayout(const char* text, int32 length) const
{
    TextLayout layout;
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    cairo_text_cluster_t* clusters = nullptr;
    int clusterCount = 0;
    cairo_text_cluster_flags_t flags;
    if (Drawing().cairo_scaled_font_text_to_glyphs(fScaledFont, 0, 0, text, length, &glyphs, &count,
                                                   &clusters, &clusterCount,
                                                   &flags) != CAIRO_STATUS_SUCCESS)
        return layout;
    GlyphRun run;
    run.face = this;
    for (int i = 0; i < count; i++)
        run.glyphs.push_back({static_cast<uint32>(glyphs[i].index), glyphs[i].x, glyphs[i].y});
    cairo_text_extents_t extents;
    Drawing().cairo_scaled_font_glyph_extents(fScaledFont, glyphs, count, &extents);
    layout.advance = static_cast<float>(extents.x_advance);
    // cairo reports only how many bytes and glyphs each cluster has, so both positions are summed
    // up along the way. A cluster runs from its first glyph to the first glyph of the next, or to
    // the full advance at the end.
    int32 byte = 0;
    int glyph = 0;
    for (int c = 0; c < clusterCount; c++) {
        float left = glyph < count ? static_cast<float>(glyphs[glyph].x) : layout.advance;
        glyph += clusters[c].num_glyphs;
        float right = glyph < count ? static_cast<float>(glyphs[glyph].x) : layout.advance;
        layout.clusters.push_back({byte, byte + clusters[c].num_bytes, left, right, false});
        byte += clusters[c].num_bytes;
    }
    Drawing().cairo_glyph_free(glyphs);
    Drawing().cairo_text_cluster_free(clusters);
    layout.runs.push_back(std::move(run));
    return layout;
}

// Gives the x position of the caret before the byte at offset, relative to the start of the text.
// Offsets outside the text are clamped to its ends.
float FontFace::CaretPosition(const char* text, int32 length, int32 offset) const
{
    if (text == nullptr || length <= 0 || offset <= 0)
        offset = 0;
    if (text == nullptr || length <= 0)
        return 0;
    // On the direct path the caret sits at the width of the text before it. That doesn't hold for
    // shaped text, where a prefix may join differently or lie to the right of what follows.
    if (!NeedsShaping(text, length) || _Shaper() == nullptr)
        return StringWidth(text, std::min(offset, length));
    TextLayout layout = Layout(text, length);
    if (layout.clusters.empty())
        return 0;
    // The end of the text is the far edge of its last cluster, which is the left edge when that
    // cluster reads right to left. This need not be the right end of the line.
    if (offset >= length) {
        const TextCluster& end = layout.clusters.back();
        return end.rightToLeft ? end.left : end.right;
    }
    for (const TextCluster& cluster : layout.clusters) {
        if (offset >= cluster.end)
            continue;
        // Inside a ligature the caret goes in proportion to the bytes before it.
        float part = cluster.end > cluster.start
                         ? float(offset - cluster.start) / float(cluster.end - cluster.start)
                         : 0;
        // For a four-byte cluster from x 10 to 20, an offset two bytes in gives 15. At the
        // cluster's first byte the caret is at 10 when reading left to right and at 20 when
        // reading right to left.
        float width = cluster.right - cluster.left;
        return cluster.rightToLeft ? cluster.right - part * width : cluster.left + part * width;
    }
    return layout.advance;
}

} // namespace velmoor
