// downscale: the canvas brought to a smaller (or larger) grid of samples for a display that
// cannot show it pixel for pixel, keeping every one-pixel line.  The plot is thin lines and
// small text on black, so a sample that any line or text pixel touches shows that line:
// of the canvas pixels a sample touches, it takes the most frequent colour other than black
// (ties: the lower colour number), except that a trace (red, yellow) beats the frame and the
// grid (brown, dark grey) wherever they share a sample, so that no trace is lost under a grid
// line (the 0 dB line hid the passband); black only where it touches nothing else.  Colours
// are never mixed.  Enlarging samples the nearest pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/draw/canvas.h"

namespace platform {

// Colour numbers of `width` x `height` samples (each at least 1), row by row.
std::vector<std::uint8_t> downscale(const Canvas& canvas, int width, int height);

// The same for a picture made of pixels (sixel, kitty, iTerm2), whose texts must stay legible:
// shrunk letters run into blobs ("PRESS AMV HEV TO CO DACK"), so when the picture is smaller
// than the canvas the canvas's texts (Canvas::texts) are taken out before it is shrunk and drawn
// again at the picture's own size, from strokes (draw_text_shrunk).  Lines are kept as above.
std::vector<std::uint8_t> downscale_with_texts(const Canvas& canvas, int width, int height);
// The same without the texts at all, for a display that writes them itself (symbols, as text).
std::vector<std::uint8_t> downscale_without_texts(const Canvas& canvas, int width, int height);

}  // namespace platform
