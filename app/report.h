// report: the words and the JSON members that describe a run of fir design or fir analyse, for
// the "# " lines of its text output (and the comments of the other formats), the JSON file and
// the corner of its plot.  Frequencies are given in Hz when a sample rate is known, otherwise as
// fractions of Nyquist.
//
// JSON members, in this order (stable keys):
//   "program"     "fir 1.0.0"
//   "command"     "design" or "analyse"
//   "parameters"  design: "type", "taps", "window", "scale" (bool), "cutoffs" (as given),
//                 "sample_rate" (Hz, absent when none); analyse: "input" (the path, "-" for standard input),
//                 "sample_rate"
//   "frequency_unit"  "Hz" or "nyquist" (the unit of every frequency in "figures")
//   "figures"     "taps", "linear_phase" (bool), "symmetry" ("symmetric", "antisymmetric" or
//                 "none"), "group_delay" ([least, greatest] in samples, over the passbands to
//                 their -3 dB points), "dc_gain_db", "nyquist_gain_db",
//                 "passbands" (each: "low", "high" (its measured edges, or 0 and Nyquist),
//                 "reference", "reference_gain_db", "ripple_db" (peak to peak), "minus_3db" and
//                 "minus_6db" (objects: "low" below the reference, "high" above it)),
//                 "transitions" (each: "from" the passband's edge, "to" the stopband's start,
//                 "width"), "stopbands" (each: "low", "high", "peak_db", "peak_frequency"),
//                 "stopband_peak_db", "stopband_peak_frequency" (the largest of the stopbands'),
//                 "from_stopband_edges" (per --stopband edge: "edge", "low", "high", "peak_db",
//                 "peak_frequency"), "warnings" (texts: cutoffs the taps do not realise)
// Every member has one meaning.  A gain is a number in dB, or the string "-inf" for an exact
// zero of the response (or "inf").  A figure that does not exist (no stopband, no ripple, an
// edge the gain never reaches, no passband for the group delay) is left out: its member is
// absent, never null.
// A design from tolerances adds, after "parameters":
//   "method"        "kaiser", "remez" or "firls" (the one written)
//   "target"        "type", "passband", "stopband" (edges as given), "ripple_db", "attenuation_db",
//                   "delta_p", "delta_s"
//   "margins"       "meets" (bool), "ripple_db" (the ripple reached), "attenuation_db" (reached),
//                   "ripple_margin_db", "attenuation_margin_db" (positive when met)
//   "estimate"      "kaiserord_taps", "kaiser_beta" (kaiserord's length and kaiser_beta(A)),
//                   "herrmann_taps"
//   "iterations", "deviation"  remez's (absent otherwise)
//   "condition_number"         firls's normal equations (absent otherwise)
//   "methods_tried" [{"method", "taps", "meets"}] (taps absent where none was found)
//   "minimum_phase" absent, or {"method", "magnitude_error"} (max | |H_min| - sqrt|H| |); a window
//                   design made minimum phase has it too, after "parameters" (whose "taps" is then
//                   the linear-phase length)
// A multiband, differentiator, hilbert or arbitrary design has as "parameters" "type", "taps",
// "bands", "desired", "weight" (or "frequencies", "gains", "antisymmetric", "window") and
// "sample_rate", then "method", "iterations", "deviation", "condition_number", "sign"
// ("textbook": hilbert's taps are -1 x scipy's; else "scipy") and "minimum_phase".
#pragma once

#include <string>
#include <vector>

#include "analysis/figures.h"
#include "app/quantised_design.h"
#include "methods/minimum_phase.h"
#include "methods/tolerances.h"
#include "methods/window_design.h"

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
    std::vector<analysis::CutoffWarning> warnings;  // design: the cutoffs its taps do not realise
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
// A few short lines of figures for the plot's corner.
std::vector<std::string> report_corner(const RunReport& report);

// A gain as the report writes it: "-42.17 dB" (two decimals; "-inf dB (a zero)" for an exact zero).
std::string gain_text(double db);
// A number as the report writes it: six significant digits ("%.6g").
std::string short_number(double v);

// A frequency given as a fraction of Nyquist, in the report's unit: "4000 Hz", "0.25".
std::string frequency_text(const RunReport& report, double fraction);
// The line of a cutoff the taps do not realise ("warning: ...").
std::string warning_text(const RunReport& report, const analysis::CutoffWarning& warning);

}  // namespace app
