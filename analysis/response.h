// response: the true frequency response of a set of taps, H(w) = sum h[i] e^(-j w i), at points
// evenly spaced from 0 to Nyquist inclusive, as scipy.signal.freqz(taps, worN=frequencies)
// gives it.  Computed by one real FFT (FFTW3) of size 2 (points - 1): the taps are folded
// modulo that size when they are longer, which leaves H at those points exactly as it was.
// Small designs (taps times points up to direct_sum_limit) are summed directly instead, with the
// same values within a few rounding units of the sum of |h|, and FFTW3 is not loaded.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace platform {
class AsideJob;
}

namespace analysis {

// Below this many taps times points the response is a direct sum: loading FFTW3 and planning its
// transform cost about 1.3 ms.  Measured on whole `fir design` runs at 4097 points (task clock,
// 20 runs each), the direct sum costs 1.4 ms at 21 taps, 2.1 ms at 127 and 2.7 ms at 191, against
// 2.6 ms for the transform: the limit is about 170 taps at 4097 points.
constexpr double direct_sum_limit = 0.7e6;

// Points the response may have.
constexpr int min_points = 2;
constexpr int max_points = 1048577;

struct Response {
    std::vector<double> frequency;  // fractions of Nyquist, 0 to 1: k / (points - 1)
    std::vector<double> re, im;     // H at each frequency
    std::vector<double> magnitude;  // |H|
    std::vector<double> gain_db;    // 20 log10 |H|: -inf where H is 0
    std::vector<double> phase;      // arg H in radians, unwrapped as numpy.unwrap does
};

// The response at `points` frequencies (min_points to max_points).  Empty taps give H = 0.
// Without `phase`, the phase is left empty (what the figures need costs a third less).
// Without `fourier`, re and im are left empty too (a large response's memory is its columns).
Response frequency_response(const std::vector<double>& taps, int points, bool phase = true, bool spectrum = true);

// The magnitude column alone (the same values as frequency_response's), for a second response
// beside a first.
std::vector<double> magnitudes(const std::vector<double>& taps, int points);

// The rows of a response file at `points` frequencies, made a block at a time from the spectra
// of the taps, of i h[i] (for the group delay) and of the quantised taps, so that a large
// response never holds its columns: the same values as frequency_response, group_delay and
// magnitudes give, the phase unwrapped over the whole response.  The two transforms run side by
// side, the quantised taps' after them, alone, kept as their magnitudes.
class ResponseRows {
public:
    ResponseRows(const std::vector<double>& taps, int points, const std::vector<double>* quantised = nullptr);
    // The same with the quantised taps' magnitudes already made (magnitudes(quantised, points)).
    ResponseRows(const std::vector<double>& taps, int points, std::vector<double> quantised_magnitudes);
    ~ResponseRows();
    ResponseRows(const ResponseRows&) = delete;
    ResponseRows& operator=(const ResponseRows&) = delete;

    std::size_t size() const;
    // Where rows() puts its values, each with room for a block's rows; quantised_magnitude may
    // be null (and must be without quantised taps).
    struct RowColumns {
        double *frequency, *magnitude, *gain_db, *phase, *group_delay, *quantised_magnitude;
    };
    // Rows first .. last - 1 (frequencies as fractions of Nyquist); safe on several threads at
    // once, each with its own columns.
    void rows(std::size_t first, std::size_t last, const RowColumns& out) const;

private:
    struct Spectra;
    std::unique_ptr<Spectra> s_;
};

// While one of these lives, the plan of each transform is kept for the next transform of the
// same size (a response and then its quantised response: the plan's making costs about as much
// as a transform); without one, each plan and its memory go as soon as it has run.
class KeepTransforms {
public:
    KeepTransforms();
    ~KeepTransforms();
    KeepTransforms(const KeepTransforms&) = delete;
    KeepTransforms& operator=(const KeepTransforms&) = delete;
};

// The transforms a run will want, planned beside it: the plan of a response of each of `points`
// points (in that order) for `taps` taps, made on a thread aside while the caller goes on (the
// figures are found while the response's plan is made), and kept until done() or until this goes.
// Sizes summed directly need none.  A transform that wants a plan being made waits for it; a plan
// that cannot be made is made again by the transform that wants it, which says why it fails.
class PlannedAhead {
public:
    PlannedAhead(std::size_t taps, const std::vector<int>& points);
    ~PlannedAhead();
    PlannedAhead(const PlannedAhead&) = delete;
    PlannedAhead& operator=(const PlannedAhead&) = delete;
    // The plan of `points` points no longer wanted by this (it goes when no transform runs on it).
    void done(int points);

private:
    void release(std::size_t size);
    std::vector<std::size_t> sizes_;  // still wanted
    std::unique_ptr<platform::AsideJob> job_;
};

// Phase unwrapping as numpy.unwrap(p) with its default discontinuity pi: every step between
// neighbours is brought into [-pi, pi) by whole turns, a step of exactly -pi that was positive
// becomes +pi, and steps already smaller than pi in size are left alone.
void unwrap_phase(std::vector<double>& phase);

// The group delay in samples, -d(arg H)/dw = Re(sum i h[i] e^(-jwi) / H), at the same points,
// computed by a second FFT; nan where H is 0.
std::vector<double> group_delay(const std::vector<double>& taps, int points);
// The same at the points of `response` (of the same taps), whose spectrum it reuses: one
// transform instead of two.
std::vector<double> group_delay(const std::vector<double>& taps, const Response& response);

// The gain in dB (10 log10 |H|^2, -inf where H is 0) and the sign of its slope along the
// frequency at the same points: Im(conj(H) R), R the spectrum of i h[i] (d|H|^2/dw = 2 Im(conj(H)
// R)), positive where the gain rises.  The two transforms run on two threads.
void gain_and_slope(const std::vector<double>& taps, int points, std::vector<double>& gain, std::vector<double>& slope);

}  // namespace analysis
