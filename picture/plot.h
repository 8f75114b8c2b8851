// plot: the designer's picture of one or more filters, drawn with cairo.  Panels are stacked
// from the top in the order asked, each with its own axes:
//   magnitude    gain in dB against frequency (the quantised curves, the mask, the cutoffs)
//   passband     the passband's gain in detail (the ripple shows, ticks down to 0.01 dB)
//   phase        the unwrapped phase in radians against frequency
//   group_delay  the group delay in samples against frequency
//   impulse      the taps against their index (stems)
//   step         the running sum of the taps against the index
// Frequencies are handed over as fractions of Nyquist; with a sample rate the axes read in Hz,
// kHz, MHz or GHz.  The title sits above the panels (shortened in its middle when too long) and
// the figures' lines below them.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw/canvas.h"

namespace picture {

enum class View { magnitude, passband, phase, group_delay, impulse, step };

// Reads "magnitude", "passband", "phase", "group-delay", "impulse" or "step".
bool view_named(const std::string& word, View& view);

// One filter's curves (every vector of the frequency curves as long as `frequency`; a curve left
// empty is not drawn).
struct Curve {
    std::string label;               // the legend's text ("float", "Q1.15", a file's name)
    std::vector<double> frequency;   // fractions of Nyquist, rising, 0 to 1
    std::vector<double> gain_db;     // -inf where the response is 0
    std::vector<double> phase;       // radians, unwrapped
    std::vector<double> group_delay; // samples; nan where the response is 0
    std::vector<double> taps;        // for the impulse and step panels
    bool secondary = false;          // a quantised curve: drawn thinner, over its float curve
};

// A band of the target the picture shows as its mask: the gain must lie between the two limits
// (dB) from `low` to `high` (fractions of Nyquist); an infinite limit is no limit.
struct MaskBand {
    double low = 0, high = 1;
    double lowest_db = -INFINITY, highest_db = INFINITY;
};

struct PlotRequest {
    int width = 640, height = 480;         // pixels (points for PDF)
    std::string title;
    std::vector<View> views{View::magnitude};
    std::vector<Curve> curves;
    double sample_rate = 0;                // Hz; 0: the axes in fractions of Nyquist
    // the magnitude panel's gain range, dB; unset (nan): from the peak down to 20 dB below
    // `deepest_db` in steps of 10 dB, at least 60 dB
    double db_low = NAN, db_high = NAN;
    double deepest_db = NAN;               // the deepest stopband figure of the curves (dB)
    // the frequency range (fractions of Nyquist); unset: 0 to 1
    double frequency_low = NAN, frequency_high = NAN;
    bool log_frequency = false;
    std::vector<double> marks;             // cutoffs (fractions of Nyquist), dashed lines
    std::vector<MaskBand> mask;
    // the passband panel's frequency range (fractions of Nyquist); unset: the first passband mask
    // band, else the range where the first curve is within 3 dB of its peak
    double passband_low = NAN, passband_high = NAN;
    std::vector<std::string> figures;      // lines below the panels
    std::string footer;                    // a last line ("press a key to end"); empty: none
};

// Where a panel lies in the picture (pixels) and what its axes span: frequencies as fractions of
// Nyquist (the taps' index for impulse and step), the values in the panel's unit (dB, radians,
// samples).  For the tests and whatever else must find a point of the picture.
struct PanelGeometry {
    double left = 0, top = 0, right = 0, bottom = 0;
    double x_low = 0, x_high = 1, y_low = 0, y_high = 1;
    bool log = false;
    double x_at(double x) const;  // the pixel column of x
    double y_at(double y) const;  // the pixel row of y
};
std::vector<PanelGeometry> panel_geometry(const PlotRequest& request);

enum class FileKind { png, svg, pdf };

// The kind of picture file a name asks for, by its extension (.png, .svg, .pdf, any case);
// false for any other name.
bool file_kind_of(const std::string& path, FileKind& kind);

// Parses "WxH" (each 64 to 8192).
bool plot_size_named(const std::string& text, int& width, int& height);

// The picture as the bytes of a file of `kind`; false with the reason (cairo not loaded, a
// drawing error).
bool plot_file_bytes(const PlotRequest& request, FileKind kind, std::string& bytes, std::string& why);

// The picture as 32-bit pixels, 0xAARRGGBB, row after row.
bool plot_pixels(const PlotRequest& request, std::vector<std::uint32_t>& pixels, std::string& why);

// The picture at the canvas's size in the canvas's 16 colours, for the displays: drawn without
// smoothing, so that every pixel is one of the palette's colours.
bool plot_canvas(const PlotRequest& request, platform::Canvas& canvas, std::string& why);

// Lets go of what cairo keeps between pictures, when the run draws no more (cairo_library.h).
void release_pictures();

}  // namespace picture
