// frequency_sampling: FIR filters from a gain given at a list of frequencies, as
// scipy.signal.firwin2 designs them: the gain interpolated linearly onto nfreqs points from 0 to
// Nyquist (a frequency given twice is a jump), given the delay (taps-1)/2 (and, antisymmetric,
// a factor j), transformed back, cut to `taps` and multiplied by the window.  Frequencies are
// fractions of Nyquist.
#pragma once

#include <string>
#include <vector>

#include "methods/windows.h"

namespace methods {

struct FrequencySamplingRequest {
    int taps = 0;                    // 1 to 65535
    std::vector<double> frequencies; // from 0 to 1, non-decreasing, none more than twice
    std::vector<double> gains;       // one per frequency
    bool antisymmetric = false;      // types III (odd) and IV (even)
    Window window;         // scipy's default is hamming
    int points = 0;                  // nfreqs; 0: 1 + 2^ceil(log2(taps)), as scipy
};

// Why it cannot be designed: frequencies not from 0 to 1 or falling, a frequency thrice or a
// jump at 0 or at Nyquist, the gain the type forces to zero not zero there (at Nyquist for
// an even symmetric length, at 0 for an antisymmetric one and at Nyquist too for an odd one).
std::string frequency_sampling_problem(const FrequencySamplingRequest& request);

std::vector<double> frequency_sampling(const FrequencySamplingRequest& request);

}  // namespace methods
