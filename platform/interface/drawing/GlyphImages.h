// Text composed into a coverage mask without cairo's glyph compositing, whose first use makes
// a 256 KiB table in every process. Each glyph's coverage is rendered by FreeType the way
// cairo's image backend renders it for gray anti-aliasing (the hinted outline's box on whole
// pixels, the outline rasterized into it) and kept; glyphs are placed at their rounded origins
// and overlapping ones add up, so the mask is the one cairo_show_glyphs would make. Callable
// from any thread.
#ifndef VELMOOR_INTERFACE_DRAWING_GLYPH_IMAGES_H
#define VELMOOR_INTERFACE_DRAWING_GLYPH_IMAGES_H

#include <Region.h>
#include <SupportDefs.h>

typedef struct _cairo_scaled_font cairo_scaled_font_t;

namespace velmoor {

struct PlacedGlyphIndex
{
    unsigned long index;
    double x;
    double y;
};

// Adds the glyphs of one font into the A8 mask that covers area (rows of stride bytes).
// False, with the mask untouched, when this font's glyphs are not plain outlines (bitmap
// strikes, color glyphs) or cannot be rendered: the caller then lets cairo draw the run.
bool AddGlyphsToMask(cairo_scaled_font_t* font, const PlacedGlyphIndex* glyphs, int32 count,
                     uint8* mask, int32 stride, clipping_rect area);

// Whether this thread has rendered a glyph it had not shown before since it last asked: the
// hinter keeps its work on the stack, some 16 KiB deeper than any other drawing goes.
bool TakeGlyphsRendered();

} // namespace velmoor

#endif // VELMOOR_INTERFACE_DRAWING_GLYPH_IMAGES_H
