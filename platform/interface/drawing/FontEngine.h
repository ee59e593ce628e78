// Fonts for drawing and metrics: a family and style at a size, found through fontconfig and
// rendered by cairo with FreeType. Faces are made on first use, shared by every BFont that
// names them, and kept for the life of the process; they may be used from any thread.
#ifndef VELMOOR_INTERFACE_DRAWING_FONT_ENGINE_H
#define VELMOOR_INTERFACE_DRAWING_FONT_ENGINE_H

#include <Font.h>

#include <map>
#include <memory>
#include <string>

typedef struct _cairo_scaled_font cairo_scaled_font_t;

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

class FontFace
{
public:
    // family "" is the desktop's sans-serif font. Null only when no font at all is installed.
    static std::shared_ptr<FontFace> Get(const std::string& family, const std::string& style,
                                         uint16 face, float size);
    // Whether fontconfig knows the family (compared without regard to case).
    static bool HasFamily(const std::string& family);

    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    cairo_scaled_font_t* ScaledFont() const { return fScaledFont; }
    const font_height& Height() const { return fHeight; }
    float StringWidth(const char* text, int32 length) const;
    const std::string& Family() const { return fFamily; }
    const std::string& Style() const { return fStyle; }

private:
    FontFace() = default;

    cairo_scaled_font_t* fScaledFont = nullptr;
    font_height fHeight = {0, 0, 0};
    std::string fFamily;
    std::string fStyle;
};

} // namespace velmoor

#endif // VELMOOR_INTERFACE_DRAWING_FONT_ENGINE_H
