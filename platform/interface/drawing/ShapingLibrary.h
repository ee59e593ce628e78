// HarfBuzz and FriBidi, loaded when text first needs them: a program that shows only simple
// text never maps them (and what they bring: GLib, Graphite), which keeps its start and
// memory as they were.
#ifndef VELMOOR_INTERFACE_DRAWING_SHAPING_LIBRARY_H
#define VELMOOR_INTERFACE_DRAWING_SHAPING_LIBRARY_H

#include <fribidi.h>
#include <hb.h>

namespace velmoor {

// Applies X to the name of each library function in use, so one list can drive several expansions
// that cannot drift apart. To call another function, add its name here; fribidi.h or hb.h must
// declare it at global scope, because the struct below takes the pointer type from that
// declaration.
#define VELMOOR_SHAPING_FUNCTIONS(X)                                                               \
    X(fribidi_get_bidi_types)                                                                      \
    X(fribidi_get_bracket_types)                                                                   \
    X(fribidi_get_par_embedding_levels_ex)                                                         \
    X(hb_blob_create_from_file_or_fail)                                                            \
    X(hb_blob_destroy)                                                                             \
    X(hb_buffer_add_utf8)                                                                          \
    X(hb_buffer_clear_contents)                                                                    \
    X(hb_buffer_create)                                                                            \
    X(hb_buffer_destroy)                                                                           \
    X(hb_buffer_get_glyph_infos)                                                                   \
    X(hb_buffer_get_glyph_positions)                                                               \
    X(hb_buffer_set_direction)                                                                     \
    X(hb_buffer_set_language)                                                                      \
    X(hb_buffer_set_script)                                                                        \
    X(hb_face_create)                                                                              \
    X(hb_face_destroy)                                                                             \
    X(hb_font_create)                                                                              \
    X(hb_font_create_sub_font)                                                                     \
    X(hb_font_destroy)                                                                             \
    X(hb_font_funcs_create)                                                                        \
    X(hb_font_funcs_make_immutable)                                                                \
    X(hb_font_funcs_set_glyph_h_advance_func)                                                      \
    X(hb_font_get_nominal_glyph)                                                                   \
    X(hb_font_make_immutable)                                                                      \
    X(hb_font_set_funcs)                                                                           \
    X(hb_font_set_scale)                                                                           \
    X(hb_language_get_default)                                                                     \
    X(hb_shape)                                                                                    \
    X(hb_unicode_funcs_get_default)                                                                \
    X(hb_unicode_general_category)                                                                 \
    X(hb_unicode_script)

// A table with one function pointer per listed name, each field named like its C function, so a
// call reads Shaping().hb_shape(...). Calling through the pointers leaves a program with no
// link-time need for either library, which is what lets them be loaded late. A direct call to
// ::hb_shape would bring that need back.
struct ShapingLibrary
{
// X(hb_shape) becomes decltype(&::hb_shape) hb_shape = nullptr. The operand of decltype is not
// evaluated, so naming the function there creates no reference to the library's symbol. The
// leading :: picks the global function rather than the field of the same name being declared.
#define VELMOOR_SHAPING_POINTER(name) decltype(&::name) name = nullptr;
    // The fields follow the order of the list and start null, so a table must be filled before a
    // call goes through it.
    VELMOOR_SHAPING_FUNCTIONS(VELMOOR_SHAPING_POINTER)
#undef VELMOOR_SHAPING_POINTER
};

// Null when either library cannot be loaded: text is then laid out a glyph per character.
const ShapingLibrary* LoadShaping();
// Once LoadShaping() has given a library.
inline const ShapingLibrary& Shaping()
{
    // The result is dereferenced without a check, so a caller must first have seen LoadShaping()
    // return something other than null; on a null result this is undefined behaviour, not an error
    // that can be handled.
    return *LoadShaping();
}

} // namespace velmoor

#endif // VELMOOR_INTERFACE_DRAWING_SHAPING_LIBRARY_H
