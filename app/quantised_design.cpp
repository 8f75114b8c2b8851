// quantised_design: the designer's taps through the fixed point, and what that costs.
#include "app/quantised_design.h"

#include <cmath>
#include "formats/fixed_point.h"

namespace app {

QuantisedDesign quantise_design(const std::vector<double>& taps, const std::vector<analysis::Band>& bands,
                                const formats::FixedPointFormat& format)
{
    return quantised_design_of(formats::quantise(taps, format), taps, bands);
}

std::vector<double> quantised_values(const formats::Quantised& q)
{
    std::vector<double> values;
    for (std::int64_t t : q.taps) values.push_back(q.value_of(t));
    return values;
}

QuantisedDesign quantised_design_of(const formats::Quantised& q, const std::vector<double>& taps,
                                    const std::vector<analysis::Band>& bands)
{
    QuantisedDesign d;
    d.q = q;
    d.values = quantised_values(d.q);
    for (std::size_t i = 0; i < taps.size(); i++) {
        const double v = d.values[i];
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
