// request: the checks across a command line's options, each naming its option.
#include "app/request.h"

#include "formats/c_names.h"

namespace app {

namespace {

std::string frequency_in_hz(double hz)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g Hz", hz);
    return buf;
}

// The option that carries a parameter of the design.
const char* option_of(methods::DesignFault fault)
{
    switch (fault) {
    case methods::DesignFault::taps: return "--taps";
    case methods::DesignFault::cutoffs: return "--cutoff";
    case methods::DesignFault::window: return "--window";
    case methods::DesignFault::none: break;
    }
    return "";
}

// The checks of the fixed point across its options, for a run that writes `format`, named by
// the option `format_option` ("--format", "--coefficient-format"); kind none when they pass.
RequestError quantisation_problem(const CommandLine& c, formats::Format format, const char* format_option)
{
    using Kind = RequestError::Kind;
    const formats::Quantisation& q = c.quantisation;
    const formats::FormatRow& row = formats::row_of(format);
    const std::string named = std::string(format_option) + "=" + row.word;
    if (!q.on) {
        if (c.fraction_bits_given) return {Kind::needs_quantize, "--fraction-bits", ""};
        if (c.rounding_given) return {Kind::needs_quantize, "--rounding", ""};
        if (c.scale_given) return {Kind::needs_quantize, "--scale", ""};
        if (!row.real) return {Kind::integers_only, named, ""};
        if (q.coe_radix != 10)
            return {Kind::needs_quantize, "--coe-radix=" + std::to_string(q.coe_radix),
                    " (only integers are written in radix 16 or 2)"};
        return {};
    }
    const int f = formats::fraction_bits_of(q.fixed);
    if (q.fixed.scaling != formats::Scaling::max && f >= q.fixed.bits)
        return {Kind::fraction_bits, "--fraction-bits", std::to_string(q.fixed.bits)};
    const int* lengths = row.word_lengths;
    if (lengths[0] && q.fixed.bits != lengths[0] && q.fixed.bits != lengths[1])
        return {Kind::takes, named, row.word_length_rule};
    return {};
}

}  // namespace

std::string message_of(const RequestError& e)
{
    using Kind = RequestError::Kind;
    switch (e.kind) {
    case Kind::missing: return e.option + " is missing: " + e.detail;
    case Kind::takes: return e.option + " takes " + e.detail;
    case Kind::design: return e.option + ": " + e.detail;
    case Kind::needs_quantize: return e.option + " needs --quantize=B" + e.detail;
    case Kind::integers_only: return e.option + " holds integers: it needs --quantize=B";
    case Kind::fraction_bits:
        return e.option + " must be less than the --quantize word length (" + e.detail +
               "), unless --scale=max sets the scale";
    case Kind::none: break;
    }
    return "";
}

bool classic_request(const CommandLine& c, ClassicRequest& r, RequestError& error)
{
    r.display = c.display;
    r.save_plots = c.save_plots;
    r.save_coefficients = c.save_coefficients;
    r.save_response = c.save_response;
    r.coefficient_format = c.coefficient_format;
    r.coefficient_name = c.coefficient_name;
    r.quantisation = c.quantisation;
    error = quantisation_problem(c, c.coefficient_format, "--coefficient-format");
    return error.kind == RequestError::Kind::none;
}

bool subcommand_request(const CommandLine& c, SubcommandRequest& r, RequestError& error)
{
    using Kind = RequestError::Kind;
    r.design = c.face == Face::design;
    r.input = c.input;
    r.sample_rate = c.sample_rate;
    r.output = c.output;
    r.c_type = c.c_type;
    r.quantisation = c.quantisation;
    r.response = c.response;
    r.plot = c.plot;
    r.points = c.points;
    r.show = c.show;
    r.display = c.display;
    r.more_inputs = c.more_inputs;
    if (!r.plot.empty()) picture::file_kind_of(r.plot, r.plot_kind);
    r.plot_width = c.plot_width;
    r.plot_height = c.plot_height;
    if (!c.views.empty()) r.views = c.views;
    r.db_low = c.db_low;
    r.db_high = c.db_high;
    r.log_frequency = c.log_frequency;
    const double nyquist = c.sample_rate > 0 ? 0.5 * c.sample_rate : 1.0;
    const std::string unit_rule = c.sample_rate > 0 ? "Hz up to FS/2 = " + frequency_in_hz(nyquist)
                                                    : std::string("fractions of Nyquist up to 1 (or Hz with --sample-rate)");
    if (!std::isnan(c.frequency_low)) {
        if (c.frequency_high > nyquist) {
            error = {RequestError::Kind::takes, "--frequency-range", unit_rule};
            return false;
        }
        r.frequency_low = c.frequency_low / nyquist;
        r.frequency_high = c.frequency_high / nyquist;
    }
    for (std::size_t i = 0; i < c.stopband.size(); i++) {
        const double f = c.stopband[i];
        if (!(f > 0 && f < nyquist) || (i > 0 && !(f > c.stopband[i - 1]))) {
            error = {RequestError::Kind::takes, "--stopband", "rising edges above 0 and below Nyquist: " + unit_rule};
            return false;
        }
        r.stopband_edges.push_back(f / nyquist);
    }
    if (!r.more_inputs.empty()) {
        const char* single = !c.output.empty() ? "--output" : !c.response.empty() ? "--response"
                             : c.quantisation.on ? "--quantize" : nullptr;
        if (single) {
            error = {RequestError::Kind::takes, single, "one input file; with several, only the figures and the picture"};
            return false;
        }
    }
    if (r.design) {
        if (!c.have_type) error = {Kind::missing, "the type", "lowpass, highpass, bandpass or bandstop"};
        else if (!c.have_taps) error = {Kind::missing, "--taps", "the number of taps, 1 to " + std::to_string(methods::max_taps)};
        else if (!c.have_cutoff) error = {Kind::missing, "--cutoff", "F, or F1,F2 for a band"};
        if (error.kind != Kind::none) return false;
        r.filter.type = c.type;
        r.filter.taps = c.taps;
        r.filter.window = c.window;
        r.filter.scale = c.scale;
        r.cutoffs_given = c.cutoffs;
        for (double f : c.cutoffs) {
            if (!(f > 0 && f < nyquist)) {
                error = {Kind::takes, "--cutoff",
                         c.sample_rate > 0 ? "frequencies above 0 and below FS/2 = " + frequency_in_hz(nyquist)
                                           : "fractions of Nyquist above 0 and below 1 (or Hz with --sample-rate)"};
                return false;
            }
            r.filter.cutoffs.push_back(c.sample_rate > 0 ? f / nyquist : f);
        }
        const methods::DesignProblem problem = methods::design_problem(r.filter);
        if (problem.fault != methods::DesignFault::none) {
            error = {Kind::design, option_of(problem.fault), problem.reason};
            return false;
        }
    }
    // The format: --format, else the output's extension, else text.
    r.format = c.format;
    if (!c.have_format && !formats::format_of_path(c.output, r.format)) r.format = formats::Format::text;
    error = quantisation_problem(c, r.format, "--format");
    if (error.kind != Kind::none) return false;
    const bool to_stdout = c.output.empty() || c.output == "-";
    r.name = !c.name.empty() ? c.name : to_stdout ? "fir_coefficients" : formats::c_name_of_path(c.output);
    return true;
}

}  // namespace app
