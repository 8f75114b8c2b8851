// report: the words and the JSON members that describe a run of fir design or fir analyse, for
// the "# " lines of its text output (and the comments of the other formats), the JSON file and
// the corner of its plot.  Frequencies are given in Hz when a sample rate is known, otherwise as
// fractions of Nyquist.
//
// JSON members, in this order (stable keys):
//   "program"     "fir 1.0.0"
//   "command"     "design" or "analyse"
//   "parameters"  design: "type", "taps", "window", "scale" (bool), "cutoffs" (as given),
//                 "sample_rate" (Hz, or null); analyse: "input" (the path, "-" for standard input),
//                 "sample_rate"
//   "frequency_unit"  "Hz" or "nyquist" (the unit of every frequency in "figures")
//   "figures"     "taps", "linear_phase" (bool), "symmetry" ("symmetric", "antisymmetric" or
//                 "none"), "group_delay" ([least, greatest] in samples), "dc_gain_db",
//                 "nyquist_gain_db", "passbands" (each: "low", "high", "reference",
//                 "reference_gain_db", "minus_3db", "minus_6db": the edges' frequencies, the
//                 lower side first, null where the gain never falls so far), "stopband_peak_db",
//                 "stopband_peak_frequency" (null when there is no stopband)
// A design from tolerances adds, after "parameters":
//   "method"        "kaiser", "remez" or "firls" (the one written)
//   "specification" "type", "passband", "stopband" (edges as given), "ripple_db", "attenuation_db",
//                   "delta_p", "delta_s"
//   "margins"       "meets" (bool), "ripple_db" (the ripple reached), "attenuation_db" (reached),
//                   "ripple_margin_db", "attenuation_margin_db" (positive when met)
//   "estimate"      "kaiserord_taps", "kaiser_beta" (kaiserord's length and kaiser_beta(A)),
//                   "herrmann_taps"
//   "iterations", "deviation"  remez's (null otherwise)
//   "condition_number"         firls's normal equations (null otherwise)
//   "methods_tried" [{"method", "taps", "meets"}] (taps null where none was found)
//   "minimum_phase" null, or {"method", "magnitude_error"} (max | |H_min| - sqrt|H| |); a window
//                   design made minimum phase has it too, after "parameters" (whose "taps" is then
//                   the linear-phase length)
// A multiband, differentiator, hilbert or arbitrary design has as "parameters" "type", "taps",
// "bands", "desired", "weight" (or "frequencies", "gains", "antisymmetric", "window") and
// "sample_rate", then "method", "iterations", "deviation", "condition_number", "sign"
// ("textbook": hilbert's taps are -1 x scipy's; else "scipy") and "minimum_phase".
// A gain of -inf (an exact zero) is null in JSON.
#pragma once

#include <string>
#include <vector>

#include "analysis/figures.h"
#include "app/quantised_design.h"
#include "methods/minimum_phase.h"
#include "methods/tolerances.h"
#include "methods/window_design.h"
#include "picture/response_plot.h"

namespace app {

// What a design from tolerances found.
struct ToleranceReport {
    methods::Tolerances tolerances;
    std::vector<double> passband_given, stopband_given;  // as typed
    methods::Design design;              // the one written
    std::vector<methods::Design> tried;  // every method searched (auto), else the one
    bool taps_given = false;
    long long kaiserord_taps = 0, herrmann_taps = 0;
    double kaiser_beta = 0;
    bool minimum_phase = false;
    methods::MinimumPhaseMethod minimum_phase_method = methods::MinimumPhaseMethod::homomorphic;
    double minimum_phase_error = 0;
};

// What a multiband, differentiator, hilbert or arbitrary design found.
struct ShapeReport {
    std::string method;                  // "remez", "firls", "frequency sampling"
    std::vector<double> bands, desired, weight;  // as given (multiband, differentiator, hilbert)
    std::vector<double> frequencies, gains;      // as given (arbitrary)
    bool antisymmetric = false;
    int iterations = 0;                  // remez
    double deviation = 0;                // remez
    double condition_number = 0;         // firls
    bool textbook_sign = false;          // hilbert: -1 x scipy's taps
    bool minimum_phase = false;
    methods::MinimumPhaseMethod minimum_phase_method = methods::MinimumPhaseMethod::homomorphic;
    double minimum_phase_error = 0;
};

struct RunReport {
    bool designed = true;                // fir design; false: fir analyse
    std::string program;                 // "fir 1.0.0"
    methods::DesignRequest request;               // design: what was designed
    std::vector<double> cutoffs_given;   // design: as typed (Hz with a sample rate)
    std::string input;                   // analyse: the file read, "-" for standard input
    double sample_rate = 0;              // Hz; 0 when none was given
    std::string command_line;            // the run's own, as shell words ("" to leave it out)
    analysis::Figures figures;
    const QuantisedDesign* quantised = nullptr;  // with --quantize: the integers and their figures
    const ToleranceReport* tolerances = nullptr;  // a design from tolerances
    const ShapeReport* shape = nullptr;           // a multiband, differentiator, hilbert or arbitrary design
    const ShapeReport* window_minimum_phase = nullptr;  // a window design made minimum phase: the conversion
};

// The lines on the run and every figure (no comment marks), ending with a line on the taps.
std::vector<std::string> report_lines(const RunReport& report);
// With --quantize, the lines on what quantisation cost (the fixed point's own lines are the
// files'); none without it.
std::vector<std::string> quantisation_lines(const RunReport& report);
// The plot's legend for the quantised trace: "Q1.15, 16 bits, stopband peak -48.12 dB".
std::string quantised_legend(const RunReport& report);
// The JSON members above, two spaces in, comma-separated, without the braces; with --quantize
// followed by "quantization" and "integers".
std::string report_json_members(const RunReport& report);
// The title of the plot: "lowpass, 101 taps, kaiser:8, cutoff 4000 Hz".
std::string report_title(const RunReport& report);
// The plot's words: the title, the corner, the axis's sample rate and a design's cutoffs.
picture::PlotWords plot_words(const RunReport& report);

}  // namespace app
