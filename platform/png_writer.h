// png_writer: writes a canvas as an 8-bit paletted PNG (colour type 3) whose 16 palette entries
// are the default palette and whose pixel values are the colour numbers.
#pragma once

#include <string>

#include "platform/canvas.h"

namespace platform {

// Writes `path` (replacing an existing file through a temporary one in the same directory, so a
// reader never sees half a file).  Returns false with a reason in `error`.
bool write_png(const Canvas& canvas, const std::string& path, std::string& error);

// The plot directory of --save-plots: created if missing, checked writable.  Returns false with
// a reason.  Afterwards save_plot writes DIR/plot-001.png, plot-002.png, ...
bool set_plot_directory(const std::string& dir, std::string& error);
// Writes the next numbered plot if a directory is set; a failure is reported on standard error
// and the dialogue goes on.
void save_plot(const Canvas& canvas);

}  // namespace platform
