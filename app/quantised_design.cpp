// quantised_design: the designer's taps through fixed_point and hardware_formats.
#include "app/quantised_design.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/quantisation_options.h"
#include "designs/hardware_formats.h"
#include "designer/report.h"
#include "platform/encode/number_text.h"

namespace app {

namespace {

void append_shortest(std::string& out, double v)
{
    char buf[platform::number_room];
    out.append(buf, platform::put_shortest(buf, v));
}

}  // namespace

designs::Quantisation quantisation_of(const QuantisationOptions& o)
{
    designs::Quantisation q;
    q.on = o.on;
    q.fixed.bits = o.bits;
    q.fixed.fraction_bits = o.fraction_bits;
    q.fixed.rounding = o.rounding == Rounding::truncate ? designs::Rounding::truncate
                       : o.rounding == Rounding::floor  ? designs::Rounding::floor
                                                        : designs::Rounding::nearest;
    q.fixed.scaling = o.scale == Scale::max ? designs::Scaling::max : designs::Scaling::none;
    q.coe_radix = o.coe_radix;
    q.block_size = o.block_size;
    return q;
}

QuantisedDesign quantise_design(const std::vector<double>& taps, const std::vector<designer::Band>& bands,
                                const designs::FixedPointFormat& format)
{
    QuantisedDesign d;
    d.q = designs::quantise(taps, format);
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
    d.figures = designer::figures_of(d.unscaled, bands);
    return d;
}

std::vector<std::string> quantisation_lines(const QuantisedDesign& d, const designer::Figures& before)
{
    std::vector<std::string> lines;
    const double unit = std::ldexp(1.0, -d.q.fraction_bits) / d.q.gain;  // one integer step, in taps
    if (before.has_stopband_peak && d.figures.has_stopband_peak)
        lines.push_back("quantised: peak stopband gain " + designer::gain_text(before.stopband_peak_db) + " before, " +
                        designer::gain_text(d.figures.stopband_peak_db) + " after");
    lines.push_back("quantised: largest tap error " + designer::short_number(d.largest_error) + " (h[" +
                    std::to_string(d.largest_error_at) + "], " + designer::short_number(d.largest_error / unit) + " of an integer step)");
    return lines;
}

std::string quantisation_json_members(const QuantisedDesign& d, const designer::Figures& before)
{
    using nlohmann::ordered_json;
    // as the report's gains: a number, or "-inf" for an exact zero
    auto db = [](double v) { return std::isinf(v) ? ordered_json(v < 0 ? "-inf" : "inf") : ordered_json(v); };
    ordered_json j;
    ordered_json q;
    q["bits"] = d.q.bits;
    q["fraction_bits"] = d.q.fraction_bits;
    q["rounding"] = designs::rounding_word(d.q.rounding);
    q["scale"] = d.q.scaling == designs::Scaling::max ? "max" : "none";
    q["gain"] = d.q.gain;
    q["gain_db"] = db(designs::gain_in_db(d.q.gain));
    ordered_json clipped = ordered_json::array();
    for (const designs::ClippedTap& c : d.q.clipped) clipped.push_back(c.index);
    q["clipped"] = clipped;
    if (before.has_stopband_peak) q["stopband_peak_db_before"] = db(before.stopband_peak_db);
    if (d.figures.has_stopband_peak) q["stopband_peak_db_after"] = db(d.figures.stopband_peak_db);
    q["largest_tap_error"] = d.largest_error;
    j["quantization"] = q;
    j["integers"] = d.q.taps;
    const std::string text = j.dump(2);
    return text.substr(2, text.size() - 4);
}

std::string quantised_legend(const QuantisedDesign& d)
{
    std::string label = designs::q_format(d.q.bits, d.q.fraction_bits) + ", " + std::to_string(d.q.bits) + " bits";
    if (d.figures.has_stopband_peak) label += ", stopband peak " + designer::gain_text(d.figures.stopband_peak_db);
    return label;
}

bool is_hardware_format(const std::string& word) { return word == "cmsis" || word == "intel" || word == "readmemh"; }

std::string hardware_file_text(const std::string& word, const std::vector<double>& taps,
                               const std::vector<std::string>& description, const std::string& c_name,
                               const designs::Quantisation& settings, const QuantisedDesign* d)
{
    if (word == "cmsis")
        return designs::cmsis_header(taps, d ? &d->q : nullptr, {c_name, settings.block_size}, description);
    if (word == "intel") return d ? designs::intel_integer_file(d->q, description) : designs::intel_real_file(taps, false, description);
    if (!d) return "";
    const designs::Quantised& q = d->q;
    if (word == "readmemh") return designs::readmemh_file(q, description);
    if (word == "c") return designs::c_integer_header(q, c_name, description);
    if (word == "coe") return designs::coe_integer_file(q, settings.coe_radix, description);
    if (word == "csv") {
        std::string out = "index,quantized\n";
        for (std::size_t i = 0; i < q.taps.size(); i++) out += std::to_string(i) + "," + std::to_string(q.taps[i]) + "\n";
        return out;
    }
    std::string out;  // text
    for (const std::string& line : description) out += "# " + line + "\n";
    for (const std::string& line : designs::quantisation_description(q)) out += "# " + line + "\n";
    for (std::int64_t t : q.taps) out += std::to_string(t) + "\n";
    return out;
}

std::string quantised_response_csv(const std::vector<double>& frequency, const designer::Response& r,
                                   const designer::Response& quantised, double gain)
{
    std::string out = "frequency,magnitude,gain_db,phase_rad,quantized_magnitude,quantized_gain_db\n";
    out.reserve(out.size() + frequency.size() * 120);
    for (std::size_t k = 0; k < frequency.size(); k++) {
        append_shortest(out, frequency[k]);
        out += ',';
        append_shortest(out, r.magnitude[k]);
        out += ',';
        append_shortest(out, r.gain_db[k]);
        out += ',';
        append_shortest(out, r.phase[k]);
        out += ',';
        append_shortest(out, quantised.magnitude[k]);
        out += ',';
        append_shortest(out, 20 * std::log10(quantised.magnitude[k] / gain));
        out += '\n';
    }
    return out;
}

}  // namespace app
