/*
 * Holds a font's description and finds the matching FontFace only when a measurement or a missing
 * name calls for it. _Face() does the lookup and keeps the result in fResolved; setters that
 * change what the lookup depends on drop it through _Invalidate(), and copies take it along.
 * sResolveMutex guards fResolved alone, so a font whose other fields are being changed must not be
 * used by another thread at the same time.
 */
#include <Font.h>

#include "interface/drawing/FontEngine.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

constexpr float kSystemFontSize = 12.0f;

// Guards the lazily resolved face of every BFont: one BFont (be_plain_font above all) is read
// from many window threads.
std::mutex sResolveMutex;

// Capacity includes the terminator, so longer names are cut to capacity - 1 bytes. memmove allows
// source and target to be the same buffer, as when a font is given its own name.
void CopyName(char* target, const char* source, size_t capacity)
{
    if (source == nullptr)
        source = "";
    size_t length = strnlen(source, capacity - 1);
    std::memmove(target, source, length);
    target[length] = '\0';
}

BFont MakeFont(const char* family, uint16 face)
{
    BFont font;
    if (family != nullptr)
        font.SetFamilyAndStyle(family, nullptr);
    font.SetFace(face);
    return font;
}

const BFont sPlainFont;
const BFont sBoldFont = MakeFont(nullptr, B_BOLD_FACE);
const BFont sFixedFont = MakeFont("monospace", B_REGULAR_FACE);

} // namespace

const BFont* be_plain_font = &sPlainFont;
const BFont* be_bold_font = &sBoldFont;
const BFont* be_fixed_font = &sFixedFont;

BFont::BFont()
    : fFamily(), fStyle(), fSize(kSystemFontSize), fShear(90), fRotation(0), fFace(B_REGULAR_FACE)
{
}

BFont::BFont(const BFont& font) : BFont()
{
    *this = font;
}

BFont::BFont(const BFont* font) : BFont()
{
    if (font != nullptr)
        *this = *font;
}

BFont::~BFont() = default;

BFont& BFont::operator=(const BFont& font)
{
    if (this == &font)
        return *this;
    std::memcpy(fFamily, font.fFamily, sizeof(fFamily));
    std::memcpy(fStyle, font.fStyle, sizeof(fStyle));
    fSize = font.fSize;
    fShear = font.fShear;
    fRotation = font.fRotation;
    fFace = font.fFace;
    std::shared_ptr<velmoor::FontFace> resolved;
    {
        // One mutex serves all fonts, so a single lock covers both the source and the target, and
        // no locking order between two fonts is needed. Taking the resolved face along spares the
        // copy a lookup.
        std::lock_guard<std::mutex> lock(sResolveMutex);
        resolved = font.fResolved;
        fResolved = resolved;
    }
    return *this;
}

bool BFont::operator==(const BFont& font) const
{
    // Compares what was asked for, not fResolved, so measuring a font does not change what it
    // equals. An empty family differs from a named one even if both resolve to the same face.
    return std::strcmp(fFamily, font.fFamily) == 0 && std::strcmp(fStyle, font.fStyle) == 0 &&
           fSize == font.fSize && fShear == font.fShear && fRotation == font.fRotation &&
           fFace == font.fFace;
}

status_t BFont::SetFamilyAndStyle(const font_family family, const font_style style)
{
    // An unknown family is refused before anything changes. "monospace" passes without asking the
    // font engine, and so does an empty name.
    if (family != nullptr && family[0] != '\0' && std::strcmp(family, "monospace") != 0 &&
        !velmoor::FontFace::HasFamily(family))
        return B_NAME_NOT_FOUND;
    if (family != nullptr)
        CopyName(fFamily, family, sizeof(fFamily));
    // A null style clears the old one, whereas a null family above keeps it.
    CopyName(fStyle, style, sizeof(fStyle));
    _Invalidate();
    return B_OK;
}

void BFont::GetFamilyAndStyle(font_family* family, font_style* style) const
{
    std::shared_ptr<velmoor::FontFace> face;
    // The face is needed only to fill in a name left empty. If none is found, the stored empty
    // name is returned.
    if (fFamily[0] == '\0' || fStyle[0] == '\0')
        face = _Face();
    if (family != nullptr) {
        CopyName(*family, fFamily[0] != '\0' || !face ? fFamily : face->Family().c_str(),
                 sizeof(font_family));
    }
    if (style != nullptr) {
        CopyName(*style, fStyle[0] != '\0' || !face ? fStyle : face->Style().c_str(),
                 sizeof(font_style));
    }
}

void BFont::SetSize(float size)
{
    // Written as a negation so that NaN is refused along with zero and negative sizes. An
    // unchanged size keeps the resolved face.
    if (!(size > 0) || size == fSize)
        return;
    fSize = size;
    _Invalidate();
}

float BFont::Size() const
{
    return fSize;
}

void BFont::SetFace(uint16 face)
{
    if (face == fFace)
        return;
    fFace = face;
    _Invalidate();
}

uint16 BFont::Face() const
{
    return fFace;
}

void BFont::SetShear(float shear)
{
    // Neither shear nor rotation is passed to FontFace::Get(), so changing them leaves the
    // resolved face valid.
    fShear = shear;
}

float BFont::Shear() const
{
    return fShear;
}

void BFont::SetRotation(float rotation)
{
    fRotation = rotation;
}

float BFont::Rotation() const
{
    return fRotation;
}

void BFont::GetHeight(font_height* height) const
{
    if (height == nullptr)
        return;
    std::shared_ptr<velmoor::FontFace> face = _Face();
    *height = face ? face->Height() : font_height{0, 0, 0};
}

float BFont::StringWidth(const char* string) const
{
    return string == nullptr ? 0 : StringWidth(string, static_cast<int32>(std::strlen(string)));
}

float BFont::StringWidth(const char* string, int32 length) const
{
    std::shared_ptr<velmoor::FontFace> face = _Face();
    if (!face || string == nullptr)
        return 0;
    // Stops at the terminator if it comes before length: "abc" with length 10 measures 3 bytes. A
    // negative length becomes a huge size_t and so measures the whole string.
    int32 available = static_cast<int32>(strnlen(string, static_cast<size_t>(length)));
    return face->StringWidth(string, available);
}

void BFont::GetStringWidths(const char* stringArray[], const int32 lengthArray[], int32 numStrings,
                            float widthArray[]) const
{
    for (int32 i = 0; i < numStrings; i++)
        widthArray[i] = StringWidth(stringArray[i], lengthArray[i]);
}

void BFont::PrintToStream() const
{
    font_family family;
    font_style style;
    GetFamilyAndStyle(&family, &style);
    std::printf("BFont: %s %s, %g px, face 0x%x\n", family, style, fSize, fFace);
}

// Returns a shared reference, so the caller's face stays alive even if the font drops its own
// meanwhile. A lookup that finds nothing is not remembered, and the next call tries again.
std::shared_ptr<velmoor::FontFace> BFont::_Face() const
{
    std::lock_guard<std::mutex> lock(sResolveMutex);
    if (!fResolved)
        fResolved = velmoor::FontFace::Get(fFamily, fStyle, fFace, fSize);
    return fResolved;
}

// Call this after changing the family, style, size or face; otherwise _Face() keeps handing out
// the face of the old description.
void BFont::_Invalidate()
{
    std::lock_guard<std::mutex> lock(sResolveMutex);
    fResolved.reset();
}
