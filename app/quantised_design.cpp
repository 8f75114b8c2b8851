// quantised_design: the designer's taps through fixed_point and hardware_formats.
#include "app/quantised_design.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/quantisation_options.h"
#include "formats/fixed_point.h"
#include "app/report.h"
#include "platform/encode/number_text.h"

namespace app {

formats::Quantisation quantisation_of(const QuantisationOptions& o)
{
    formats::Quantisation q;
    q.on = o.on;
    q.fixed.bits = o.bits;
    q.fixed.fraction_bits = o.fraction_bits;
    q.fixed.rounding = o.rounding == Rounding::truncate ? formats::Rounding::truncate
                       : o.rounding == Rounding::floor  ? formats::Rounding::floor
                       : o.rounding == Rounding::convergent ? formats::Rounding::convergent
                                                        : formats::Rounding::nearest;
    q.fixed.scaling = o.scale == Scale::max ? formats::Scaling::max : formats::Scaling::none;
    q.coe_radix = o.coe_radix;
    q.block_size = o.block_size;
    return q;
}

QuantisedDesign quantise_design(const std::vector<double>& taps, const std::vector<analysis::Band>& bands,
                                const formats::FixedPointFormat& format)
{
    return quantised_design_of(formats::quantise(taps, format), taps, bands);
}

QuantisedDesign quantised_design_of(const formats::Quantised& q, const std::vector<double>& taps,
                                    const std::vector<analysis::Band>& bands)
{
    QuantisedDesign d;
    d.q = q;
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

std::vector<std::string> quantisation_lines(const QuantisedDesign& d, const analysis::Figures& before)
{
    std::vector<std::string> lines;
    const double unit = std::ldexp(1.0, -d.q.fraction_bits) / d.q.gain;  // one integer step, in taps
    if (before.has_stopband_peak && d.figures.has_stopband_peak)
        lines.push_back("quantised: peak stopband gain " + app::gain_text(before.stopband_peak_db) + " before, " +
                        app::gain_text(d.figures.stopband_peak_db) + " after");
    lines.push_back("quantised: largest tap error " + app::short_number(d.largest_error) + " (h[" +
                    std::to_string(d.largest_error_at) + "], " + app::short_number(d.largest_error / unit) + " of an integer step)");
    return lines;
}

std::string quantisation_json_members(const QuantisedDesign& d, const analysis::Figures& before)
{
    using nlohmann::ordered_json;
    auto db = [](double v) { return std::isfinite(v) ? ordered_json(v) : ordered_json(nullptr); };
    ordered_json j;
    ordered_json q;
    q["bits"] = d.q.bits;
    q["fraction_bits"] = d.q.fraction_bits;
    q["rounding"] = formats::rounding_word(d.q.rounding);
    q["scale"] = d.q.scaling == formats::Scaling::max ? "max" : "none";
    q["gain"] = d.q.gain;
    q["gain_db"] = db(formats::gain_in_db(d.q.gain));
    ordered_json clipped = ordered_json::array();
    for (const formats::ClippedTap& c : d.q.clipped) clipped.push_back(c.index);
    q["clipped"] = clipped;
    q["stopband_peak_db_before"] = before.has_stopband_peak ? db(before.stopband_peak_db) : ordered_json(nullptr);
    q["stopband_peak_db_after"] = d.figures.has_stopband_peak ? db(d.figures.stopband_peak_db) : ordered_json(nullptr);
    q["largest_tap_error"] = d.largest_error;
    j["quantization"] = q;
    j["integers"] = d.q.taps;
    const std::string text = j.dump(2);
    return text.substr(2, text.size() - 4);
}

std::string quantised_legend(const QuantisedDesign& d)
{
    std::string label = formats::q_format(d.q.bits, d.q.fraction_bits) + ", " + std::to_string(d.q.bits) + " bits";
    if (d.figures.has_stopband_peak) label += ", stopband peak " + app::gain_text(d.figures.stopband_peak_db);
    return label;
}

}  // namespace app
