// Fonts for drawing and metrics: a family and style at a size, found through fontconfig and
// rendered by cairo with FreeType. Faces are made on first use, shared by every BFont that
// names them, and kept for the life of the process; they may be used from any thread.
#ifndef VELMOOR_INTERFACE_FONT_ENGINE_H
#define VELMOOR_INTERFACE_FONT_ENGINE_H

#include <Font.h>

#include <memory>
#include <string>

typedef struct _cairo_scaled_font cairo_scaled_font_t;

namespace velmoor {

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

#endif // VELMOOR_INTERFACE_FONT_ENGINE_H
