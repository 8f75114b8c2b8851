// response_plot: the picture of a filter's true response in the program's 640 x 480, 16-colour
// canvas: the gain in dB (a fixed span of 120 dB in 10 dB steps, its top at +10 dB or, for a
// filter with more gain, at the next 10 dB above its peak) against the frequency from 0 to
// Nyquist (in Hz with a sample rate, kHz from 10 kHz, else fractions of Nyquist), the cutoffs
// marked by dashed lines, the title above and the figures in the lower left corner.
#pragma once

#include <string>
#include <vector>

#include "analysis/response.h"
#include "platform/draw/canvas.h"

namespace picture {

// The plot's frame, in pixels: inside it the trace, outside the labels.
struct PlotFrame {
    static constexpr int left = 64, right = 616, top = 34, bottom = 340;
    static constexpr int span_db = 120, step_db = 10;
};

// The top of the gain scale, dB: +10, or the next multiple of 10 at or above the peak gain.
int plot_top_db(const analysis::Response& response);

// The words of the plot, made by whoever knows the filter: the title above the frame, the
// figures for its lower left corner, the sample rate of its axis and the cutoffs it marks.
struct PlotWords {
    std::string title;
    std::vector<std::string> corner;
    double sample_rate = 0;        // Hz; 0: the axis in fractions of Nyquist
    std::vector<double> cutoffs;   // fractions of Nyquist, each marked by a dashed line
};

// Draws the whole plot of `response` (fractions of Nyquist) with `words` into `canvas`; with
// `quantised`, its response is drawn over the other in light red, and a legend names the two
// ("float" and `quantised_label`).
void draw_response_plot(platform::Canvas& canvas, const analysis::Response& response, const PlotWords& words,
                        const analysis::Response* quantised = nullptr, const std::string& quantised_label = "");

}  // namespace picture
