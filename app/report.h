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
#pragma once

#include <string>
#include <vector>

#include "analysis/figures.h"
#include "app/quantised_design.h"
#include "methods/window_design.h"

namespace app {

struct RunReport {
    bool designed = true;                // fir design; false: fir analyse
    std::string program;                 // "fir 1.0.0"
    methods::DesignRequest request;               // design: what was designed
    std::vector<double> cutoffs_given;   // design: as typed (Hz with a sample rate)
    std::string input;                   // analyse: the file read, "-" for standard input
    double sample_rate = 0;              // Hz; 0 when none was given
    analysis::Figures figures;
    std::vector<analysis::CutoffWarning> warnings;  // design: the cutoffs its taps do not realise
    const QuantisedDesign* quantised = nullptr;  // with --quantize: the integers and their figures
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
