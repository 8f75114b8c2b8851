// cairo_library: the functions of cairo the picture uses, taken from libcairo.so.2 when the first
// picture is drawn (dlopen through platform/system/shared_library), so that a run which draws no
// designer's picture never loads cairo nor what it needs (fontconfig, FreeType, pixman).
#pragma once

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <string>

namespace picture {

struct CairoLibrary {
    decltype(&cairo_image_surface_create) image_surface_create;
    decltype(&cairo_image_surface_get_data) image_surface_get_data;
    decltype(&cairo_image_surface_get_stride) image_surface_get_stride;
    decltype(&cairo_svg_surface_create_for_stream) svg_surface_create_for_stream;
    decltype(&cairo_pdf_surface_create_for_stream) pdf_surface_create_for_stream;
    decltype(&cairo_surface_write_to_png_stream) surface_write_to_png_stream;
    decltype(&cairo_surface_flush) surface_flush;
    decltype(&cairo_surface_finish) surface_finish;
    decltype(&cairo_surface_status) surface_status;
    decltype(&cairo_surface_destroy) surface_destroy;
    decltype(&cairo_create) create;
    decltype(&cairo_destroy) destroy;
    decltype(&cairo_status) status;
    decltype(&cairo_status_to_string) status_to_string;
    decltype(&cairo_save) save;
    decltype(&cairo_restore) restore;
    decltype(&cairo_set_source_rgb) set_source_rgb;
    decltype(&cairo_set_source_rgba) set_source_rgba;
    decltype(&cairo_set_line_width) set_line_width;
    decltype(&cairo_set_line_join) set_line_join;
    decltype(&cairo_set_dash) set_dash;
    decltype(&cairo_set_antialias) set_antialias;
    decltype(&cairo_move_to) move_to;
    decltype(&cairo_line_to) line_to;
    decltype(&cairo_rectangle) rectangle;
    decltype(&cairo_new_path) new_path;
    decltype(&cairo_stroke) stroke;
    decltype(&cairo_fill) fill;
    decltype(&cairo_paint) paint;
    decltype(&cairo_clip) clip;
    decltype(&cairo_translate) translate;
    decltype(&cairo_rotate) rotate;
    decltype(&cairo_select_font_face) select_font_face;
    decltype(&cairo_set_font_size) set_font_size;
    decltype(&cairo_show_text) show_text;
    decltype(&cairo_text_extents) text_extents;
    decltype(&cairo_font_options_create) font_options_create;
    decltype(&cairo_font_options_set_antialias) font_options_set_antialias;
    decltype(&cairo_font_options_set_hint_style) font_options_set_hint_style;
    decltype(&cairo_font_options_destroy) font_options_destroy;
    decltype(&cairo_set_font_options) set_font_options;
    decltype(&cairo_debug_reset_static_data) debug_reset_static_data;
};

// cairo's functions, loaded at the first call; null with the reason when it cannot be had.
const CairoLibrary* cairo_library(std::string& why);

// Lets go of what cairo and fontconfig keep between pictures (their caches of fonts and
// patterns), once no picture is drawn any more; nothing when cairo was never loaded.
void release_cairo();

}  // namespace picture
