// plot_lines: the one-pixel lines every plot has (frame edges, grid lines, the pi mark), where
// they are on the canvas, and how much of each a scaled picture of the canvas still shows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fir_test {

struct PlotLine {
    const char* name;
    int colour;        // its colour number
    bool vertical;     // a column (x = at) or a row (y = at)
    int at;            // the canvas column or row
    int from, to;      // its extent along the other axis, canvas pixels, inclusive
    bool dashed;
};

// The frame (four edges), the grid (three columns, four rows, the 0 dB row included) and the
// dashed pi mark, as the frame function draws them with my = 479.
const std::vector<PlotLine>& plot_lines();

// The share (0 to 1) of `line`'s length in a picture of `width` x `height` samples, scaled
// from the 640 x 480 canvas, at which one of the samples that its pixels fall in (plus
// `slack` samples on either side) has the line's colour by `is_colour(x, y, colour)`; for a
// line of the frame or the grid (brown), or a trace's colour (red, yellow): a trace wins the
// samples it shares with the grid (downscale.h).
double line_coverage(const PlotLine& line, int width, int height, int slack,
                     const std::function<bool(int, int, int)>& is_colour);

}  // namespace fir_test
