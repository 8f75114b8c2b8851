// minimum_phase: a linear-phase filter of N taps turned into a minimum-phase one of
// ceil(N/2) taps, as scipy.signal.minimum_phase (1.10) does it:
//   homomorphic  through the real cepstrum of |H| (|H_min| approximates sqrt|H|); best on odd
//                lengths and on responses without zeros on the unit circle
//   hilbert      for equiripple filters with unity and zero bands: the amplitude lifted to be
//                non-negative, its square root, the phase by the discrete Hilbert transform
// both on a transform of n_fft = 2^ceil(log2(2 (N-1) / 0.01)) points unless given.
#pragma once

#include <string>
#include <vector>

namespace methods {

enum class MinimumPhaseMethod { homomorphic, hilbert };

bool parse_minimum_phase_method(const std::string& word, MinimumPhaseMethod& method);
const char* minimum_phase_method_name(MinimumPhaseMethod method);

// Why it cannot be done (fewer than 3 taps, an n_fft below N); empty when it can.
std::string minimum_phase_problem(const std::vector<double>& taps, int n_fft = 0);

// The taps; empty when the result is not finite (hilbert's amplitude cannot be lifted when the
// passband's gain exceeds 2 by more than the stopband's ripple).
std::vector<double> minimum_phase(const std::vector<double>& taps, MinimumPhaseMethod method, int n_fft = 0);

// max over `points` frequencies from 0 to Nyquist of | |H_min| - sqrt|H| |: how well the
// result keeps the original's magnitude (the figure the report gives).
double minimum_phase_magnitude_error(const std::vector<double>& taps, const std::vector<double>& result,
                                     int points = 8193);

}  // namespace methods
