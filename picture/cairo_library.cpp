// cairo_library: the table of cairo's functions, filled once per process.
#include "picture/cairo_library.h"

#include <dlfcn.h>

#include "platform/system/shared_library.h"

namespace picture {

namespace {

// Binds cairo's functions at run time into one table of pointers and later releases the caches
// behind them. The table and a success flag sit in function-local statics, shared by cairo_library
// and release_cairo. The first call to cairo_library does the loading and its outcome holds for
// the rest of the process. release_cairo belongs at the end, after the last picture.
CairoLibrary& table()
{
    static CairoLibrary c;
    return c;
}

bool& loaded_once()
{
    static bool loaded = false;
    return loaded;
}

}  // namespace

const CairoLibrary* cairo_library(std::string& why)
{
    using platform::library_function;
    static CairoLibrary& c = table();
    static std::string failure;
    // The initialiser runs once, even with several threads calling, so a failed load is not tried
    // again. Its reason stays in the static string, which is declared first because the
    // initialiser writes to it, and later callers receive the same text.
    static const bool loaded = platform::load_library(
        "libcairo.so.2",
        {library_function("cairo_image_surface_create", c.image_surface_create),
         library_function("cairo_image_surface_get_data", c.image_surface_get_data),
         library_function("cairo_image_surface_get_stride", c.image_surface_get_stride),
         library_function("cairo_svg_surface_create_for_stream", c.svg_surface_create_for_stream),
         library_function("cairo_pdf_surface_create_for_stream", c.pdf_surface_create_for_stream),
         library_function("cairo_surface_write_to_png_stream", c.surface_write_to_png_stream),
         library_function("cairo_surface_flush", c.surface_flush),
         library_function("cairo_surface_finish", c.surface_finish),
         library_function("cairo_surface_status", c.surface_status),
         library_function("cairo_surface_destroy", c.surface_destroy), library_function("cairo_create", c.create),
         library_function("cairo_destroy", c.destroy), library_function("cairo_status", c.status),
         library_function("cairo_status_to_string", c.status_to_string), library_function("cairo_save", c.save),
         library_function("cairo_restore", c.restore), library_function("cairo_set_source_rgb", c.set_source_rgb),
         library_function("cairo_set_source_rgba", c.set_source_rgba),
         library_function("cairo_set_line_width", c.set_line_width),
         library_function("cairo_set_line_join", c.set_line_join), library_function("cairo_set_dash", c.set_dash),
         library_function("cairo_set_antialias", c.set_antialias), library_function("cairo_move_to", c.move_to),
         library_function("cairo_line_to", c.line_to), library_function("cairo_rectangle", c.rectangle),
         library_function("cairo_new_path", c.new_path), library_function("cairo_stroke", c.stroke),
         library_function("cairo_fill", c.fill), library_function("cairo_paint", c.paint),
         library_function("cairo_clip", c.clip), library_function("cairo_translate", c.translate),
         library_function("cairo_rotate", c.rotate), library_function("cairo_select_font_face", c.select_font_face),
         library_function("cairo_set_font_size", c.set_font_size), library_function("cairo_show_text", c.show_text),
         library_function("cairo_text_extents", c.text_extents),
         library_function("cairo_font_options_create", c.font_options_create),
         library_function("cairo_font_options_set_antialias", c.font_options_set_antialias),
         library_function("cairo_font_options_set_hint_style", c.font_options_set_hint_style),
         library_function("cairo_font_options_destroy", c.font_options_destroy),
         library_function("cairo_set_font_options", c.set_font_options),
         library_function("cairo_debug_reset_static_data", c.debug_reset_static_data)},
        failure);
    if (!loaded) {
        why = failure;
        return nullptr;
    }
    // release_cairo cannot see the local static above, so success is also recorded in the shared
    // flag.
    loaded_once() = true;
    return &c;
}

void release_cairo()
{
    // Without a successful load the pointer called next could still be null.
    if (!loaded_once()) return;
    // Cairo requires its surfaces, contexts and fonts to be destroyed before this call, because it
    // drops data they share.
    table().debug_reset_static_data();
    // fontconfig came with cairo: its configuration and caches go too
    if (void* fontconfig = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NOLOAD)) {
        // RTLD_NOLOAD gives a handle only if fontconfig is already in the process, so it is not
        // loaded merely to be shut down.
        if (auto fini = reinterpret_cast<void (*)()>(dlsym(fontconfig, "FcFini"))) fini();
        // Gives back the reference that the dlopen above added.
        dlclose(fontconfig);
    }
}

}  // namespace picture
