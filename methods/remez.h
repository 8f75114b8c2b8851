// remez: Parks-McClellan's equiripple design (the Remez exchange on a dense grid, as McClellan,
// Parks and Rabiner describe it in 1973): the linear-phase filter of a given length whose largest
// weighted error over the bands is the least.  Its types are scipy.signal.remez's:
//   bandpass        symmetric taps (types I and II), desired gain per band
//   differentiator  antisymmetric (III and IV), gain rising with frequency: the desired slope per
//                   band as scipy takes it (gain = desired * f, f in cycles per sample, that is
//                   half the fraction of Nyquist), the weight divided by f where the slope is not 0
//   hilbert         antisymmetric, desired gain per band
// with scipy's sign: an antisymmetric design's response is +j e^(-jw(N-1)/2) A(w).  Frequencies
// are fractions of Nyquist.
#pragma once

#include <string>
#include <vector>

namespace methods {

enum class RemezType { bandpass, differentiator, hilbert };

struct RemezRequest {
    int taps = 0;                 // 3 to 65535
    std::vector<double> bands;    // edges in pairs, rising, 0 to 1 (Nyquist); bands do not touch
    std::vector<double> desired;  // one per band
    std::vector<double> weight;   // one per band, each above 0; empty: all 1
    RemezType type = RemezType::bandpass;
    int grid_density = 16;        // grid points per extremal frequency, 1 to 1024
    int max_iterations = 250;     // the exchange's bound
    // Where to start the exchange: the extremal frequencies of a design of a nearby length
    // (fractions of Nyquist, rising), resampled to this one's count; empty: evenly over the grid.
    // The answer is the same, reached in fewer iterations.
    std::vector<double> start;
};

struct RemezResult {
    bool converged = false;
    std::vector<double> taps;     // empty unless converged
    int iterations = 0;
    double deviation = 0;         // the largest weighted error the exchange reached
    std::vector<double> extremal; // the final reference's frequencies (fractions of Nyquist)
    std::string failure;          // why there are no taps, with the iterations and deviation
};

// Why the request is refused before any iteration (bands out of order or touching, a band
// narrower than the grid, too few grid points for the length, ...); empty when it can be tried.
std::string remez_problem(const RemezRequest& request);

// The design; the request must have no problem.  Never taps that are not finite or that miss the
// deviation the exchange reports: such a run is a failure with its reason.
RemezResult remez(const RemezRequest& request);

// Herrmann, Rabiner and Chan's length estimate for an equiripple low-pass with ripples dp and ds
// over a transition of `width` (fraction of Nyquist), rounded up.
long long herrmann_estimate(double dp, double ds, double width);

}  // namespace methods
