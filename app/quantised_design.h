// quantised_design: --quantize for fir design and fir analyse: the taps as fixed-point integers,
// what that costs (the peak stopband gain before and after, the largest tap error), the files of
// every format with the integers, and the quantised response for the response file and the plot.
#pragma once

#include <string>
#include <vector>

#include "analysis/figures.h"
#include "analysis/response.h"
#include "formats/fixed_point.h"

namespace app {

struct QuantisationOptions;

// The designs' fixed point of the command line's quantisation options.
formats::Quantisation quantisation_of(const QuantisationOptions& options);

struct QuantisedDesign {
    formats::Quantised q;
    std::vector<double> values;    // what the integers stand for: q / 2^F (the scale's gain included)
    std::vector<double> unscaled;  // the same divided by the gain: comparable with the taps
    analysis::Figures figures;     // of `unscaled`, with the design's passbands
    double largest_error = 0;      // max |unscaled - taps|
    std::size_t largest_error_at = 0;
};

QuantisedDesign quantise_design(const std::vector<double>& taps, const std::vector<analysis::Band>& bands,
                                const formats::FixedPointFormat& format);
// The same for integers already made (read from a file): `taps` are what they stand for.
QuantisedDesign quantised_design_of(const formats::Quantised& q, const std::vector<double>& taps,
                                    const std::vector<analysis::Band>& bands);

// The lines on what quantisation cost (without comment marks); the files add the fixed point's
// own lines (formats::quantisation_description).
std::vector<std::string> quantisation_lines(const QuantisedDesign& d, const analysis::Figures& before);
// The JSON members the report gains ("quantization", "integers"), two spaces in, comma-separated.
std::string quantisation_json_members(const QuantisedDesign& d, const analysis::Figures& before);

// The plot's legend for the quantised trace: "Q1.15, 16 bits, stopband peak -48.12 dB".
std::string quantised_legend(const QuantisedDesign& d);

}  // namespace app
