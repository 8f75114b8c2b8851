// windows: the symmetric windows of the window-method design, defined as scipy.signal.get_window
// defines them with fftbins=False (every window here is symmetric, w[i] = w[n-1-i] up to rounding):
//   rectangular  1
//   hamming      0.54 + 0.46 cos(x)                      x from -pi to pi in n even steps
//   hann         0.5 + 0.5 cos(x)
//   blackman     0.42 + 0.5 cos(x) + 0.08 cos(2x)
//   kaiser:BETA  I0(BETA sqrt(1 - (2i/(n-1) - 1)^2)) / I0(BETA)
// A window of one point is 1.
#pragma once

#include <string>
#include <vector>

namespace methods {

enum class WindowKind { rectangular, hamming, hann, blackman, kaiser };

struct Window {
    WindowKind kind = WindowKind::rectangular;
    double beta = 0;  // kaiser only: the shape, 0 (rectangular) to kaiser_beta_limit
};

// Above this, I0(beta) no longer fits a double.
constexpr double kaiser_beta_limit = 700;

// Reads "rectangular", "hamming", "hann", "blackman" or "kaiser:BETA"; false for anything else
// (a beta that is not a number, negative or above the limit included).
bool parse_window(const std::string& text, Window& window);
// The window's name as parse_window reads it: "kaiser:8" (the beta in its shortest form).
std::string window_name(const Window& window);

// The n values of the window (n >= 0).
std::vector<double> window_values(const Window& window, int n);

// The modified Bessel function of the first kind and order 0, by its power series
// sum ((x/2)^k / k!)^2: every term positive, so the sum is accurate to a few units in the last
// place for every x up to the limit.
double bessel_i0(double x);

}  // namespace methods
