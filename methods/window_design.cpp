// window_design: the ideal response of each band, the window and the scaling, in the order of
// scipy.signal.firwin's own arithmetic so that the values round alike: h = sum over the bands
// [l, r] of r sinc(r m) - l sinc(l m), m = i - (n-1)/2, sinc(x) = sin(pi x) / (pi x).
#include "methods/window_design.h"

#include <cmath>

namespace methods {

namespace {

// Both parse_filter_type and filter_type_name scan this one table, so words and types cannot drift
// apart. A type added to FilterType needs a row here, or its name would come back as "lowpass".
const struct {
    const char* name;
    FilterType type;
} types[] = {{"lowpass", FilterType::lowpass},
             {"highpass", FilterType::highpass},
             {"bandpass", FilterType::bandpass},
             {"bandstop", FilterType::bandstop}};

// An argument of 0 is replaced by 1.0e-20, so the quotient comes out as 1, the limit of sinc, and
// not 0/0. This happens at the middle tap of an odd length and at each band edge that is 0.
double sinc(double x)
{
    const double y = M_PI * (x == 0 ? 1.0e-20 : x);
    return std::sin(y) / y;
}

// The passbands as [left, right] pairs of fractions of Nyquist.
std::vector<std::pair<double, double>> passbands(const DesignRequest& r)
{
    // The cutoffs are indexed unchecked, so the request must already have passed design_problem.
    switch (r.type) {
    case FilterType::lowpass: return {{0.0, r.cutoffs[0]}};
    case FilterType::highpass: return {{r.cutoffs[0], 1.0}};
    case FilterType::bandpass: return {{r.cutoffs[0], r.cutoffs[1]}};
    case FilterType::bandstop: break;
    }
    return {{0.0, r.cutoffs[0]}, {r.cutoffs[1], 1.0}};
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

bool is_band(FilterType type) { return type == FilterType::bandpass || type == FilterType::bandstop; }

bool passes_nyquist(FilterType type) { return type == FilterType::highpass || type == FilterType::bandstop; }

DesignProblem design_problem(const DesignRequest& r)
{
    if (r.taps < 1 || r.taps > max_taps)
        return {DesignFault::taps, "the number of taps must be from 1 to " + std::to_string(max_taps)};
    // With an even length the symmetric taps cancel in pairs at Nyquist. Since max_taps is odd,
    // the length suggested here is still in range: 20 gives 21, 65534 gives 65535.
    if (passes_nyquist(r.type) && r.taps % 2 == 0)
        return {DesignFault::taps, std::string("a ") + filter_type_name(r.type) +
                                       " design needs an odd number of taps (an even one has a zero at Nyquist): try " +
                                       std::to_string(r.taps + 1)};
    const std::size_t wanted = is_band(r.type) ? 2 : 1;
    // The count is settled before the checks below index the cutoffs.
    if (r.cutoffs.size() != wanted)
        return {DesignFault::cutoffs,
                std::string("a ") + filter_type_name(r.type) + " design takes " + (wanted == 2 ? "two cutoffs" : "one cutoff")};
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    for (double f : r.cutoffs)
        if (!(f > 0 && f < 1)) return {DesignFault::cutoffs, "a cutoff must lie above 0 and below Nyquist"};
    if (wanted == 2 && !(r.cutoffs[0] < r.cutoffs[1])) return {DesignFault::cutoffs, "the two cutoffs must rise"};
    // Both vanish at their end points, which is all that two taps have.
    if (r.taps == 2 && (r.window.kind == WindowKind::hann || r.window.kind == WindowKind::blackman))
        return {DesignFault::window, "a " + window_name(r.window) + " window of 2 taps is zero at both: use 3 taps or more"};
    return {};
}

// The exact comparisons work because only the literal edges 0.0 and 1.0 can equal them; valid
// cutoffs lie strictly between. A bandpass of 0.2 to 0.4 gives 0.3, while a bandstop gives 0 from
// its first band.
double scale_frequency(const DesignRequest& r)
{
    const auto first = passbands(r).front();
    if (first.first == 0) return 0.0;
    if (first.second == 1) return 1.0;
    return 0.5 * (first.first + first.second);
}

std::vector<double> design_taps(const DesignRequest& r)
{
    const int n = r.taps;
    // The centre of symmetry: 5 taps give 2, so m runs from -2 to 2; 4 taps give 1.5, and m is
    // never 0.
    const double alpha = 0.5 * (n - 1);
    std::vector<double> h(n, 0.0);
    for (const auto& band : passbands(r)) {
        const double left = band.first, right = band.second;
        for (int i = 0; i < n; i++) {
            const double m = i - alpha;
            // Two separate updates, since merging them into one expression could change the
            // rounding. For a lowpass at 0.5 the middle tap gets 0.5 * 1 and the left edge takes
            // off 0.
            h[i] += right * sinc(right * m);
            h[i] -= left * sinc(left * m);
        }
    }
    const std::vector<double> w = window_values(r.window, n);
    for (int i = 0; i < n; i++) h[i] *= w[i];
    if (r.scale) {
        const double f = scale_frequency(r);
        double s = 0;
        // The taps are symmetric about alpha, so this cosine sum is the signed gain at f. At f = 0
        // it is the plain sum of the taps.
        for (int i = 0; i < n; i++) s += h[i] * std::cos(M_PI * (i - alpha) * f);
        // Must come before the division, which would otherwise fill the taps with infinities or
        // NaN. As n is at least 1, an empty result can only mean this failure, and design relies
        // on that.
        if (s == 0 || !std::isfinite(s)) return {};
        for (double& v : h) v /= s;
    }
    return h;
}

// On success the problem is left empty. A refused request leaves the caller's taps as they were,
// but a failed scaling empties them.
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
    const std::vector<double>& c = r.cutoffs;
    switch (r.type) {
    case FilterType::lowpass: return {analysis::Band{0, c[0], 0, false, true}};
    case FilterType::highpass: return {analysis::Band{c[0], 1, 1, true, false}};
    case FilterType::bandpass: return {analysis::Band{c[0], c[1], 0.5 * (c[0] + c[1]), true, true}};
    case FilterType::bandstop: break;
    }
    // Scaling fixes the gain only at 0, the first band's reference; the gain at Nyquist, the
    // second's, is whatever the window leaves.
    return {analysis::Band{0, c[0], 0, false, true}, analysis::Band{c[1], 1, 1, true, false}};
}

}  // namespace methods
