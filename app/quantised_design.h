// quantised_design: --quantize for fir design and fir analyse: the taps as fixed-point integers,
// what they stand for, and what that costs (the figures after, the largest tap error); the
// report says it in words and JSON (report.h).
#pragma once

#include <string>
#include <vector>

#include "analysis/figures.h"
#include "analysis/response.h"
#include "formats/fixed_point.h"

namespace app {

struct QuantisedDesign {
    formats::Quantised q;
    std::vector<double> values;    // what the integers stand for: q / 2^F (the scale's gain included)
    std::vector<double> unscaled;  // the same divided by the gain: comparable with the taps
    analysis::Figures figures;     // of `unscaled`, with the design's passbands
    double largest_error = 0;      // max |unscaled - taps|
    std::size_t largest_error_at = 0;
};

// What the integers stand for: q / 2^F (the scale's gain included), one value a tap.
std::vector<double> quantised_values(const formats::Quantised& q);

QuantisedDesign quantise_design(const std::vector<double>& taps, const std::vector<analysis::Band>& bands,
                                const formats::FixedPointFormat& format);
// The same for integers already made (read from a file): `taps` are what they stand for.
QuantisedDesign quantised_design_of(const formats::Quantised& q, const std::vector<double>& taps,
                                    const std::vector<analysis::Band>& bands);

}  // namespace app
