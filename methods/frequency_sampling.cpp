// frequency_sampling: a jump at f is the two points f - eps and f + eps (eps the double's epsilon
// times Nyquist); the interpolation is numpy.interp's (slope times the distance from the left
// point, plus its gain); the inverse real transform keeps only the real parts of the bins at 0
// and Nyquist, as a Hermitian inverse transform does.
#include "methods/frequency_sampling.h"

#include <cfloat>
#include <cmath>
#include <complex>

#include "analysis/transforms.h"

namespace methods {

namespace {

// One more than the smallest power of two not below taps: 100 and 128 both give 129, so the
// transform of 2 (points - 1) has 256 bins.
int default_points(int taps)
{
    int p = 1;
    while (p < taps) p *= 2;
    return p + 1;
}

}  // namespace

std::string frequency_sampling_problem(const FrequencySamplingRequest& r)
{
    if (r.taps < 1 || r.taps > 65535) return "the number of taps must be from 1 to 65535";
    const auto& f = r.frequencies;
    if (f.size() < 2) return "give at least two frequencies (0 and Nyquist)";
    if (r.gains.size() != f.size()) return "give one gain for each frequency";
    if (f.front() != 0 || f.back() != 1) return "the frequencies must start at 0 and end at Nyquist";
    for (std::size_t i = 1; i < f.size(); i++) {
        // Negated so that a NaN is refused as well. With the ends fixed at 0 and 1, this also
        // keeps every frequency inside that range.
        if (!(f[i] >= f[i - 1])) return "the frequencies must not fall";
        // As the list does not fall, equality with the entry two back means three equal
        // frequencies.
        if (i >= 2 && f[i] == f[i - 2]) return "a frequency may be given at most twice (one jump)";
    }
    // Splitting such a jump would push one of its two points outside 0 to 1.
    if (f[1] == 0 || f[f.size() - 2] == 1) return "a jump cannot be at 0 or at Nyquist";
    for (double g : r.gains)
        if (!std::isfinite(g)) return "a gain must be a finite number";
    const bool odd = r.taps % 2 == 1;
    // A given count above taps also makes the grid step finite and the transform longer than the
    // filter.
    if (r.points != 0 && r.points <= r.taps) return "the number of points must exceed the number of taps";
    if (!r.antisymmetric && !odd && r.gains.back() != 0)
        return "an even symmetric length has zero gain at Nyquist: give gain 0 there, or an odd length";
    if (r.antisymmetric && r.gains.front() != 0) return "an antisymmetric design has zero gain at 0: give gain 0 there";
    if (r.antisymmetric && odd && r.gains.back() != 0)
        return "an odd antisymmetric design has zero gain at Nyquist: give gain 0 there, or an even length";
    return "";
}

std::vector<double> frequency_sampling(const FrequencySamplingRequest& r)
{
    std::vector<double> f = r.frequencies;
    const double eps = DBL_EPSILON * 1.0;
    for (std::size_t k = 0; k + 1 < f.size(); k++)
        if (f[k] == f[k + 1]) {
            // Moving the pair apart keeps the slope's divisor from being zero. A grid point
            // exactly on the jump gets the mean: gains 1 and 0 at 0.5 give 0.5 there.
            f[k] -= eps;
            f[k + 1] += eps;
        }
    const int n = r.taps;
    const int points = r.points ? r.points : default_points(n);
    const bool odd = n % 2 == 1;
    const int type = r.antisymmetric ? (odd ? 3 : 4) : (odd ? 1 : 2);
    const double step = 1.0 / (points - 1);
    const std::size_t size = 2 * static_cast<std::size_t>(points - 1);
    std::vector<std::complex<double>> spectrum(size);
    // The segment index only moves forward, since x rises with k, and it stops at the last segment
    // so that j + 1 stays valid.
    std::size_t j = 0;
    for (int k = 0; k < points; k++) {
        // The last point is set to 1 exactly, because k * step may miss it by rounding.
        const double x = k == points - 1 ? 1.0 : k * step;
        while (j + 2 < f.size() && x >= f[j + 1]) j++;
        double g;
        if (x >= f.back()) g = r.gains.back();
        else {
            const double slope = (r.gains[j + 1] - r.gains[j]) / (f[j + 1] - f[j]);
            g = slope * (x - f[j]) + r.gains[j];
        }
        // This linear phase is a delay of (n - 1) / 2 samples, which centres the response on the n
        // taps kept below.
        std::complex<double> v = g * std::exp(std::complex<double>(0, -(n - 1) / 2. * M_PI * x));
        if (type > 2) v *= std::complex<double>(0, 1);
        if (k == 0 || k == points - 1) v = v.real();
        spectrum[k] = v;
        // The mirrored conjugate bins make the inverse transform real, so taking real parts below
        // drops only rounding.
        if (k > 0 && k < points - 1) spectrum[size - k] = std::conj(v);
    }
    const std::vector<std::complex<double>> full = analysis::backward_transform(spectrum);
    const std::vector<double> w = window_values(r.window, n);
    std::vector<double> h(n);
    // The division by size is the inverse transform's scaling. For a request that passes the
    // check, i stays below size and the modulo changes nothing.
    for (int i = 0; i < n; i++) h[i] = full[i % size].real() / static_cast<double>(size) * w[i];
    // Antisymmetry makes the middle tap its own negative, so it must be zero; this clears the
    // rounding left in it.
    if (type == 3) h[n / 2] = 0;
    return h;
}

}  // namespace methods
