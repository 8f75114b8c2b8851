// window_design: the filter types' bands, their checks and their passbands for the figures; the
// taps themselves are window_method's (firwin's arithmetic, in one place).
#include "methods/window_design.h"

#include <cmath>

#include "methods/window_method.h"

namespace methods {

namespace {

const struct {
    const char* name;
    FilterType type;
} types[] = {{"lowpass", FilterType::lowpass},
             {"highpass", FilterType::highpass},
             {"bandpass", FilterType::bandpass},
             {"bandstop", FilterType::bandstop},
             {"multiband", FilterType::multiband},
             {"differentiator", FilterType::differentiator},
             {"hilbert", FilterType::hilbert},
             {"arbitrary", FilterType::arbitrary}};

bool passes_zero(FilterType type) { return type == FilterType::lowpass || type == FilterType::bandstop; }

// Whether the last band, up to Nyquist, passes: the bands between the cutoffs pass and stop in
// turn from the first (which passes for lowpass and bandstop), as firwin's pass_zero has them.
bool request_passes_nyquist(const DesignRequest& r) { return (r.cutoffs.size() % 2 == 1) != passes_zero(r.type); }

// The passbands as [left, right] pairs of fractions of Nyquist.
std::vector<std::pair<double, double>> passbands(const DesignRequest& r)
{
    std::vector<double> edges;
    if (passes_zero(r.type)) edges.push_back(0.0);
    edges.insert(edges.end(), r.cutoffs.begin(), r.cutoffs.end());
    if (request_passes_nyquist(r)) edges.push_back(1.0);
    std::vector<std::pair<double, double>> bands;
    for (std::size_t i = 0; i + 1 < edges.size(); i += 2) bands.push_back({edges[i], edges[i + 1]});
    return bands;
}

}  // namespace

bool parse_filter_type(const std::string& word, FilterType& type)
{
    for (const auto& t : types)
        if (word == t.name) {
            type = t.type;
            return true;
        }
    return false;
}

const char* filter_type_name(FilterType type)
{
    for (const auto& t : types)
        if (t.type == type) return t.name;
    return "lowpass";
}

bool is_window_type(FilterType type)
{
    return type == FilterType::lowpass || type == FilterType::highpass || type == FilterType::bandpass ||
           type == FilterType::bandstop;
}

bool is_band(FilterType type) { return type == FilterType::bandpass || type == FilterType::bandstop; }

bool passes_nyquist(FilterType type) { return type == FilterType::highpass || type == FilterType::bandstop; }

DesignProblem design_problem(const DesignRequest& r)
{
    if (r.taps < 1 || r.taps > max_taps)
        return {DesignFault::taps, "the number of taps must be from 1 to " + std::to_string(max_taps)};
    // The type's own number of cutoffs, or more: any rising list, the bands passing and stopping
    // in turn (as firwin takes them).
    const std::size_t wanted = is_band(r.type) ? 2 : 1;
    if (r.cutoffs.size() < wanted)
        return {DesignFault::cutoffs,
                std::string("a ") + filter_type_name(r.type) + " design takes " + (wanted == 2 ? "two cutoffs" : "one cutoff")};
    for (double f : r.cutoffs)
        if (!(f > 0 && f < 1)) return {DesignFault::cutoffs, "a cutoff must lie above 0 and below Nyquist"};
    for (std::size_t i = 1; i < r.cutoffs.size(); i++)
        if (!(r.cutoffs[i - 1] < r.cutoffs[i]))
            return {DesignFault::cutoffs, r.cutoffs.size() == 2 ? "the two cutoffs must rise" : "the cutoffs must rise"};
    if (request_passes_nyquist(r) && r.taps % 2 == 0)
        return {DesignFault::taps, std::string("a ") +
                                       (r.cutoffs.size() == wanted ? std::string(filter_type_name(r.type)) + " design"
                                                                   : std::string("design that passes Nyquist")) +
                                       " needs an odd number of taps (an even one has a zero at Nyquist): try " +
                                       std::to_string(r.taps + 1)};
    // Both vanish at their end points, which is all that two taps have.
    if (r.taps == 2 && (r.window.kind == WindowKind::hann || r.window.kind == WindowKind::blackman))
        return {DesignFault::window, "a " + window_name(r.window) + " window of 2 taps is zero at both: use 3 taps or more"};
    return {};
}

double scale_frequency(const DesignRequest& r)
{
    const auto first = passbands(r).front();
    if (first.first == 0) return 0.0;
    if (first.second == 1) return 1.0;
    return 0.5 * (first.first + first.second);
}

std::vector<double> design_taps(const DesignRequest& r)
{
    WindowMethodRequest w;
    w.taps = r.taps;
    w.cutoffs = r.cutoffs;
    w.pass_zero = passes_zero(r.type);
    w.window = r.window;
    w.scale = r.scale;
    return window_method(w);
}

bool design(const DesignRequest& request, std::vector<double>& taps, std::string& problem)
{
    problem = design_problem(request).reason;
    if (!problem.empty()) return false;
    taps = design_taps(request);
    if (taps.empty()) problem = "the design has no gain at the frequency it would be scaled to; try --no-scale";
    return problem.empty();
}

std::vector<analysis::Band> design_passbands(const DesignRequest& r)
{
    std::vector<analysis::Band> out;
    for (const auto& b : passbands(r)) {
        const double reference = b.first == 0 ? 0.0 : b.second == 1 ? 1.0 : 0.5 * (b.first + b.second);
        out.push_back(analysis::Band{b.first, b.second, reference, b.first > 0, b.second < 1});
    }
    return out;
}

}  // namespace methods
