// request: the checks across a command line's options, each naming its option.
#include "app/request.h"

#include <algorithm>

#include "formats/c_names.h"

namespace app {

namespace {

// Six significant digits, so 24000 gives "24000 Hz", while 1234567 would give "1.23457e+06 Hz".
// snprintf bounds the write to buf.
std::string frequency_in_hz(double hz)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g Hz", hz);
    return buf;
}

// The option that carries a parameter of the design.
const char* option_of(methods::DesignFault fault)
{
    // No default case: every fault with an option is listed, and none drops out to the empty
    // string. The caller asks only after finding a fault, so a new enumerator without a case here
    // would produce a refusal that names no option.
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
    // A refusal over the format names option and value together, as in "--format=readmemh", so the
    // user sees which choice clashes.
    const std::string named = std::string(format_option) + "=" + row.word;
    // Without --quantize there are no integers, so each option that only shapes integers is
    // refused. The order decides which is named: with both --rounding and --scale typed,
    // --rounding is reported.
    if (!q.on) {
        if (c.fraction_bits_given) return {Kind::needs_quantize, "--fraction-bits", ""};
        if (c.rounding_given) return {Kind::needs_quantize, "--rounding", ""};
        if (c.scale_given) return {Kind::needs_quantize, "--scale", ""};
        // A format whose row is not real can hold integers only, so it cannot be written from
        // unquantised coefficients.
        if (!row.real) return {Kind::integers_only, named, ""};
        if (q.coe_radix != 10)
            return {Kind::needs_quantize, "--coe-radix=" + std::to_string(q.coe_radix),
                    " (only integers are written in radix 16 or 2)"};
        // A default RequestError has kind none, which is how the callers recognise a pass.
        return {};
    }
    const int f = formats::fraction_bits_of(q.fixed);
    // With 16-bit words 15 fraction bits pass and 16 are refused. Scaling::max is exempt from the
    // limit.
    if (q.fixed.scaling != formats::Scaling::max && f >= q.fixed.bits)
        return {Kind::fraction_bits, "--fraction-bits", std::to_string(q.fixed.bits)};
    const int* lengths = row.word_lengths;
    // A first entry of 0 means the format accepts any word length. Otherwise the length must equal
    // one of the row's two entries, and the row supplies the wording of its own rule.
    if (lengths[0] && q.fixed.bits != lengths[0] && q.fixed.bits != lengths[1])
        return {Kind::takes, named, row.word_length_rule};
    return {};
}

}  // namespace

std::string message_of(const RequestError& e)
{
    using Kind = RequestError::Kind;
    // Each kind fixes how option and detail are joined, so a check must write its detail to fit
    // the sentence of its kind.
    switch (e.kind) {
    case Kind::missing: return e.option + " is missing: " + e.detail;
    case Kind::takes: return e.option + " takes " + e.detail;
    case Kind::design: return e.option + ": " + e.detail;
    // The detail follows with no separator, so it must bring its own: "" ends the sentence, while
    // ": the vectors are of the integers" gives "--vectors needs --quantize=B: the vectors are of
    // the integers".
    case Kind::needs_quantize: return e.option + " needs --quantize=B" + e.detail;
    case Kind::integers_only: return e.option + " holds integers: it needs --quantize=B";
    case Kind::needs_vectors: return e.option + " needs --vectors=DIR";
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
    // The request is filled before the check, so its contents count only when true is returned.
    // The error is assigned either way and has kind none on success.
    error = quantisation_problem(c, c.coefficient_format, "--coefficient-format");
    return error.kind == RequestError::Kind::none;
}

namespace {

using Kind = RequestError::Kind;

// Declared early because shape designs and window designs both end in it, and its body comes after
// them. The later unnamed namespace is the same one within this source file, so this is the same
// function.
bool finish_subcommand(const CommandLine& c, SubcommandRequest& r, RequestError& error);

// The option a method's reason concerns, by the words it uses.
std::string option_for(const std::string& reason, bool sampling)
{
    // The first match wins, so the order matters: "grid points" stands before "points", or a
    // reason about the grid would name --frequencies instead of --bands. The stem "frequenc"
    // matches both frequency and frequencies. The match is on the wording of the methods'
    // messages, so rewording one can change the option named.
    static const std::pair<const char*, const char*> words[] = {
        {"desired", "--desired"}, {"weight", "--weight"}, {"narrower", "--bands"}, {"grid points", "--bands"},
        {"grid density", "--grid-density"}, {"taps", "--taps"},
        {"gain", "--gains"}, {"frequenc", "--frequencies"}, {"jump", "--frequencies"}, {"points", "--frequencies"}};
    for (const auto& w : words)
        if (reason.find(w.first) != std::string::npos) return w.second;
    // A reason with none of these words is put on the option that carries the design's edges:
    // --frequencies for sampling, --bands otherwise.
    return sampling ? "--frequencies" : "--bands";
}

// multiband, differentiator, hilbert and arbitrary.
bool shape_request(const CommandLine& c, SubcommandRequest& r, double nyquist, RequestError& error)
{
    using M = CommandLine::Method;
    using T = methods::FilterType;
    if (!c.have_taps) {
        error = {Kind::missing, "--taps", "the number of taps, 1 to " + std::to_string(methods::max_taps)};
        return false;
    }
    r.filter.taps = c.taps;
    // Divides by Nyquist in the unit typed: at a sample rate of 8000, Nyquist is 4000 and 1000
    // becomes 0.25. Without a sample rate nyquist is 1 and the values pass unchanged.
    auto in_nyquist = [&](const std::vector<double>& v) {
        std::vector<double> out;
        for (double f : v) out.push_back(f / nyquist);
        return out;
    };
    if (c.type == T::arbitrary) {
        if (c.have_method && c.method != M::automatic) {
            error = {Kind::design, "--method", "an arbitrary design is made by frequency sampling"};
            return false;
        }
        // When both are absent --frequencies is named; --gains is named only once the frequencies
        // are there.
        if (!c.have_frequencies || !c.have_gains) {
            error = {Kind::missing, c.have_frequencies ? "--gains" : "--frequencies",
                     "an arbitrary design takes --frequencies=0,...,Nyquist and one gain each (--gains)"};
            return false;
        }
        r.shape_method = SubcommandRequest::ShapeMethod::frequency_sampling;
        r.sampling.taps = c.taps;
        r.sampling.frequencies = in_nyquist(c.frequencies);
        // the last frequency, typed as Nyquist in Hz, is Nyquist exactly
        if (!r.sampling.frequencies.empty() && c.frequencies.back() == nyquist) r.sampling.frequencies.back() = 1.0;
        r.sampling.gains = c.gains;
        r.sampling.antisymmetric = c.antisymmetric;
        // The window was settled by subcommand_request before it called here; calling this earlier
        // would pick up the request's default instead.
        r.sampling.window = r.filter.window;
        // An empty string means the design is accepted. Otherwise the text serves twice, as the
        // detail shown and as the source option_for searches.
        const std::string problem = methods::frequency_sampling_problem(r.sampling);
        if (!problem.empty()) {
            error = {Kind::design, option_for(problem, true), problem};
            return false;
        }
        return true;
    }
    if (c.antisymmetric) {
        error = {Kind::design, "--antisymmetric", "only an arbitrary design takes it (differentiator and hilbert are antisymmetric)"};
        return false;
    }
    if (!c.have_bands) {
        error = {Kind::missing, "--bands", "band edges in pairs (F0,F1,F2,F3,...)"};
        return false;
    }
    // Least squares is used only when named, and only for multiband; automatic or no method leads
    // to remez below.
    const bool firls = c.type == T::multiband && c.have_method && c.method == M::firls;
    if (c.have_method && c.method != M::remez && c.method != M::automatic && !firls) {
        error = {Kind::design, "--method", std::string("a ") + methods::filter_type_name(c.type) + " design is made by remez" +
                                                   (c.type == T::multiband ? " or firls" : "")};
        return false;
    }
    // Edges come in pairs, so four edges make two bands.
    const std::size_t nbands = c.bands.size() / 2;
    std::vector<double> desired = c.desired;
    if (!c.have_desired) {
        if (c.type == T::multiband) {
            error = {Kind::missing, "--desired", "one gain per band"};
            return false;
        }
        // A differentiator or hilbert may leave out --desired and then gets a gain of 1 in each
        // band; multiband has no such default and was refused above.
        desired.assign(nbands, 1.0);
    }
    r.bands_given = c.bands;
    if (firls) {
        r.shape_method = SubcommandRequest::ShapeMethod::firls;
        r.firls.taps = c.taps;
        r.firls.bands = in_nyquist(c.bands);
        // The conversion keeps the length, so testing the converted list also guards back() on the
        // typed one.
        if (!r.firls.bands.empty() && c.bands.back() == nyquist) r.firls.bands.back() = 1.0;
        // The least squares request takes a gain at each edge, so one gain per band is doubled:
        // 1,0 for two bands becomes 1,1,0,0. A list of another length, such as four values for two
        // bands, goes on as typed for least_squares_problem to judge.
        if (desired.size() == nbands) {
            for (double d : desired) r.firls.desired.insert(r.firls.desired.end(), {d, d});
        } else {
            r.firls.desired = desired;
        }
        r.firls.weight = c.weight;
        const std::string problem = methods::least_squares_problem(r.firls);
        if (!problem.empty()) {
            error = {Kind::design, option_for(problem, false), problem};
            return false;
        }
        return true;
    }
    r.shape_method = SubcommandRequest::ShapeMethod::remez;
    r.remez.taps = c.taps;
    r.remez.bands = in_nyquist(c.bands);
    if (!r.remez.bands.empty() && c.bands.back() == nyquist) r.remez.bands.back() = 1.0;
    r.remez.desired = desired;
    r.remez.weight = c.weight;
    r.remez.grid_density = c.grid_density;
    // Multiband is the remaining case and maps to the remez type called bandpass.
    r.remez.type = c.type == T::differentiator ? methods::RemezType::differentiator
                   : c.type == T::hilbert      ? methods::RemezType::hilbert
                                               : methods::RemezType::bandpass;
    const std::string problem = methods::remez_problem(r.remez);
    if (!problem.empty()) {
        error = {Kind::design, option_for(problem, false), problem};
        return false;
    }
    return true;
}

}  // namespace

// Copies the plain settings, checks the frequencies common to design and analyse, then checks the
// design's options by kind. The first failure sets error and returns false, leaving the request
// partly filled. The request must start fresh, since edges and cutoffs are appended to its lists
// and several defaults are kept when an option is absent. Each accepting path ends in
// finish_subcommand.
bool subcommand_request(const CommandLine& c, SubcommandRequest& r, RequestError& error)
{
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
    // An empty list leaves the request's default view, the magnitude, in place.
    if (!c.views.empty()) r.views = c.views;
    r.db_low = c.db_low;
    r.db_high = c.db_high;
    r.log_frequency = c.log_frequency;
    // Everything typed as a frequency is divided by this: 24000 for a sample rate of 48000, or 1
    // when no rate is given, which leaves fractions as they are.
    const double nyquist = c.sample_rate > 0 ? 0.5 * c.sample_rate : 1.0;
    const std::string unit_rule = c.sample_rate > 0 ? "Hz up to FS/2 = " + frequency_in_hz(nyquist)
                                                    : std::string("fractions of Nyquist up to 1 (or Hz with --sample-rate)");
    // NaN marks a range that was not given; the request then keeps its own NaN defaults.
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
        // The comparisons are negated so that NaN is refused too. Both ends are excluded and equal
        // neighbours fail: at a sample rate of 8000, 1000,1500 is stored as 0.25,0.375, but
        // 1000,1000 is refused.
        if (!(f > 0 && f < nyquist) || (i > 0 && !(f > c.stopband[i - 1]))) {
            error = {RequestError::Kind::takes, "--stopband", "rising edges above 0 and below Nyquist: " + unit_rule};
            return false;
        }
        r.stopband_edges.push_back(f / nyquist);
    }
    if (!r.more_inputs.empty()) {
        // Picks the first option that makes sense for one input only, in the order output,
        // response, quantize; a null pointer means none was typed.
        const char* single = !c.output.empty() ? "--output" : !c.response.empty() ? "--response"
                             : c.quantisation.on ? "--quantize" : nullptr;
        if (single) {
            error = {RequestError::Kind::takes, single, "one input file; with several, only the figures and the picture"};
            return false;
        }
    }
    if (r.design) {
        if (!c.have_type) {
            error = {Kind::missing, "the type", "lowpass, highpass, bandpass, bandstop, multiband, differentiator, hilbert or arbitrary"};
            return false;
        }
        const double nyquist = c.sample_rate > 0 ? 0.5 * c.sample_rate : 1.0;
        r.grid_density = c.grid_density;
        r.minimum_phase = c.minimum_phase;
        r.minimum_phase_method = c.minimum_phase_method;
        r.filter.type = c.type;
        r.filter.scale = c.scale;
        // fir design's window is hamming unless named, as scipy's firwin (the classic's stays rectangular)
        r.filter.window = c.have_window ? c.window : methods::Window{methods::WindowKind::hamming, 0};
        // --stopband alone is the edge the figures measure the attenuation from, on any design;
        // with the passband, ripple or attenuation it is a tolerance
        const bool any_tolerance = c.have_passband || c.have_ripple || c.have_attenuation;
        if (!methods::is_window_type(c.type)) {
            if (any_tolerance || c.have_cutoff) {
                error = {Kind::design, c.have_cutoff ? "--cutoff" : "--passband", std::string("a ") +
                        methods::filter_type_name(c.type) + " design takes " +
                        (c.type == methods::FilterType::arbitrary ? "--frequencies and --gains" : "--bands and --desired")};
                return false;
            }
            // The short circuit matters: finish_subcommand assigns error, so running it after a
            // refusal would overwrite the reason.
            return shape_request(c, r, nyquist, error) && finish_subcommand(c, r, error);
        }
        if (any_tolerance) {
            if (c.have_cutoff) {
                error = {Kind::design, "--cutoff", "give either the cutoffs or the tolerances (--passband, --stopband), not both"};
                return false;
            }
            // One of --passband, --ripple or --attenuation is enough to require all four. The rows
            // are tried in order, so the first one missing is the one reported.
            const struct {
                bool given;
                const char* option;
                const char* missing;
            } needed[] = {{c.have_passband, "--passband", "the passband's edge (F1,F2 for a band)"},
                          {c.have_stopband, "--stopband", "the stopband's edge (S1,S2 for a band)"},
                          {c.have_ripple, "--ripple", "the passband's peak-to-peak ripple in dB"},
                          {c.have_attenuation, "--attenuation", "the stopband's least attenuation in dB"}};
            for (const auto& n : needed)
                if (!n.given) {
                    error = {Kind::missing, n.option, n.missing};
                    return false;
                }
            if (c.have_method && c.method == CommandLine::Method::window) {
                error = {Kind::design, "--method", "the window method takes --cutoff and --taps, not tolerances"};
                return false;
            }
            static const methods::Shape shapes[] = {methods::Shape::lowpass, methods::Shape::highpass,
                                                    methods::Shape::bandpass, methods::Shape::bandstop};
            // The type's numeric value is the index, so the table must follow the order of the
            // FilterType enumerators. Reordering either one would silently design another shape.
            r.tolerances.shape = shapes[static_cast<int>(c.type)];
            for (const auto& edges : {std::make_pair(&c.passband, &r.tolerances.passband),
                                      std::make_pair(&c.stopband, &r.tolerances.stopband)})
                for (double f : *edges.first) edges.second->push_back(f / nyquist);
            r.tolerances.ripple_db = c.ripple;
            r.tolerances.attenuation_db = c.attenuation;
            // The problem names its option without dashes, so they are added here. The check needs
            // the edges already converted and the shape set.
            const methods::TolerancesProblem problem = methods::tolerances_problem(r.tolerances);
            if (!problem.message.empty()) {
                error = {Kind::design, "--" + problem.option, problem.message};
                return false;
            }
            // beyond the longest design, refused with the estimates
            const long long kaiser = methods::estimate_of(methods::Method::kaiser, r.tolerances);
            const long long herrmann = methods::estimate_of(methods::Method::remez, r.tolerances);
            // The smaller estimate decides, so tolerances are refused only when both methods would
            // go beyond the limit.
            if (std::min(kaiser, herrmann) > methods::max_search_taps) {
                error = {Kind::design, "--stopband",
                         "these tolerances need about " + std::to_string(std::min(kaiser, herrmann)) + " taps (kaiserord " +
                             std::to_string(kaiser) + ", Herrmann " + std::to_string(herrmann) + "), beyond " +
                             std::to_string(methods::max_search_taps) + ": widen a transition or ease AP or AS"};
                return false;
            }
            r.from_tolerances = true;
            r.method = c.method;
            r.taps_given = c.have_taps;
            // Here 0 stands for no length given, and taps_given records the difference. The
            // cutoffs are emptied because the tolerances carry the edges on this path.
            r.filter.taps = c.have_taps ? c.taps : 0;
            r.filter.cutoffs.clear();
            return finish_subcommand(c, r, error);
        }
        // No tolerances were given from here on, so only the window method, named or by automatic,
        // can go ahead.
        if (c.have_method && c.method != CommandLine::Method::window && c.method != CommandLine::Method::automatic) {
            error = {Kind::design, "--method",
                     "kaiser, remez and firls design from tolerances: give --passband, --stopband, --ripple and --attenuation"};
            return false;
        }
        if (!c.have_taps) {
            error = {Kind::missing, "--taps", "the number of taps, 1 to " + std::to_string(methods::max_taps)};
            return false;
        }
        if (!c.have_cutoff) {
            error = {Kind::missing, "--cutoff",
                     "F, or F1,F2 for a band (or give the tolerances: --passband, --stopband, --ripple, --attenuation)"};
            return false;
        }
        r.filter.taps = c.taps;
        r.cutoffs_given = c.cutoffs;
        for (double f : c.cutoffs) {
            // Zero and Nyquist themselves are refused, and the negated test also catches NaN. At a
            // sample rate of 48000, 12000 is stored as 0.5 and 24000 is refused.
            if (!(f > 0 && f < nyquist)) {
                error = {Kind::takes, "--cutoff",
                         c.sample_rate > 0 ? "frequencies above 0 and below FS/2 = " + frequency_in_hz(nyquist)
                                           : "fractions of Nyquist above 0 and below 1 (or Hz with --sample-rate)"};
                return false;
            }
            r.filter.cutoffs.push_back(c.sample_rate > 0 ? f / nyquist : f);
        }
        // Runs last because it judges the whole filter: type, window, taps and converted cutoffs.
        // The fault it returns picks the option through option_of.
        const methods::DesignProblem problem = methods::design_problem(r.filter);
        if (problem.fault != methods::DesignFault::none) {
            error = {Kind::design, option_of(problem.fault), problem.reason};
            return false;
        }
    }
    return finish_subcommand(c, r, error);
}

namespace {

// The steps common to design and analyse. The format must be settled first, since the fixed point
// check and the cmsis flag both depend on it.
bool finish_subcommand(const CommandLine& c, SubcommandRequest& r, RequestError& error)
{
    // The format: --format, else the output's extension, else text.
    r.format = c.format;
    // A typed --format wins whatever the extension, because the path is then not looked at.
    if (!c.have_format && !formats::format_of_path(c.output, r.format)) r.format = formats::Format::text;
    // fir analyse: --fraction-bits alone is the Q format of the integers read
    r.fraction_bits_given = c.fraction_bits_given;
    // The flag is cleared on a copy, since quantisation_problem would otherwise refuse
    // --fraction-bits without --quantize. The request keeps the true flag, and the caller's
    // command line is untouched.
    CommandLine checked = c;
    if (!r.design && !c.quantisation.on) checked.fraction_bits_given = false;
    error = quantisation_problem(checked, r.format, "--format");
    if (error.kind != Kind::none) return false;
    r.vectors = c.vectors;
    r.vector_settings = c.vector_settings;
    // Must follow the copy of the settings, which would overwrite it.
    r.vector_settings.cmsis = r.format == formats::Format::cmsis;
    // vector_option_given holds the name of an option typed for the vectors, so the refusal can
    // quote it when there is no directory to write to.
    if (c.vectors.empty() && !c.vector_option_given.empty()) {
        error = {Kind::needs_vectors, c.vector_option_given, ""};
        return false;
    }
    if (!c.vectors.empty() && !c.quantisation.on) {
        error = {Kind::needs_quantize, "--vectors", ": the vectors are of the integers"};
        return false;
    }
    const bool to_stdout = c.output.empty() || c.output == "-";
    // A typed name wins. Standard output has no path to make a name from, so it gets the fixed
    // one.
    r.name = !c.name.empty() ? c.name : to_stdout ? "fir_coefficients" : formats::c_name_of_path(c.output);
    return true;
}

}  // namespace

}  // namespace app
