// BFont: a font family and style at a size, with its metrics.
//
// A BFont is a small value; copying it is cheap, and nothing is loaded until a metric or a
// drawing needs the font file. The system font (be_plain_font) is the desktop's sans-serif
// font as fontconfig finds it, at 12 pixels. Sizes are in pixels. Metrics may be asked from
// any thread.
#ifndef _FONT_H
#define _FONT_H

#include <SupportDefs.h>

#include <memory>

constexpr int32 B_FONT_FAMILY_LENGTH = 63;
constexpr int32 B_FONT_STYLE_LENGTH = 63;
typedef char font_family[B_FONT_FAMILY_LENGTH + 1];
typedef char font_style[B_FONT_STYLE_LENGTH + 1];

// Which properties SetFont() takes from the given font.
enum
{
    B_FONT_FAMILY_AND_STYLE = 0x00000001,
    B_FONT_SIZE = 0x00000002,
    B_FONT_SHEAR = 0x00000004,
    B_FONT_ROTATION = 0x00000008,
    B_FONT_SPACING = 0x00000010,
    B_FONT_ENCODING = 0x00000020,
    B_FONT_FACE = 0x00000040,
    B_FONT_FLAGS = 0x00000080,
    B_FONT_FALSE_BOLD_WIDTH = 0x00000100,
    B_FONT_ALL = 0x000001FF,
};

// Faces: B_BOLD_FACE and B_ITALIC_FACE choose the bold and italic styles of the family.
enum
{
    B_ITALIC_FACE = 0x0001,
    B_UNDERSCORE_FACE = 0x0002,
    B_NEGATIVE_FACE = 0x0004,
    B_OUTLINED_FACE = 0x0008,
    B_STRIKEOUT_FACE = 0x0010,
    B_BOLD_FACE = 0x0020,
    B_REGULAR_FACE = 0x0040,
};

// Vertical metrics in pixels: ascent above the baseline, descent below it, leading between
// lines.
struct font_height
{
    float ascent;
    float descent;
    float leading;
};

namespace velmoor {
class FontFace;
}

class VELMOOR_EXPORT BFont
{
public:
    // The system font.
    BFont();
    BFont(const BFont& font);
    explicit BFont(const BFont* font);
    ~BFont();
    BFont& operator=(const BFont& font);
    bool operator==(const BFont& font) const;
    bool operator!=(const BFont& font) const { return !(*this == font); }

    // Family and style as fontconfig names them ("DejaVu Sans", "Book"); a null style keeps
    // the regular one. B_NAME_NOT_FOUND when no installed font has that family.
    status_t SetFamilyAndStyle(const font_family family, const font_style style);
    void GetFamilyAndStyle(font_family* family, font_style* style) const;
    void SetSize(float size);
    float Size() const;
    void SetFace(uint16 face);
    uint16 Face() const;
    void SetShear(float shear);
    float Shear() const;
    void SetRotation(float rotation);
    float Rotation() const;

    void GetHeight(font_height* height) const;
    // The advance width of the UTF-8 text in pixels.
    float StringWidth(const char* string) const;
    float StringWidth(const char* string, int32 length) const;
    void GetStringWidths(const char* stringArray[], const int32 lengthArray[], int32 numStrings,
                         float widthArray[]) const;

    void PrintToStream() const;

    // The resolved face, loaded on first use (for the drawing code).
    std::shared_ptr<velmoor::FontFace> _Face() const;

private:
    void _Invalidate();

    font_family fFamily;
    font_style fStyle;
    float fSize;
    float fShear;
    float fRotation;
    uint16 fFace;
    mutable std::shared_ptr<velmoor::FontFace> fResolved;
};

extern VELMOOR_EXPORT const BFont* be_plain_font;
extern VELMOOR_EXPORT const BFont* be_bold_font;
extern VELMOOR_EXPORT const BFont* be_fixed_font;

#endif // _FONT_H
