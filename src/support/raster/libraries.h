#pragma once

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ot.h>
#include <hb.h>
#include <pixman.h>
#include <png.h>
#include <zlib.h>

#include <string_view>
#include <utility>

// The entry points of the drawing, font, shaping, scaling and PNG libraries, shared by the
// files of support/raster alone. Each library is opened the first time one of its functions is
// called, so that a run that draws no picture loads none of them (nor the font configuration,
// X11 and GLib libraries they bring). Calls go through `lib::name(...)`, with the library's own
// function name; the first call throws std::runtime_error naming the library and the Debian
// package that holds it when the library or one of its functions cannot be found.
namespace tavri::support::raster::lib {

#define TAVRI_CAIRO_FUNCTIONS(X)             \
    X(cairo_arc)                             \
    X(cairo_close_path)                      \
    X(cairo_create)                          \
    X(cairo_destroy)                         \
    X(cairo_fill)                            \
    X(cairo_fill_preserve)                   \
    X(cairo_new_sub_path)                    \
    X(cairo_set_line_width)                  \
    X(cairo_stroke)                          \
    X(cairo_get_source)                      \
    X(cairo_paint)                           \
    X(cairo_rectangle)                       \
    X(cairo_scale)                           \
    X(cairo_translate)                       \
    X(cairo_set_operator)                    \
    X(cairo_set_scaled_font)                 \
    X(cairo_set_source_rgba)                 \
    X(cairo_set_source_surface)              \
    X(cairo_show_glyphs)                     \
    X(cairo_show_page)                       \
    X(cairo_show_text_glyphs)                \
    X(cairo_status)                          \
    X(cairo_status_to_string)                \
    X(cairo_pattern_set_filter)              \
    X(cairo_matrix_init_identity)            \
    X(cairo_matrix_init_scale)               \
    X(cairo_image_surface_create_for_data)   \
    X(cairo_image_surface_get_data)          \
    X(cairo_image_surface_get_stride)        \
    X(cairo_recording_surface_create)        \
    X(cairo_pdf_surface_create_for_stream)   \
    X(cairo_pdf_surface_set_metadata)        \
    X(cairo_pdf_surface_set_size)            \
    X(cairo_surface_destroy)                 \
    X(cairo_surface_finish)                  \
    X(cairo_surface_flush)                   \
    X(cairo_surface_get_type)                \
    X(cairo_surface_mark_dirty)              \
    X(cairo_surface_set_user_data)           \
    X(cairo_surface_status)                  \
    X(cairo_font_face_destroy)               \
    X(cairo_toy_font_face_create)            \
    X(cairo_ft_font_face_create_for_ft_face) \
    X(cairo_font_options_create)             \
    X(cairo_font_options_destroy)            \
    X(cairo_font_options_set_antialias)      \
    X(cairo_font_options_set_hint_metrics)   \
    X(cairo_font_options_set_hint_style)     \
    X(cairo_scaled_font_create)              \
    X(cairo_scaled_font_destroy)             \
    X(cairo_scaled_font_extents)             \
    X(cairo_scaled_font_glyph_extents)       \
    X(cairo_scaled_font_text_to_glyphs)      \
    X(cairo_glyph_free)                      \
    X(cairo_text_cluster_free)

#define TAVRI_FREETYPE_FUNCTIONS(X) \
    X(FT_Init_FreeType)             \
    X(FT_New_Face)

#define TAVRI_HARFBUZZ_FUNCTIONS(X)       \
    X(hb_blob_create_from_file)           \
    X(hb_blob_destroy)                    \
    X(hb_face_create)                     \
    X(hb_font_create)                     \
    X(hb_font_destroy)                    \
    X(hb_font_get_nominal_glyph)          \
    X(hb_font_get_glyph_h_advance)        \
    X(hb_font_set_scale)                  \
    X(hb_ot_font_set_funcs)               \
    X(hb_buffer_create)                   \
    X(hb_buffer_destroy)                  \
    X(hb_buffer_add_utf8)                 \
    X(hb_buffer_guess_segment_properties) \
    X(hb_buffer_get_direction)            \
    X(hb_buffer_get_glyph_infos)          \
    X(hb_buffer_get_glyph_positions)      \
    X(hb_language_get_default)            \
    X(hb_shape)

#define TAVRI_PIXMAN_FUNCTIONS(X)  \
    X(pixman_image_create_bits)    \
    X(pixman_image_set_transform)  \
    X(pixman_image_set_filter)     \
    X(pixman_image_set_repeat)     \
    X(pixman_image_composite32)    \
    X(pixman_image_unref)          \
    X(pixman_transform_init_scale) \
    X(pixman_filter_create_separable_convolution)

#define TAVRI_PNG_FUNCTIONS(X)          \
    X(png_create_write_struct)          \
    X(png_create_info_struct)           \
    X(png_destroy_write_struct)         \
    X(png_set_write_fn)                 \
    X(png_get_io_ptr)                   \
    X(png_set_compression_level)        \
    X(png_set_filter)                   \
    X(png_set_IHDR)                     \
    X(png_set_pHYs)                     \
    X(png_write_info)                   \
    X(png_write_row)                    \
    X(png_write_end)                    \
    X(png_image_begin_read_from_memory) \
    X(png_image_finish_read)            \
    X(png_image_free)

// deflateInit is a macro that calls deflateInit_ with the header's version.
#define TAVRI_ZLIB_FUNCTIONS(X) \
    X(deflateInit_)             \
    X(deflate)                  \
    X(deflateBound)             \
    X(deflateEnd)

#define TAVRI_RASTER_POINTER(name) decltype(&::name) name = nullptr;

// One table of function pointers per library. `load` opens the library by its soname and
// finds every function, or throws; the process keeps the library open until it ends.
#define TAVRI_RASTER_TABLE(Table, FUNCTIONS)                      \
    struct Table {                                                \
        FUNCTIONS(TAVRI_RASTER_POINTER)                           \
        [[nodiscard]] static Table load(std::string_view soname); \
    };

TAVRI_RASTER_TABLE(Cairo, TAVRI_CAIRO_FUNCTIONS)
TAVRI_RASTER_TABLE(FreeType, TAVRI_FREETYPE_FUNCTIONS)
TAVRI_RASTER_TABLE(HarfBuzz, TAVRI_HARFBUZZ_FUNCTIONS)
TAVRI_RASTER_TABLE(Pixman, TAVRI_PIXMAN_FUNCTIONS)
TAVRI_RASTER_TABLE(Png, TAVRI_PNG_FUNCTIONS)
TAVRI_RASTER_TABLE(Zlib, TAVRI_ZLIB_FUNCTIONS)

// Each table loaded from the library's usual soname, once per process; safe from any thread.
// A failed load throws and is tried again on the next call.
[[nodiscard]] const Cairo& cairo();
[[nodiscard]] const FreeType& freetype();
[[nodiscard]] const HarfBuzz& harfbuzz();
[[nodiscard]] const Pixman& pixman();
[[nodiscard]] const Png& png();
[[nodiscard]] const Zlib& zlib();

// `lib::cairo_create(...)` and so on: the same call as the library's own function.
#define TAVRI_RASTER_CALL(table, name)                    \
    template <typename... Args>                           \
    decltype(auto) name(Args&&... args) {                 \
        return table().name(std::forward<Args>(args)...); \
    }
#define TAVRI_CAIRO_CALL(name) TAVRI_RASTER_CALL(cairo, name)
#define TAVRI_FREETYPE_CALL(name) TAVRI_RASTER_CALL(freetype, name)
#define TAVRI_HARFBUZZ_CALL(name) TAVRI_RASTER_CALL(harfbuzz, name)
#define TAVRI_PIXMAN_CALL(name) TAVRI_RASTER_CALL(pixman, name)
#define TAVRI_PNG_CALL(name) TAVRI_RASTER_CALL(png, name)
#define TAVRI_ZLIB_CALL(name) TAVRI_RASTER_CALL(zlib, name)

TAVRI_CAIRO_FUNCTIONS(TAVRI_CAIRO_CALL)
TAVRI_FREETYPE_FUNCTIONS(TAVRI_FREETYPE_CALL)
TAVRI_HARFBUZZ_FUNCTIONS(TAVRI_HARFBUZZ_CALL)
TAVRI_PIXMAN_FUNCTIONS(TAVRI_PIXMAN_CALL)
TAVRI_PNG_FUNCTIONS(TAVRI_PNG_CALL)
TAVRI_ZLIB_FUNCTIONS(TAVRI_ZLIB_CALL)

#undef TAVRI_CAIRO_CALL
#undef TAVRI_FREETYPE_CALL
#undef TAVRI_HARFBUZZ_CALL
#undef TAVRI_PIXMAN_CALL
#undef TAVRI_PNG_CALL
#undef TAVRI_ZLIB_CALL
#undef TAVRI_RASTER_CALL
#undef TAVRI_RASTER_TABLE
#undef TAVRI_RASTER_POINTER

}  // namespace tavri::support::raster::lib
