#include "interface/drawing/GlyphImages.h"
#include "interface/drawing/DrawingLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace velmoor {

namespace {

struct GlyphImage
{
    // From the glyph's rounded origin to the image's top left, in pixels.
    int32 left = 0;
    int32 top = 0;
    int32 width = 0;
    int32 height = 0;
    std::vector<uint8> coverage; // rows of width bytes
};

struct FontGlyphs
{
    bool plain = true; // outlines only: drawn here
    std::map<unsigned long, GlyphImage> images;
};

std::mutex sMutex;
// By scaled font; fonts live as long as the process, and so do their images.
std::map<cairo_scaled_font_t*, FontGlyphs>& Fonts()
{
    static auto* fonts = new std::map<cairo_scaled_font_t*, FontGlyphs>;
    return *fonts;
}

// With the face locked to the font's size. cairo loads a glyph for gray anti-aliasing with
// slight hinting this way, and rasterizes the outline into its box snapped outwards to whole
// pixels.
bool Render(FT_Face face, unsigned long index, GlyphImage* image)
{
    if (Drawing().FT_Load_Glyph(face, static_cast<FT_UInt>(index),
                                FT_LOAD_TARGET_LIGHT | FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH) != 0)
        return false;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    FT_Outline* outline = &slot->outline;
    FT_BBox box;
    Drawing().FT_Outline_Get_CBox(outline, &box);
    box.xMin &= -64;
    box.yMin &= -64;
    box.xMax = (box.xMax + 63) & -64;
    box.yMax = (box.yMax + 63) & -64;
    image->left = static_cast<int32>(box.xMin >> 6);
    image->top = -static_cast<int32>(box.yMax >> 6);
    image->width = static_cast<int32>((box.xMax - box.xMin) >> 6);
    image->height = static_cast<int32>((box.yMax - box.yMin) >> 6);
    if (image->width <= 0 || image->height <= 0) {
        image->width = image->height = 0;
        return true;
    }
    image->coverage.assign(size_t(image->width) * size_t(image->height), 0);
    FT_Bitmap bitmap;
    std::memset(&bitmap, 0, sizeof(bitmap));
    bitmap.rows = static_cast<unsigned int>(image->height);
    bitmap.width = static_cast<unsigned int>(image->width);
    bitmap.pitch = image->width;
    bitmap.buffer = image->coverage.data();
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    bitmap.num_grays = 256;
    Drawing().FT_Outline_Translate(outline, -box.xMin, -box.yMin);
    return Drawing().FT_Outline_Get_Bitmap(slot->library, outline, &bitmap) == 0;
}

// The image of each glyph, rendered the first time; null when the font is not plain.
thread_local bool sGlyphsRendered = false;

bool ImagesFor(cairo_scaled_font_t* font, const PlacedGlyphIndex* glyphs, int32 count,
               std::vector<const GlyphImage*>* images)
{
    std::lock_guard<std::mutex> lock(sMutex);
    FontGlyphs& known = Fonts()[font];
    if (!known.plain)
        return false;
    FT_Face face = nullptr;
    bool plain = true;
    for (int32 i = 0; i < count && plain; i++) {
        auto found = known.images.find(glyphs[i].index);
        if (found == known.images.end()) {
            if (face == nullptr) {
                face = Drawing().cairo_ft_scaled_font_lock_face(font);
                if (face == nullptr || FT_HAS_COLOR(face) || FT_HAS_FIXED_SIZES(face)) {
                    plain = false;
                    break;
                }
            }
            GlyphImage image;
            sGlyphsRendered = true;
            if (!Render(face, glyphs[i].index, &image)) {
                plain = false;
                break;
            }
            found = known.images.emplace(glyphs[i].index, std::move(image)).first;
        }
        images->push_back(&found->second);
    }
    if (face != nullptr)
        Drawing().cairo_ft_scaled_font_unlock_face(font);
    // Images already made stay: another thread may be reading one.
    if (!plain)
        known.plain = false;
    return plain;
}

// cairo rounds a glyph's position to the nearest pixel, halves upwards.
int32 Round(double value)
{
    return static_cast<int32>(std::floor(value + 0.5));
}

} // namespace

bool TakeGlyphsRendered()
{
    return std::exchange(sGlyphsRendered, false);
}

bool AddGlyphsToMask(cairo_scaled_font_t* font, const PlacedGlyphIndex* glyphs, int32 count,
                     uint8* mask, int32 stride, clipping_rect area)
{
    if (font == nullptr || Drawing().cairo_scaled_font_get_type(font) != CAIRO_FONT_TYPE_FT)
        return false;
    std::vector<const GlyphImage*> images;
    images.reserve(size_t(count));
    if (!ImagesFor(font, glyphs, count, &images))
        return false;
    // Images are never removed or changed once made, so they are read without the lock.
    for (int32 i = 0; i < count; i++) {
        const GlyphImage& image = *images[size_t(i)];
        int32 left = Round(glyphs[i].x) + image.left;
        int32 top = Round(glyphs[i].y) + image.top;
        int32 fromX = std::max(left, area.left);
        int32 toX = std::min(left + image.width - 1, area.right);
        int32 fromY = std::max(top, area.top);
        int32 toY = std::min(top + image.height - 1, area.bottom);
        for (int32 y = fromY; y <= toY; y++) {
            const uint8* source =
                image.coverage.data() + size_t(y - top) * size_t(image.width) + (fromX - left);
            uint8* target = mask + int64(y - area.top) * stride + (fromX - area.left);
            for (int32 x = 0; x <= toX - fromX; x++) {
                uint32 sum = uint32(target[x]) + source[x];
                target[x] = static_cast<uint8>(std::min<uint32>(sum, 255));
            }
        }
    }
    return true;
}

} // namespace velmoor
