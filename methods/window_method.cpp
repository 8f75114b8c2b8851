// window_method: each band [l, r] adds r sinc(r m) - l sinc(l m), m = i - (n-1)/2, in the
// order of firwin's own arithmetic so that the values round alike.
#include "methods/window_method.h"

#include <cmath>

namespace methods {

namespace {

double sinc(double x)
{
    const double y = M_PI * (x == 0 ? 1.0e-20 : x);
    return std::sin(y) / y;
}

}  // namespace

// Each cutoff switches between passing and stopping, starting from pass_zero. Two cutoffs with
// pass_zero set go pass, stop, pass, and so reach Nyquist passing.
bool window_method_passes_nyquist(const WindowMethodRequest& r) { return (r.cutoffs.size() % 2 == 1) != r.pass_zero; }

std::string window_method_problem(const WindowMethodRequest& r)
{
    if (r.taps < 1 || r.taps > 65535) return "the number of taps must be from 1 to 65535";
    if (r.cutoffs.empty()) return "the window method needs at least one cutoff";
    for (std::size_t i = 0; i < r.cutoffs.size(); i++) {
        // The negated test refuses NaN as well as values out of range.
        if (!(r.cutoffs[i] > 0 && r.cutoffs[i] < 1)) return "a cutoff must lie above 0 and below Nyquist";
        if (i > 0 && !(r.cutoffs[i] > r.cutoffs[i - 1])) return "the cutoffs must rise";
    }
    if (window_method_passes_nyquist(r) && r.taps % 2 == 0)
        return "a design that passes Nyquist needs an odd number of taps: try " + std::to_string(r.taps + 1);
    if (r.taps == 2 && (r.window.kind == WindowKind::hann || r.window.kind == WindowKind::blackman))
        return "a " + window_name(r.window) + " window of 2 taps is zero at both: use 3 taps or more";
    return "";
}

// Requires a request that window_method_problem accepts. Adding 0 and 1 where the design passes
// them makes the number of edges even, so they pair off into passbands: cutoffs 0.3 and 0.6 with
// pass_zero give 0, 0.3, 0.6, 1, hence [0, 0.3] and [0.6, 1].
std::vector<double> window_method(const WindowMethodRequest& r)
{
    std::vector<double> edges;
    if (r.pass_zero) edges.push_back(0.0);
    edges.insert(edges.end(), r.cutoffs.begin(), r.cutoffs.end());
    if (window_method_passes_nyquist(r)) edges.push_back(1.0);
    const int n = r.taps;
    const double alpha = 0.5 * (n - 1);
    std::vector<double> h(n, 0.0);
    // Steps by two because the gap between one pair and the next is a stopband.
    for (std::size_t b = 0; b + 1 < edges.size(); b += 2) {
        const double left = edges[b], right = edges[b + 1];
        for (int i = 0; i < n; i++) {
            const double m = i - alpha;
            h[i] += right * sinc(right * m);
            h[i] -= left * sinc(left * m);
        }
    }
    const std::vector<double> w = window_values(r.window, n);
    for (int i = 0; i < n; i++) h[i] *= w[i];
    if (r.scale) {
        // At least one cutoff guarantees this first pair. Only its gain is brought to 1; later
        // bands are multiplied by the same factor.
        const double left = edges[0], right = edges[1];
        const double f = left == 0 ? 0.0 : right == 1 ? 1.0 : 0.5 * (left + right);
        double s = 0;
        for (int i = 0; i < n; i++) s += h[i] * std::cos(M_PI * (i - alpha) * f);
        // An empty result is the only sign that no unity gain can be had, so callers must test for
        // it.
        if (s == 0 || !std::isfinite(s)) return {};
        for (double& v : h) v /= s;
    }
    return h;
}

}  // namespace methods
