// Fonts for drawing and metrics: a family and style at a size, found through fontconfig and
// rendered by cairo with FreeType. Faces are made on first use, shared by every BFont that
// names them, and kept for the life of the process; they may be used from any thread.
#ifndef VELMOOR_INTERFACE_DRAWING_FONT_ENGINE_H
#define VELMOOR_INTERFACE_DRAWING_FONT_ENGINE_H

#include <Font.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

typedef struct _cairo_scaled_font cairo_scaled_font_t;
struct hb_font_t;

namespace velmoor {

// Where a family and style live: a file and the face in it.
struct FontFile
{
    std::string path;
    int32 index = 0;
    int64 modified = 0; // the file's modification time, nanoseconds
    std::string family;
    std::string style;
};

// The font cache file: what fontconfig answered for each family, style and face, valid while
// the signature (the modification times of the font and configuration folders) is the same.
// Parsing takes the entries that are well formed and skips the rest; a file of another
// signature or kind gives false and nothing.
bool ParseFontCache(const std::string& text, const std::string& signature,
                    std::map<std::string, FontFile>* entries);
std::string FormatFontCache(const std::string& signature,
                            const std::map<std::string, FontFile>& entries);

class FontFace;

// One glyph of a font, placed from the text's origin on its baseline (y grows down).
struct PlacedGlyph
{
    uint32 index = 0;
    double x = 0;
    double y = 0;
};

struct GlyphRun
{
    const FontFace* face = nullptr;
    std::vector<PlacedGlyph> glyphs;
};

// The bytes [start, end) of the text drawn between left and right: a grapheme cluster or a
// ligature of several.
struct TextCluster
{
    int32 start = 0;
    int32 end = 0;
    float left = 0;
    float right = 0;
    bool rightToLeft = false;
};

// Shaped text on one line: runs in visual order, clusters in logical (byte) order.
struct TextLayout
{
    std::vector<GlyphRun> runs;
    std::vector<TextCluster> clusters;
    float advance = 0;
};

// Grapheme cluster boundaries of UTF-8 text (a base with its marks, CR LF, emoji sequences,
// flag pairs), for moving a caret and selecting.
int32 NextGraphemeBoundary(const char* text, int32 length, int32 offset);
int32 PreviousGraphemeBoundary(const char* text, int32 length, int32 offset);

class FontFace
{
public:
    // family "" is the desktop's sans-serif font. Null only when no font at all is installed.
    static std::shared_ptr<FontFace> Get(const std::string& family, const std::string& style,
                                         uint16 face, float size);
    // Whether fontconfig knows the family (compared without regard to case). A family found
    // is kept in the platform's font cache, so that asking again does not load fontconfig.
    static bool HasFamily(const std::string& family);
    // Loads the drawing libraries in a thread of its own, which makes the system font there
    // once PrepareSystemFont() asks (fontconfig is asked only when the platform's font cache
    // cannot name it), so that the program's first drawing does not wait for all of it.
    // PrepareSystemFont() starts the thread when PrepareDrawing() has not.
    static void PrepareDrawing();
    static void PrepareSystemFont();

    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    cairo_scaled_font_t* ScaledFont() const { return fScaledFont; }
    // The same font at scale times the size, for drawing at device resolution; made on first
    // use and kept with this face. Null when it cannot be made.
    FontFace* AtScale(int32 scale) const;
    const font_height& Height() const { return fHeight; }
    float StringWidth(const char* text, int32 length) const;
    // Shaped with HarfBuzz in the order FriBidi gives; characters this font lacks come from a
    // fallback font fontconfig chooses, looked up when first missing.
    TextLayout Layout(const char* text, int32 length) const;
    // Whether the text needs more than a glyph of this font per character, left to right:
    // anything but Latin, Greek, Cyrillic, punctuation and symbols the font has. Other text
    // keeps the direct path, and so its metrics and pixels.
    bool NeedsShaping(const char* text, int32 length) const;
    // A width StringWidth() never finds the text narrower than, from the font's table of
    // advances alone: measuring a glyph reads its outline, and the kernel maps the pages of the
    // font file around it, which a program that never shows the glyph then keeps to itself.
    // 0 when it cannot tell (text that is shaped).
    float WidthAtLeast(const char* text, int32 length) const;
    // Where a caret before the byte offset is drawn, from the text's origin.
    float CaretPosition(const char* text, int32 length, int32 offset) const;
    const std::string& Family() const { return fFamily; }
    const std::string& Style() const { return fStyle; }

private:
    FontFace() = default;
    static std::shared_ptr<FontFace> _Get(const std::string& family, const std::string& style,
                                          uint16 face, float size, bool* asked);
    static std::shared_ptr<FontFace> _Make(const FontFile& file, float size);
    hb_font_t* _Shaper() const;
    TextLayout _UnshapedLayout(const char* text, int32 length) const;
    bool _HasCharacter(uint32 code) const;
    const FontFace* _FallbackFor(uint32 code) const;

    cairo_scaled_font_t* fScaledFont = nullptr;
    FontFile fFile;
    float fSize = 12;
    uint16 fStyleFace = 0;
    mutable std::once_flag fShaperOnce;
    mutable hb_font_t* fShaper = nullptr;
    mutable std::map<uint32, const FontFace*> fFallbacks;
    mutable std::map<int32, std::shared_ptr<FontFace>> fScaled;
    font_height fHeight = {0, 0, 0};
    std::string fFamily;
    std::string fStyle;
};

} // namespace velmoor

#endif // VELMOOR_INTERFACE_DRAWING_FONT_ENGINE_H
