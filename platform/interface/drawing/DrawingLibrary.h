// cairo, FreeType and fontconfig, opened when drawing first needs them rather than by the
// dynamic loader at start: with what they bring (libX11, libpng, zlib, brotli, expat...) they
// are more than half of a program's libraries. A program with a display starts the load on a
// thread of its own as it opens the display (FontFace::PrepareDrawing), so that it overlaps
// with building the first window; any other loads on first use. A drawing call made while the
// load is under way waits for it.
#ifndef VELMOOR_INTERFACE_DRAWING_DRAWING_LIBRARY_H
#define VELMOOR_INTERFACE_DRAWING_DRAWING_LIBRARY_H

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H

namespace velmoor {

#define VELMOOR_CAIRO_FUNCTIONS(X)                                                                 \
    X(cairo_close_path)                                                                            \
    X(cairo_create)                                                                                \
    X(cairo_curve_to)                                                                              \
    X(cairo_destroy)                                                                               \
    X(cairo_fill)                                                                                  \
    X(cairo_font_face_destroy)                                                                     \
    X(cairo_font_face_set_user_data)                                                               \
    X(cairo_font_face_status)                                                                      \
    X(cairo_font_options_create)                                                                   \
    X(cairo_font_options_destroy)                                                                  \
    X(cairo_font_options_set_antialias)                                                            \
    X(cairo_font_options_set_hint_metrics)                                                         \
    X(cairo_font_options_set_hint_style)                                                           \
    X(cairo_format_stride_for_width)                                                               \
    X(cairo_ft_font_face_create_for_ft_face)                                                       \
    X(cairo_ft_scaled_font_lock_face)                                                              \
    X(cairo_ft_scaled_font_unlock_face)                                                            \
    X(cairo_glyph_free)                                                                            \
    X(cairo_image_surface_create)                                                                  \
    X(cairo_image_surface_create_for_data)                                                         \
    X(cairo_image_surface_get_data)                                                                \
    X(cairo_image_surface_get_stride)                                                              \
    X(cairo_line_to)                                                                               \
    X(cairo_matrix_init)                                                                           \
    X(cairo_matrix_init_identity)                                                                  \
    X(cairo_matrix_init_scale)                                                                     \
    X(cairo_move_to)                                                                               \
    X(cairo_new_path)                                                                              \
    X(cairo_pattern_add_color_stop_rgba)                                                           \
    X(cairo_pattern_create_linear)                                                                 \
    X(cairo_pattern_create_radial)                                                                 \
    X(cairo_pattern_create_rgba)                                                                   \
    X(cairo_pattern_destroy)                                                                       \
    X(cairo_pattern_set_extend)                                                                    \
    X(cairo_restore)                                                                               \
    X(cairo_save)                                                                                  \
    X(cairo_scale)                                                                                 \
    X(cairo_scaled_font_create)                                                                    \
    X(cairo_scaled_font_destroy)                                                                   \
    X(cairo_scaled_font_extents)                                                                   \
    X(cairo_scaled_font_get_type)                                                                  \
    X(cairo_scaled_font_glyph_extents)                                                             \
    X(cairo_scaled_font_status)                                                                    \
    X(cairo_scaled_font_text_to_glyphs)                                                            \
    X(cairo_set_antialias)                                                                         \
    X(cairo_set_fill_rule)                                                                         \
    X(cairo_set_line_cap)                                                                          \
    X(cairo_set_line_join)                                                                         \
    X(cairo_set_line_width)                                                                        \
    X(cairo_set_miter_limit)                                                                       \
    X(cairo_set_scaled_font)                                                                       \
    X(cairo_set_source)                                                                            \
    X(cairo_show_glyphs)                                                                           \
    X(cairo_status)                                                                                \
    X(cairo_stroke)                                                                                \
    X(cairo_surface_destroy)                                                                       \
    X(cairo_surface_flush)                                                                         \
    X(cairo_surface_mark_dirty)                                                                    \
    X(cairo_surface_status)                                                                        \
    X(cairo_text_cluster_free)                                                                     \
    X(cairo_transform)                                                                             \
    X(cairo_translate)

#define VELMOOR_FREETYPE_FUNCTIONS(X)                                                              \
    X(FT_Done_Face)                                                                                \
    X(FT_Get_Advance)                                                                              \
    X(FT_Get_Char_Index)                                                                           \
    X(FT_Init_FreeType)                                                                            \
    X(FT_Load_Glyph)                                                                               \
    X(FT_New_Face)                                                                                 \
    X(FT_Outline_Get_Bitmap)                                                                       \
    X(FT_Outline_Get_CBox)                                                                         \
    X(FT_Outline_Translate)                                                                        \
    X(FT_Set_Char_Size)

#define VELMOOR_FONTCONFIG_FUNCTIONS(X)                                                            \
    X(FcCharSetAddChar)                                                                            \
    X(FcCharSetCreate)                                                                             \
    X(FcCharSetDestroy)                                                                            \
    X(FcCharSetHasChar)                                                                            \
    X(FcConfigBuildFonts)                                                                          \
    X(FcConfigCreate)                                                                              \
    X(FcConfigDestroy)                                                                             \
    X(FcConfigGetCacheDirs)                                                                        \
    X(FcConfigParseAndLoad)                                                                        \
    X(FcConfigSubstitute)                                                                          \
    X(FcDefaultSubstitute)                                                                         \
    X(FcFontMatch)                                                                                 \
    X(FcInit)                                                                                      \
    X(FcPatternAddCharSet)                                                                         \
    X(FcPatternAddDouble)                                                                          \
    X(FcPatternAddInteger)                                                                         \
    X(FcPatternAddString)                                                                          \
    X(FcPatternCreate)                                                                             \
    X(FcPatternDestroy)                                                                            \
    X(FcPatternGetCharSet)                                                                         \
    X(FcPatternGetInteger)                                                                         \
    X(FcPatternGetString)                                                                          \
    X(FcStrListDone)                                                                               \
    X(FcStrListNext)

#define VELMOOR_DRAWING_POINTER(name) decltype(&::name) name = nullptr;

// FreeType alone: loaded before cairo, so that a font's file can be opened while cairo loads.
struct FreeTypeLibrary
{
    VELMOOR_FREETYPE_FUNCTIONS(VELMOOR_DRAWING_POINTER)
};

// cairo and the FreeType it renders glyphs with.
struct DrawingLibrary : FreeTypeLibrary
{
    VELMOOR_CAIRO_FUNCTIONS(VELMOOR_DRAWING_POINTER)
};

// Asked only when the platform's font cache has no answer.
struct FontconfigLibrary
{
    VELMOOR_FONTCONFIG_FUNCTIONS(VELMOOR_DRAWING_POINTER)
};

#undef VELMOOR_DRAWING_POINTER

// Null when cairo or FreeType cannot be loaded (said once on stderr): text and shapes are then
// not drawn. Waits while another thread loads them.
const DrawingLibrary* LoadDrawing();
// Without waiting: FreeType once LoadDrawing() has it, else null; whether LoadDrawing() has
// finished (with a library or without).
const FreeTypeLibrary* FreeTypeIfLoaded();
bool DrawingIsLoaded();
// Once LoadDrawing() has given a library.
inline const DrawingLibrary& Drawing()
{
    return *LoadDrawing();
}

// Null when fontconfig cannot be loaded (said once on stderr): no font is then found.
// Its configuration is read too, once: a thread that comes here while another reads it waits.
const FontconfigLibrary* LoadFontconfig();
// The configuration read by LoadFontconfig(), to pass to every fontconfig call: the user's,
// held by the platform rather than made fontconfig's current one, which stays the program's.
// Null where fontconfig read its current one itself (then the same thing to pass).
FcConfig* FontconfigConfiguration();
// The same library without its configuration read: what loading it on one thread and reading
// the configuration on another needs.
const FontconfigLibrary* OpenFontconfig();
// Once LoadFontconfig() has given a library.
inline const FontconfigLibrary& Fontconfig()
{
    return *LoadFontconfig();
}

} // namespace velmoor

#endif // VELMOOR_INTERFACE_DRAWING_DRAWING_LIBRARY_H
