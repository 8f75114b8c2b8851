// minimum_phase: the cepstral steps in scipy 1.10's order, with its guards against log(0):
// homomorphic adds 1e-7 of the least non-zero |H| before the log, hilbert 1e-10 to the lifted
// square root.
#include "methods/minimum_phase.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "analysis/transforms.h"

namespace methods {

namespace {

using Complex = std::complex<double>;

int default_size(int n)
{
    const double want = 2.0 * (n - 1) / 0.01;
    int p = 1;
    while (p < want) p *= 2;
    return p;
}

std::vector<Complex> spectrum(const std::vector<double>& h, int n_fft)
{
    std::vector<Complex> x(n_fft, 0.0);
    for (std::size_t i = 0; i < h.size(); i++) x[i] = h[i];
    return analysis::forward_transform(x);
}

std::vector<Complex> inverse(const std::vector<Complex>& x)
{
    std::vector<Complex> y = analysis::backward_transform(x);
    const double n = static_cast<double>(x.size());
    for (Complex& v : y) v /= n;
    return y;
}

// scipy's modified discrete Hilbert transform: the minimum-phase sequence of magnitude `mag`.
std::vector<double> hilbert_minimum(const std::vector<double>& mag)
{
    const std::size_t n = mag.size();
    std::vector<Complex> logs(n);
    for (std::size_t i = 0; i < n; i++) logs[i] = std::log(mag[i]);
    std::vector<Complex> cep = inverse(logs);
    const std::size_t mid = n / 2;
    for (std::size_t i = 0; i < n; i++) {
        const double sig = (i >= 1 && i < mid) ? 1.0 : (i > mid ? -1.0 : 0.0);
        cep[i] *= sig;
    }
    std::vector<Complex> phase = analysis::forward_transform(cep);
    for (std::size_t i = 0; i < n; i++) phase[i] = mag[i] * std::exp(phase[i]);
    const std::vector<Complex> out = inverse(phase);
    std::vector<double> r(n);
    for (std::size_t i = 0; i < n; i++) r[i] = out[i].real();
    return r;
}

}  // namespace

bool parse_minimum_phase_method(const std::string& word, MinimumPhaseMethod& method)
{
    if (word == "homomorphic") method = MinimumPhaseMethod::homomorphic;
    else if (word == "hilbert") method = MinimumPhaseMethod::hilbert;
    else return false;
    return true;
}

const char* minimum_phase_method_name(MinimumPhaseMethod method)
{
    return method == MinimumPhaseMethod::hilbert ? "hilbert" : "homomorphic";
}

std::string minimum_phase_problem(const std::vector<double>& taps, int n_fft)
{
    if (taps.size() < 3) return "a minimum-phase conversion needs at least 3 taps";
    if (n_fft != 0 && n_fft < static_cast<int>(taps.size())) return "the transform must be at least as long as the filter";
    return "";
}

namespace {

std::vector<double> convert(const std::vector<double>& h, MinimumPhaseMethod method, int size);

}  // namespace

std::vector<double> minimum_phase(const std::vector<double>& h, MinimumPhaseMethod method, int n_fft)
{
    if (n_fft) return convert(h, method, n_fft);
    // scipy's size, and twice and four times it: where the result hangs on the transform's size
    // (zeros on the unit circle), the one whose magnitude keeps sqrt|H| best; where it does not,
    // they agree to rounding and scipy's own comes first.
    const int size = default_size(static_cast<int>(h.size()));
    std::vector<double> best;
    double best_error = INFINITY;
    for (int scale : {1, 2, 4}) {
        std::vector<double> r = convert(h, method, size * scale);
        if (r.empty()) continue;
        const double e = minimum_phase_magnitude_error(h, r, 2049);
        if (e < best_error * (1 - 1e-9)) {
            best = r;
            best_error = e;
        }
    }
    return best;
}

namespace {

std::vector<double> convert(const std::vector<double>& h, MinimumPhaseMethod method, int size)
{
    const int n = static_cast<int>(h.size());
    const int n_half = n / 2;
    std::vector<double> full;
    if (method == MinimumPhaseMethod::hilbert) {
        const std::vector<Complex> x = spectrum(h, size);
        std::vector<double> a(size);
        for (int k = 0; k < size; k++) {
            const double w = k * (2 * M_PI / size * n_half);
            a[k] = (x[k] * std::exp(Complex(0, w))).real();
        }
        const double dp = *std::max_element(a.begin(), a.end()) - 1;
        const double ds = 0 - *std::min_element(a.begin(), a.end());
        const double root = std::sqrt(1 + dp + ds) + std::sqrt(1 - dp + ds);
        const double s = 4. / (root * root);
        for (double& v : a) v = std::sqrt((v + ds) * s) + 1e-10;
        full = hilbert_minimum(a);
    } else {
        const std::vector<Complex> x = spectrum(h, size);
        std::vector<double> mag(size);
        double least = INFINITY;
        for (int k = 0; k < size; k++) {
            mag[k] = std::abs(x[k]);
            if (mag[k] > 0) least = std::min(least, mag[k]);
        }
        std::vector<Complex> logs(size);
        for (int k = 0; k < size; k++) logs[k] = 0.5 * std::log(mag[k] + 1e-7 * least);
        std::vector<Complex> cep = inverse(logs);
        const int stop = (n + 1) / 2;
        for (int i = 0; i < size; i++) {
            double win = 0;
            if (i == 0) win = 1;
            else if (i < stop) win = 2;
            else if (i == stop && n % 2 == 1) win = 1;
            cep[i] = cep[i].real() * win;
        }
        std::vector<Complex> e = analysis::forward_transform(cep);
        for (Complex& v : e) v = std::exp(v);
        const std::vector<Complex> out = inverse(e);
        full.resize(size);
        for (int i = 0; i < size; i++) full[i] = out[i].real();
    }
    const int n_out = n_half + n % 2;
    std::vector<double> r(full.begin(), full.begin() + n_out);
    for (double v : r)
        if (!std::isfinite(v)) return {};
    return r;
}

}  // namespace

double minimum_phase_magnitude_error(const std::vector<double>& h, const std::vector<double>& m, int points)
{
    // both responses at the same points from 0 to Nyquist, each by one transform of
    // 2 (points - 1) (the taps folded when longer, which leaves those points as they are)
    const int size = 2 * (points - 1);
    auto response = [&](const std::vector<double>& x) {
        std::vector<Complex> in(size, 0.0);
        for (std::size_t i = 0; i < x.size(); i++) in[i % size] += x[i];
        return analysis::forward_transform(in);
    };
    const std::vector<Complex> a = response(h), b = response(m);
    double worst = 0;
    for (int k = 0; k < points; k++) worst = std::max(worst, std::fabs(std::abs(b[k]) - std::sqrt(std::abs(a[k]))));
    return worst;
}

}  // namespace methods
