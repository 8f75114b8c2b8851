// windows: the window values.  The cosine windows step x as numpy.linspace(-pi, pi, n) does
// (i * step - pi, the last point pi itself), so that they round as scipy's do.
#include "methods/windows.h"

#include <charconv>
#include <cmath>

namespace methods {

namespace {

// Converts a window between its text form and its kind and shape, and computes its samples. The
// table below serves both parse_window and window_name, so a window without a parameter needs one
// row for both directions; Kaiser is handled apart because its text carries a number.
// window_values passes the cosine windows to cosine_sum and builds the Kaiser window from
// bessel_i0.
const struct {
    const char* name;
    WindowKind kind;
} names[] = {{"rectangular", WindowKind::rectangular},
             {"hamming", WindowKind::hamming},
             {"hann", WindowKind::hann},
             {"blackman", WindowKind::blackman}};

// A sum of cosines a[0] + a[1] cos(x) + a[2] cos(2x) + ..., x over n points from -pi to pi.
std::vector<double> cosine_sum(const double* a, int terms, int n)
{
    std::vector<double> w(n, 0.0);
    const double pi = M_PI;
    // n must be at least 2 here, or the step divides by zero; window_values answers n = 1 before
    // calling.
    const double step = (pi - -pi) / (n - 1);
    for (int i = 0; i < n; i++) {
        const double x = i == n - 1 ? pi : i * step + -pi;
        double sum = 0;
        for (int k = 0; k < terms; k++) sum += a[k] * std::cos(k * x);
        w[i] = sum;
    }
    return w;
}

}  // namespace

bool parse_window(const std::string& text, Window& window)
{
    for (const auto& n : names)
        if (text == n.name) {
            window = Window{n.kind, 0};
            return true;
        }
    const std::string prefix = "kaiser:";
    if (text.compare(0, prefix.size(), prefix) != 0) return false;
    const char* first = text.c_str() + prefix.size();
    const char* last = text.c_str() + text.size();
    double beta = 0;
    const auto r = std::from_chars(first, last, beta);
    // The number must use up the whole text, so "kaiser:8x" is refused; the negated range test
    // also refuses a NaN. The output is untouched on failure.
    if (first == last || r.ec != std::errc() || r.ptr != last || !(beta >= 0 && beta <= kaiser_beta_limit))
        return false;
    window = Window{WindowKind::kaiser, beta};
    return true;
}

std::string window_name(const Window& window)
{
    if (window.kind == WindowKind::kaiser) {
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, window.beta);
        return "kaiser:" + std::string(buf, r.ptr);
    }
    for (const auto& n : names)
        if (n.kind == window.kind) return n.name;
    return "rectangular";
}

double bessel_i0(double x)
{
    const double q = 0.25 * x * x;
    double sum = 1, term = 1;
    for (int k = 1; k < 2000; k++) {
        term *= q / (static_cast<double>(k) * k);
        sum += term;
        // For x = 700, q is 122500, so the terms grow until k reaches 350 and shrink afterwards;
        // the loop ends once a term no longer changes the sum.
        if (term < sum * 1e-17) break;
    }
    return sum;
}

std::vector<double> window_values(const Window& window, int n)
{
    if (n <= 0) return {};
    if (n == 1 || window.kind == WindowKind::rectangular) return std::vector<double>(n, 1.0);
    static const double hamming[] = {0.54, 1. - 0.54};
    static const double hann[] = {0.5, 1. - 0.5};
    static const double blackman[] = {0.42, 0.50, 0.08};
    switch (window.kind) {
    case WindowKind::hamming: return cosine_sum(hamming, 2, n);
    case WindowKind::hann: return cosine_sum(hann, 2, n);
    case WindowKind::blackman: return cosine_sum(blackman, 3, n);
    default: break;
    }
    std::vector<double> w(n);
    const double alpha = (n - 1) / 2.0;
    const double peak = bessel_i0(window.beta);
    for (int i = 0; i < n; i++) {
        // r runs from -1 to 1, which keeps the square root real: n = 5 gives alpha 2 and r = -1,
        // -0.5, 0, 0.5, 1.
        const double r = (i - alpha) / alpha;
        w[i] = bessel_i0(window.beta * std::sqrt(1 - r * r)) / peak;
    }
    return w;
}

}  // namespace methods
