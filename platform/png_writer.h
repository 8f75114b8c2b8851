// png_writer: writes a canvas as an 8-bit paletted PNG (colour type 3) whose 16 palette entries
// are the default palette and whose pixel values are the colour numbers.
#pragma once

#include <string>

#include "platform/canvas.h"

namespace platform {

// Writes `path` through a temporary file in the same directory that is then renamed over it, so
// a reader never sees half a file and an existing file or symlink at `path` is replaced, not
// written through.  Returns false with a reason (the system's error text) in `error`.
bool write_png(const Canvas& canvas, const std::string& path, std::string& error);

// The plot directory of --save-plots: created (with its parents) if missing, checked to be a
// directory one can write in.  Returns false with a reason.  Afterwards save_plot writes
// DIR/plot-001.png, plot-002.png, ..., counting from 001 again at every call.
bool set_plot_directory(const std::string& dir, std::string& error);
// Writes the next numbered plot if a directory is set; a failure is reported on standard error
// and the dialogue goes on.
void save_plot(const Canvas& canvas);
// Whether a plot could not be written since the directory was set: the run then ends with the
// status of a failure, so that a script learns that plots are missing.
bool plot_save_failed();
// Plots are no longer saved (the state before any set_plot_directory).
void stop_saving_plots();

}  // namespace platform
