// firls: the linear-phase filter of odd length whose weighted squared error, integrated over the
// bands, is the least (scipy.signal.firls): type I, A(f) = sum a_k cos(k pi f), each band with a
// desired gain falling or rising linearly from its start to its end and a weight.  Frequencies
// are fractions of Nyquist.
#pragma once

#include <string>
#include <vector>

namespace methods {

// The longest least-squares design: its dense solve grows with the cube of the length (4095 taps
// take seconds and a hundred megabytes).
constexpr int max_least_squares_taps = 4095;

struct LeastSquaresRequest {
    int taps = 0;                  // odd, 1 to max_least_squares_taps
    std::vector<double> bands;     // edges in pairs, non-decreasing, 0 to 1
    std::vector<double> desired;   // two per band: the gain at its start and at its end
    std::vector<double> weight;    // one per band, each above 0; empty: all 1
};

struct LeastSquaresResult {
    std::vector<double> taps;
    // The 2-norm condition number of the normal equations (what solving them directly would
    // amplify rounding by); computed only when asked, else 0.
    double condition_number = 0;
};

std::string least_squares_problem(const LeastSquaresRequest& request);

// The design (the request must have no problem), by an orthogonal factorisation of the weighted problem
// sampled at Gauss-Legendre nodes numerous enough that the sums equal the integrals to rounding:
// the normal equations are never formed, so rounding grows with the square root of their
// condition number, not with it.
LeastSquaresResult least_squares(const LeastSquaresRequest& request, bool condition_number = true);

// sum over the bands of weight * integral (A(f) - D(f))^2 df for any odd-length symmetric taps:
// the quantity least_squares makes least.
double least_squares_error(const std::vector<double>& taps, const LeastSquaresRequest& request);

}  // namespace methods
