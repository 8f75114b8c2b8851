// quantised_design: the designer's taps through the fixed point, and what that costs.
#include "app/quantised_design.h"

#include <cmath>
#include "formats/fixed_point.h"

namespace app {

QuantisedDesign quantise_design(const std::vector<double>& taps, const std::vector<analysis::Band>& bands,
                                const formats::FixedPointFormat& format)
{
    QuantisedDesign d;
    d.q = formats::quantise(taps, format);
    for (std::size_t i = 0; i < taps.size(); i++) {
        const double v = d.q.value_of(d.q.taps[i]);
        d.values.push_back(v);
        d.unscaled.push_back(v / d.q.gain);
        const double error = std::fabs(d.unscaled.back() - taps[i]);
        if (error > d.largest_error) {
            d.largest_error = error;
            d.largest_error_at = i;
        }
    }
    d.figures = analysis::figures_of(d.unscaled, bands);
    return d;
}

}  // namespace app
