// report: figures into words (gains to two decimals, frequencies to six significant digits) and
// into JSON (every number in full).
#include "app/report.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "formats/comments.h"

namespace app {

using analysis::Edge;
using analysis::Figures;
using analysis::CutoffWarning;
using analysis::EdgeFigures;
using analysis::PassbandFigures;
using analysis::StopbandFigures;
using analysis::TransitionFigures;
using methods::filter_type_name;
using methods::scale_frequency;
using methods::window_name;

namespace {

// Without a sample rate this is 1, so multiplying a fraction of Nyquist by it works in both units:
// 0.25 at 48000 Hz gives 6000, and 0.25 without a rate stays 0.25.
double nyquist(const RunReport& r) { return r.sample_rate > 0 ? r.sample_rate / 2 : 1.0; }

// Joins the edges with " and ". An edge whose frequency is nan still takes its place in the list
// as "none", so two edges with one unreached read "0.2 and none".
std::string edges_text(const RunReport& r, const std::vector<Edge>& edges)
{
    std::string s;
    for (std::size_t i = 0; i < edges.size(); i++) {
        if (i) s += " and ";
        s += std::isnan(edges[i].frequency) ? std::string("none") : frequency_text(r, edges[i].frequency);
    }
    return s;
}

// Reads the request's cutoffs, which are fractions of Nyquist, and not cutoffs_given, which are in
// the unit typed; frequency_text would scale the latter a second time.
std::string cutoffs_text(const RunReport& r)
{
    const std::vector<double>& c = r.request.cutoffs;
    std::string s = c.size() > 1 ? "cutoffs " : "cutoff ";
    for (std::size_t i = 0; i < c.size(); i++) s += (i ? " and " : "") + frequency_text(r, c[i]);
    return s;
}

// A gain: a number, or the strings "-inf" (an exact zero) and "inf".
nlohmann::ordered_json gain_json(double db)
{
    // JSON has no infinity and the library would print one as null, so both infinities go out as
    // strings.
    if (std::isinf(db)) return db < 0 ? "-inf" : "inf";
    return nlohmann::ordered_json(db);
}

// A frequency in the report's unit, rounded to the six significant digits the figures hold in
// their text, so that the JSON and the text say the same.
double held(double v)
{
    char buf[64];
    // Printing and parsing back does the rounding: 0.12345678 becomes 0.123457.
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return std::strtod(buf, nullptr);
}

nlohmann::ordered_json frequency_json(const RunReport& r, double fraction)
{
    // Kept at full precision, unlike frequency_text. The fraction must not be nan here;
    // put_frequency is the form that allows for it.
    return nlohmann::ordered_json(fraction * nyquist(r));
}

// Sets `key` to the frequency, or leaves it out when there is none (nan).
void put_frequency(nlohmann::ordered_json& j, const char* key, const RunReport& r, double fraction)
{
    if (!std::isnan(fraction)) j[key] = frequency_json(r, fraction);
}

// The edges of one kind ("low", "high": below and above the reference), those that exist.
nlohmann::ordered_json edges_json(const RunReport& r, const std::vector<Edge>& edges)
{
    // Starts as an empty object because a default json value is null, which drop_nulls would take
    // out of the passband. With no edge found, the member is therefore written as {}.
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    // Each direction has one key, so if two edges point the same way the later one replaces the
    // earlier.
    for (const Edge& e : edges) put_frequency(j, e.upward ? "high" : "low", r, e.frequency);
    return j;
}

// The passband's measured ends: its edges on searched sides, DC or Nyquist on the others.
void passband_ends(const PassbandFigures& p, double& low, double& high)
{
    // A searched side starts as nan and stays so unless an edge is found for it. A band searched
    // on its high side alone, with an upward edge at 0.25, gives low 0 and high 0.25; without that
    // edge, high stays nan, which the text shows as "none" and the JSON leaves out.
    low = p.band.from_low_side ? NAN : 0;
    high = p.band.from_high_side ? NAN : 1;
    // The conditional picks which of the two outputs is assigned, so an edge overrides the default
    // set above even when its own frequency is nan.
    for (const Edge& e : p.edges) (e.upward ? high : low) = e.frequency;
}

}  // namespace

namespace {

// "1 tap", "21 taps"
std::string taps_text(int n) { return std::to_string(n) + (n == 1 ? " tap" : " taps"); }

}  // namespace

std::string gain_text(double db)
{
    if (std::isinf(db)) return db < 0 ? "-inf dB (a zero)" : "inf dB";
    char buf[64];
    // Anything that would round to zero is printed as plain zero, so -0.003 reads "0.00 dB" and
    // not "-0.00 dB".
    std::snprintf(buf, sizeof buf, "%.2f dB", std::fabs(db) < 0.005 ? 0.0 : db);
    return buf;
}

// %.6g drops trailing zeros and turns to exponents for large or tiny values: 4000 stays "4000",
// while 1234567 becomes "1.23457e+06".
std::string short_number(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}


// Shared by the text lines and the JSON "warnings", so a change of wording shows in both. A nan
// minus6 means that no -6 dB point was found, and the sentence then says so instead of naming a
// frequency.
std::string warning_text(const RunReport& r, const CutoffWarning& w)
{
    return "warning: the taps cannot realise the cutoff " + frequency_text(r, w.cutoff) + ": the gain there is " +
           gain_text(w.gain_db) + " from the passband's reference" +
           (std::isnan(w.minus6) ? std::string(", and it never falls 6 dB")
                                 : ", its -6 dB point lies at " + frequency_text(r, w.minus6));
}

// Takes a fraction of Nyquist, never Hz. At 48000 Hz, 0.25 gives "6000 Hz"; without a sample rate
// it gives a bare "0.25". A nan is not caught here, so callers that may hold one test for it
// first.
std::string frequency_text(const RunReport& r, double fraction)
{
    return r.sample_rate > 0 ? short_number(fraction * nyquist(r)) + " Hz" : short_number(fraction);
}

// Opens with lines that depend on the kind of run, then adds the figures in an order common to all
// kinds. Tolerances are tested before shape, a design with neither is a window design, and a run
// that is not designed is an analysis. The pointers in the report are followed only after they are
// tested, so a null one selects another branch or skips a line.
std::vector<std::string> report_lines(const RunReport& r)
{
    const Figures& f = r.figures;
    std::vector<std::string> lines;
    if (r.designed && r.tolerances) {
        const ToleranceReport& t = *r.tolerances;
        const methods::Check& k = t.design.check;
        // The remark at the end tests taps_given first, so a length that was asked for is never
        // called the shortest, even with minimum phase. The count here is the design's own, while
        // the minimum phase line below counts the taps of the figures.
        lines.push_back(std::string(filter_type_name(r.request.type)) + " filter designed by " + r.program + " (" +
                        methods::method_name(t.design.method) + "): " + std::to_string(t.design.taps) + " taps, " +
                        (k.meets ? "meets" : "does not meet") + " its tolerances" +
                        (t.taps_given ? " (the length asked for)"
                         : t.minimum_phase ? " (made minimum phase from the shortest prototype that meets them squared)"
                                           : " (the shortest that does)"));
        // Attenuations are held as positive dB and shown as gains, hence the minus signs: 60 reads
        // "-60 dB".
        lines.push_back("passband ripple " + short_number(k.ripple_db) + " dB (target " +
                        short_number(t.tolerances.ripple_db) + " dB); stopband " + short_number(-k.attenuation_db) +
                        " dB (target " + short_number(-t.tolerances.attenuation_db) + " dB); checked at " +
                        std::to_string(k.points) + " frequencies and every band edge");
        lines.push_back("estimates: kaiserord " + std::to_string(t.kaiserord_taps) + " taps (beta " +
                        short_number(t.kaiser_beta) + "), Herrmann " + std::to_string(t.herrmann_taps) + " taps");
        // Each method adds its own ";" and the last one is removed afterwards, giving for example
        // "methods tried: kaiser 61 taps; remez 52 taps". With no methods the character removed is
        // the colon.
        std::string tried = "methods tried:";
        for (const methods::Design& d : t.tried)
            tried += std::string(" ") + methods::method_name(d.method) + " " +
                     (d.meets ? std::to_string(d.taps) + " taps" : std::string("none")) + ";";
        tried.pop_back();
        lines.push_back(tried);
        if (t.design.method == methods::Method::remez)
            lines.push_back("remez: " + std::to_string(t.design.iterations) + " iterations, deviation " +
                            short_number(t.design.deviation));
        if (t.design.method == methods::Method::firls)
            lines.push_back("firls: condition number of the normal equations " + short_number(t.design.condition_number));
        if (t.minimum_phase)
            lines.push_back(std::string("minimum phase (") + methods::minimum_phase_method_name(t.minimum_phase_method) +
                            "): " + std::to_string(r.figures.taps) + " taps, magnitude error against sqrt|H| " +
                            short_number(t.minimum_phase_error));
    } else if (r.designed && r.shape) {
        const ShapeReport& d = *r.shape;
        lines.push_back(std::string(filter_type_name(r.request.type)) + " filter designed by " + r.program + " (" +
                        d.method + "): " + std::to_string(r.figures.taps) + " taps" +
                        (d.method == "frequency sampling" ? ", " + window_name(r.request.window) + " window" : std::string()));
        // Lists the values as given. frequency_text expects a fraction of Nyquist, so a frequency
        // in Hz is divided by Nyquist first and multiplied back there: 4000 at 48000 Hz goes
        // through 0.166667 and reads "4000 Hz". Without a sample rate the divisor is 1.
        auto listed = [&](const std::vector<double>& v, bool frequencies) {
            std::string t;
            for (std::size_t i = 0; i < v.size(); i++)
                t += (i ? "," : "") + (frequencies ? frequency_text(r, v[i] / (r.sample_rate > 0 ? r.sample_rate / 2 : 1))
                                                   : short_number(v[i]));
            return t;
        };
        if (!d.bands.empty())
            lines.push_back("bands " + listed(d.bands, true) + ", desired " + listed(d.desired, false) +
                            (d.weight.empty() ? std::string() : ", weight " + listed(d.weight, false)));
        if (!d.frequencies.empty())
            lines.push_back("frequencies " + listed(d.frequencies, true) + ", gains " + listed(d.gains, false) +
                            (d.antisymmetric ? ", antisymmetric" : ""));
        // The method is compared by its exact spelling, here, in the heading above and in the
        // JSON. A renamed method would lose its lines without any error.
        if (d.method == "remez")
            lines.push_back("remez: " + std::to_string(d.iterations) + " iterations, deviation " + short_number(d.deviation));
        if (d.method == "firls")
            lines.push_back("firls: condition number of the normal equations " + short_number(d.condition_number));
        if (d.textbook_sign)
            lines.push_back("textbook sign, H = -j sgn(w): the taps are -1 x scipy.signal.remez's (type='hilbert')");
        if (d.minimum_phase)
            lines.push_back(std::string("minimum phase (") + methods::minimum_phase_method_name(d.minimum_phase_method) +
                            "): " + std::to_string(r.figures.taps) + " taps, magnitude error against sqrt|H| " +
                            short_number(d.minimum_phase_error));
    } else if (r.designed) {
        // This is the length requested. After a minimum phase conversion the figures describe
        // another set of taps, whose count the line on the conversion gives.
        lines.push_back(std::string(filter_type_name(r.request.type)) + " filter designed by " + r.program +
                        " (window method): " + taps_text(r.request.taps) + ", " +
                        window_name(r.request.window) + " window, " +
                        (r.request.scale ? "scaled to unity gain at " + frequency_text(r, scale_frequency(r.request))
                                         : std::string("not scaled")));
        lines.push_back(cutoffs_text(r) + (r.sample_rate > 0 ? ", sample rate " + short_number(r.sample_rate) + " Hz"
                                                             : std::string(" (fractions of Nyquist)")));
        if (const ShapeReport* m = r.window_minimum_phase)
            lines.push_back(std::string("made minimum phase (") + methods::minimum_phase_method_name(m->minimum_phase_method) +
                            "): " + std::to_string(r.figures.taps) + " taps, magnitude error against sqrt|H| " +
                            short_number(m->minimum_phase_error));
    } else {
        // A name goes through name_in_comment because these lines are also written as comments in
        // the output files.
        lines.push_back(taps_text(f.taps) + " read from " + (r.input == "-" ? "standard input" : formats::name_in_comment(r.input)) +
                        ", analysed by " + r.program +
                        (r.sample_rate > 0 ? ", sample rate " + short_number(r.sample_rate) + " Hz"
                                           : std::string(" (frequencies as fractions of Nyquist)")));
    }
    // A linear-phase filter has one delay, so delay_low alone is printed. Otherwise a nan
    // delay_low marks that there was no passband to measure in, and it has to be tested before the
    // range is printed.
    if (f.linear_phase())
        lines.push_back(std::string("linear phase (") + (f.symmetric ? "symmetric" : "antisymmetric") +
                        " taps), group delay " + short_number(f.delay_low) + " samples");
    else if (std::isnan(f.delay_low))
        lines.push_back("not linear phase; no passband to measure the group delay in");
    else
        lines.push_back("not linear phase: group delay " + short_number(f.delay_low) + " to " + short_number(f.delay_high) +
                        " samples over the passbands (to their -3 dB points)");
    lines.push_back("gain at DC " + gain_text(f.dc_gain_db) + ", at Nyquist " + gain_text(f.nyquist_gain_db));
    // For the ends from passband_ends, which are nan when a searched edge was not found.
    auto maybe = [&](double fraction) { return std::isnan(fraction) ? std::string("none") : frequency_text(r, fraction); };
    for (const PassbandFigures& p : f.passbands) {
        double low, high;
        passband_ends(p, low, high);
        std::string s = "passband " + maybe(low) + " to " + maybe(high) + ": " + gain_text(p.reference_gain_db) + " at " +
                        frequency_text(r, p.band.reference);
        if (p.has_ripple) s += ", ripple " + gain_text(p.ripple_db) + " peak to peak";
        else s += ", no ripple (its edges are its -3 dB points)";
        // The -6 dB edges are printed only along with -3 dB ones; a band without the latter, such
        // as one reaching from DC to Nyquist, ends after its ripple.
        if (!p.minus3.empty()) s += ", -3 dB at " + edges_text(r, p.minus3) + ", -6 dB at " + edges_text(r, p.minus6);
        lines.push_back(s);
    }
    // A transition runs from the passband's edge to the stopband, so below a passband it runs
    // downwards. Sorting the ends makes from 0.3, to 0.2 read "0.2 to 0.3"; the JSON keeps the
    // direction.
    for (const TransitionFigures& t : f.transitions)
        lines.push_back("transition " + frequency_text(r, std::min(t.from, t.to)) + " to " +
                        frequency_text(r, std::max(t.from, t.to)) + ", width " + frequency_text(r, t.width()));
    for (const StopbandFigures& s : f.stopbands)
        lines.push_back("stopband " + frequency_text(r, s.low) + " to " + frequency_text(r, s.high) + ": peak gain " +
                        gain_text(s.peak_db) + " at " + frequency_text(r, s.peak_frequency));
    if (f.has_stopband_peak)
        lines.push_back("peak stopband gain " + gain_text(f.stopband_peak_db) + " at " +
                        frequency_text(r, f.stopband_peak_frequency));
    else
        lines.push_back("no stopband");
    // One line for each stopband edge the user gave; these come on top of the measured stopbands
    // and do not replace them.
    for (const EdgeFigures& e : f.from_edges)
        lines.push_back("from the stopband edge " + frequency_text(r, e.edge) + " (" + frequency_text(r, e.low) + " to " +
                        frequency_text(r, e.high) + "): peak gain " + gain_text(e.peak_db) + " at " +
                        frequency_text(r, e.peak_frequency));
    for (const CutoffWarning& w : r.warnings) lines.push_back(warning_text(r, w));
    // Callers are promised that the taps line comes last, so new lines belong above it.
    lines.push_back(taps_text(f.taps) + ", h[0] to h[" + std::to_string(f.taps - 1) + "]");
    return lines;
}

// Compares the figures of the original taps with those of the quantised ones, and returns no lines
// when the run has no quantised design.
std::vector<std::string> quantisation_lines(const RunReport& r)
{
    std::vector<std::string> lines;
    if (!r.quantised) return lines;
    const QuantisedDesign& d = *r.quantised;
    const Figures& before = r.figures;
    // The errors are measured after the gain is divided out, so the step must be too. With 15
    // fraction bits and gain 2 it is 2^-15 / 2, about 1.526e-05, and an error of 7.63e-06 prints
    // as 0.5 of a step.
    const double unit = std::ldexp(1.0, -d.q.fraction_bits) / d.q.gain;  // one integer step, in taps
    // Rounding can change whether a stopband is found, so the comparison needs a peak on both
    // sides.
    if (before.has_stopband_peak && d.figures.has_stopband_peak)
        lines.push_back("quantised: peak stopband gain " + gain_text(before.stopband_peak_db) + " before, " +
                        gain_text(d.figures.stopband_peak_db) + " after");
    lines.push_back("quantised: largest tap error " + short_number(d.largest_error) + " (h[" +
                    std::to_string(d.largest_error_at) + "], " + short_number(d.largest_error / unit) + " of an integer step)");
    return lines;
}

// Returns a carrier object with two members, "quantization" and "integers", which
// report_json_members copies to the top level one by one.
static nlohmann::ordered_json quantisation_json(const QuantisedDesign& d, const Figures& before)
{
    using nlohmann::ordered_json;
    // as the report's gains: a number, or "-inf" for an exact zero
    auto db = [](double v) { return std::isinf(v) ? ordered_json(v < 0 ? "-inf" : "inf") : ordered_json(v); };
    ordered_json j;
    ordered_json q;
    q["bits"] = d.q.bits;
    q["fraction_bits"] = d.q.fraction_bits;
    q["rounding"] = formats::rounding_word(d.q.rounding);
    q["scale"] = d.q.scaling == formats::Scaling::max ? "max" : "none";
    q["gain"] = d.q.gain;
    q["gain_db"] = db(formats::gain_in_db(d.q.gain));
    ordered_json clipped = ordered_json::array();
    // Only the positions of the clipped taps are listed; their integers can be looked up in
    // "integers" by the same index.
    for (const formats::ClippedTap& c : d.q.clipped) clipped.push_back(c.index);
    q["clipped"] = clipped;
    // Unlike the text line, each peak is written on its own, so one can appear without the other.
    if (before.has_stopband_peak) q["stopband_peak_db_before"] = db(before.stopband_peak_db);
    if (d.figures.has_stopband_peak) q["stopband_peak_db_after"] = db(d.figures.stopband_peak_db);
    q["largest_tap_error"] = d.largest_error;
    j["quantization"] = q;
    j["integers"] = d.q.taps;
    return j;
}

// Empty without a quantised design. The stopband part is the peak after quantisation, and is left
// off when there is no stopband.
std::string quantised_legend(const RunReport& r)
{
    if (!r.quantised) return "";
    const QuantisedDesign& d = *r.quantised;
    std::string label = formats::q_format(d.q.bits, d.q.fraction_bits) + ", " + std::to_string(d.q.bits) + " bits";
    if (d.figures.has_stopband_peak) label += ", stopband peak " + gain_text(d.figures.stopband_peak_db);
    return label;
}

namespace {

// Every member whose value is null, in every object of `j`, taken away.
void drop_nulls(nlohmann::ordered_json& j)
{
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end();) {
            // erase returns the position of the next member, so the loop steps forward only in the
            // other branch. Stepping after an erase would skip a member, and the old iterator must
            // not be used again.
            if (it->is_null()) it = j.erase(it);
            else {
                drop_nulls(*it);
                ++it;
            }
        }
    } else if (j.is_array()) {
        // Null elements of an array stay, since removing them would shift the positions of the
        // rest; only the objects inside are cleaned.
        for (auto& e : j) drop_nulls(e);
    }
}

}  // namespace

// ordered_json keeps members in the order they are first assigned, so the order of the statements
// below is the order in the file. Members that do not apply may be set to null along the way,
// because drop_nulls removes them just before the text is made. The caller supplies the
// surrounding braces.
std::string report_json_members(const RunReport& r)
{
    using nlohmann::ordered_json;
    const Figures& f = r.figures;
    ordered_json j;
    j["program"] = r.program;
    j["command"] = r.designed ? "design" : "analyse";
    if (!r.command_line.empty()) j["command_line"] = r.command_line;
    ordered_json params;
    // A design from tolerances has no shape, so it takes the next branch for its parameters and
    // adds its own members further down.
    if (r.designed && r.shape) {
        const ShapeReport& d = *r.shape;
        params["type"] = filter_type_name(r.request.type);
        params["taps"] = r.figures.taps;
        // Non-empty frequencies mark an arbitrary design; the others are described by their bands.
        if (d.frequencies.empty()) {
            params["bands"] = d.bands;
            params["desired"] = d.desired;
            params["weight"] = d.weight;
        } else {
            params["frequencies"] = d.frequencies;
            params["gains"] = d.gains;
            params["antisymmetric"] = d.antisymmetric;
            params["window"] = window_name(r.request.window);
        }
    } else if (r.designed) {
        params["type"] = filter_type_name(r.request.type);
        // The length requested, which differs from "taps" in the figures once the design has been
        // made minimum phase.
        params["taps"] = r.request.taps;
        params["window"] = window_name(r.request.window);
        params["scale"] = r.request.scale;
        // As typed, so in Hz when a sample rate was given; the request holds the same cutoffs as
        // fractions of Nyquist.
        params["cutoffs"] = r.cutoffs_given;
    } else {
        params["input"] = r.input;
    }
    if (r.sample_rate > 0) params["sample_rate"] = r.sample_rate;
    j["parameters"] = params;
    if (const ShapeReport* m = r.window_minimum_phase)
        j["minimum_phase"] = {{"method", methods::minimum_phase_method_name(m->minimum_phase_method)},
                              {"magnitude_error", m->minimum_phase_error}};
    if (r.designed && r.shape) {
        const ShapeReport& d = *r.shape;
        j["method"] = d.method;
        // The null is a placeholder for drop_nulls to remove. Both arms are wrapped in
        // ordered_json because a conditional needs one common type.
        j["iterations"] = d.method == "remez" ? ordered_json(d.iterations) : ordered_json(nullptr);
        j["deviation"] = d.method == "remez" ? ordered_json(d.deviation) : ordered_json(nullptr);
        // A non-finite double is stored as a number and turns into null only when printed, after
        // drop_nulls has run. Making it a real null here gets the member left out instead.
        j["condition_number"] = d.method == "firls" && std::isfinite(d.condition_number) ? ordered_json(d.condition_number)
                                                                                         : ordered_json(nullptr);
        j["sign"] = d.textbook_sign ? "textbook" : "scipy";
        j["minimum_phase"] = d.minimum_phase ? ordered_json({{"method", methods::minimum_phase_method_name(d.minimum_phase_method)},
                                                             {"magnitude_error", d.minimum_phase_error}})
                                             : ordered_json(nullptr);
    }
    if (r.designed && r.tolerances) {
        const ToleranceReport& t = *r.tolerances;
        const methods::Check& k = t.design.check;
        j["method"] = methods::method_name(t.design.method);
        ordered_json target;
        target["type"] = filter_type_name(r.request.type);
        target["passband"] = t.passband_given;
        target["stopband"] = t.stopband_given;
        target["ripple_db"] = t.tolerances.ripple_db;
        target["attenuation_db"] = t.tolerances.attenuation_db;
        target["delta_p"] = methods::passband_deviation(t.tolerances.ripple_db);
        target["delta_s"] = methods::stopband_deviation(t.tolerances.attenuation_db);
        j["target"] = target;
        ordered_json margins;
        margins["meets"] = k.meets;
        // The reached values and margins may be infinite or nan, and are made null for the same
        // reason as the condition number above.
        margins["ripple_db"] = std::isfinite(k.ripple_db) ? ordered_json(k.ripple_db) : ordered_json(nullptr);
        margins["attenuation_db"] = std::isfinite(k.attenuation_db) ? ordered_json(k.attenuation_db) : ordered_json(nullptr);
        margins["ripple_margin_db"] = std::isfinite(k.ripple_margin_db) ? ordered_json(k.ripple_margin_db) : ordered_json(nullptr);
        margins["attenuation_margin_db"] =
            std::isfinite(k.attenuation_margin_db) ? ordered_json(k.attenuation_margin_db) : ordered_json(nullptr);
        j["margins"] = margins;
        // A braced list of pairs that each start with a string becomes a JSON object, not an array
        // of arrays.
        j["estimate"] = {{"kaiserord_taps", t.kaiserord_taps}, {"kaiser_beta", t.kaiser_beta}, {"herrmann_taps", t.herrmann_taps}};
        const bool remez = t.design.method == methods::Method::remez;
        j["iterations"] = remez ? ordered_json(t.design.iterations) : ordered_json(nullptr);
        j["deviation"] = remez ? ordered_json(t.design.deviation) : ordered_json(nullptr);
        const bool firls = t.design.method == methods::Method::firls && std::isfinite(t.design.condition_number);
        j["condition_number"] = firls ? ordered_json(t.design.condition_number) : ordered_json(nullptr);
        ordered_json tried = ordered_json::array();
        for (const methods::Design& d : t.tried)
            tried.push_back({{"method", methods::method_name(d.method)},
                             {"taps", d.meets ? ordered_json(d.taps) : ordered_json(nullptr)},
                             {"meets", d.meets}});
        j["methods_tried"] = tried;
        j["minimum_phase"] = t.minimum_phase ? ordered_json({{"method", methods::minimum_phase_method_name(t.minimum_phase_method)},
                                                             {"magnitude_error", t.minimum_phase_error}})
                                             : ordered_json(nullptr);
    }
    j["frequency_unit"] = r.sample_rate > 0 ? "Hz" : "nyquist";
    ordered_json fig;
    fig["taps"] = f.taps;
    fig["linear_phase"] = f.linear_phase();
    // Symmetric is tested first, so it wins if both flags are set.
    fig["symmetry"] = f.symmetric ? "symmetric" : f.antisymmetric ? "antisymmetric" : "none";
    // Two numbers in braces make an array, [least, greatest]. The member is absent when there was
    // no passband to measure the delay in.
    if (!std::isnan(f.delay_low)) fig["group_delay"] = {held(f.delay_low), held(f.delay_high)};
    fig["dc_gain_db"] = gain_json(f.dc_gain_db);
    fig["nyquist_gain_db"] = gain_json(f.nyquist_gain_db);
    ordered_json bands = ordered_json::array();
    for (const PassbandFigures& p : f.passbands) {
        ordered_json b;
        double low, high;
        passband_ends(p, low, high);
        // An end that was searched for and not found is nan, and put_frequency then leaves the key
        // out, where the text says "none".
        put_frequency(b, "low", r, low);
        put_frequency(b, "high", r, high);
        b["reference"] = frequency_json(r, p.band.reference);
        b["reference_gain_db"] = gain_json(p.reference_gain_db);
        if (p.has_ripple) b["ripple_db"] = gain_json(p.ripple_db);
        b["minus_3db"] = edges_json(r, p.minus3);
        b["minus_6db"] = edges_json(r, p.minus6);
        bands.push_back(b);
    }
    fig["passbands"] = bands;
    ordered_json transitions = ordered_json::array();
    for (const TransitionFigures& t : f.transitions) {
        ordered_json o;
        // The direction is kept, so "from" is greater than "to" for a transition below its
        // passband.
        o["from"] = frequency_json(r, t.from);
        o["to"] = frequency_json(r, t.to);
        o["width"] = frequency_json(r, t.width());
        transitions.push_back(o);
    }
    fig["transitions"] = transitions;
    ordered_json stopbands = ordered_json::array();
    for (const StopbandFigures& s : f.stopbands) {
        ordered_json o;
        o["low"] = frequency_json(r, s.low);
        o["high"] = frequency_json(r, s.high);
        o["peak_db"] = gain_json(s.peak_db);
        o["peak_frequency"] = frequency_json(r, s.peak_frequency);
        stopbands.push_back(o);
    }
    fig["stopbands"] = stopbands;
    if (f.has_stopband_peak) {
        fig["stopband_peak_db"] = gain_json(f.stopband_peak_db);
        fig["stopband_peak_frequency"] = frequency_json(r, f.stopband_peak_frequency);
    }
    // Absent when no edges were given, whereas "passbands", "transitions" and "stopbands" are
    // written even when empty.
    if (!f.from_edges.empty()) {
        ordered_json edges = ordered_json::array();
        for (const EdgeFigures& e : f.from_edges) {
            ordered_json o;
            o["edge"] = frequency_json(r, e.edge);
            o["low"] = frequency_json(r, e.low);
            o["high"] = frequency_json(r, e.high);
            o["peak_db"] = gain_json(e.peak_db);
            o["peak_frequency"] = frequency_json(r, e.peak_frequency);
            edges.push_back(o);
        }
        fig["from_stopband_edges"] = edges;
    }
    if (!r.warnings.empty()) {
        ordered_json warnings = ordered_json::array();
        for (const CutoffWarning& w : r.warnings) warnings.push_back(warning_text(r, w));
        fig["warnings"] = warnings;
    }
    j["figures"] = fig;
    if (r.quantised) {
        // Built in one call and split here, so that the integers stand beside "quantization" and
        // not inside it.
        const ordered_json q = quantisation_json(*r.quantised, f);
        j["quantization"] = q["quantization"];
        j["integers"] = q["integers"];
    }
    // A member with nothing to say is absent, never null (one meaning for each member).
    drop_nulls(j);
    // A name that is not UTF-8 keeps its other bytes; each invalid one becomes U+FFFD.
    std::string text = j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    // without the braces and their line ends
    return text.substr(2, text.size() - 4);
}

// Tests the kinds of run in the same order as report_lines: analysis, tolerances, shape, then
// window design. Every title gives the figures' tap count, the length of the taps that were
// measured.
std::string report_title(const RunReport& r)
{
    if (!r.designed)
        return (r.input == "-" ? std::string("standard input") : r.input) + ", " + taps_text(r.figures.taps);
    if (r.tolerances)
        return std::string(filter_type_name(r.request.type)) + ", " + taps_text(r.figures.taps) + ", " +
               methods::method_name(r.tolerances->design.method) + (r.tolerances->design.check.meets ? ", meets" : ", misses");
    if (r.shape)
        return std::string(filter_type_name(r.request.type)) + ", " + taps_text(r.figures.taps) + ", " + r.shape->method;
    // the figures' length: a design made minimum phase is shorter than the one asked for
    return std::string(filter_type_name(r.request.type)) + ", " + taps_text(r.figures.taps) + ", " +
           window_name(r.request.window) + ", " + cutoffs_text(r);
}

// A shortened form of report_lines for the plot: a filter without linear phase gets no delay
// range, and passbands are told by their edges and ripple alone.
std::vector<std::string> report_corner(const RunReport& r)
{
    // six significant digits as everywhere, the unit once at the end of a line
    auto f4 = [&](double fraction) {
        // Returns the number without a unit, so that a pair of edges reads "4000 and 6000 Hz" with
        // the unit added once by the caller. 32 characters are ample for six significant digits
        // with sign and exponent.
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.6g", fraction * nyquist(r));
        return std::isnan(fraction) ? std::string("none") : std::string(buf);
    };
    const std::string unit = r.sample_rate > 0 ? " Hz" : "";
    auto edges = [&](const std::vector<Edge>& e) {
        std::string s;
        for (std::size_t i = 0; i < e.size(); i++) s += (i ? " and " : "") + f4(e[i].frequency);
        return s;
    };
    const Figures& f = r.figures;
    std::vector<std::string> lines;
    lines.push_back(f.linear_phase() ? "linear phase, delay " + short_number(f.delay_low) + " samples"
                                     : std::string("not linear phase"));
    lines.push_back("DC " + gain_text(f.dc_gain_db) + ", Nyquist " + gain_text(f.nyquist_gain_db));
    for (const PassbandFigures& p : f.passbands) {
        // A band with no -3 dB edges still gets its ripple; one with neither adds no line.
        if (!p.minus3.empty())
            lines.push_back("-3 dB at " + edges(p.minus3) + unit + ", -6 dB at " + edges(p.minus6) + unit +
                            (p.has_ripple ? ", ripple " + gain_text(p.ripple_db) : std::string()));
        else if (p.has_ripple)
            lines.push_back("ripple " + gain_text(p.ripple_db));
    }
    if (f.has_stopband_peak)
        lines.push_back("stopband peak " + gain_text(f.stopband_peak_db) + " at " + f4(f.stopband_peak_frequency) + unit);
    else
        lines.push_back("no stopband");
    // The unit follows each frequency here because the two stand apart in the line.
    for (const EdgeFigures& e : f.from_edges)
        lines.push_back("from " + f4(e.edge) + unit + ": peak " + gain_text(e.peak_db) + " at " + f4(e.peak_frequency) + unit);
    return lines;
}

}  // namespace app
