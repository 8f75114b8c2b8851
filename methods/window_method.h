// window_method: FIR filters by the window method over any rising list of cutoffs, as
// scipy.signal.firwin(taps, cutoffs, window, pass_zero, scale) designs them: the bands between
// the cutoffs pass and stop in turn, the first passing when pass_zero is set; the ideal response
// (a pair of sincs for each passband) is centred on (taps-1)/2, multiplied by the window and,
// when scaled, given unity gain at the centre of the first passband (0 if it starts at 0,
// Nyquist if it ends there).
#pragma once

#include <string>
#include <vector>

#include "methods/windows.h"

namespace methods {

struct WindowMethodRequest {
    int taps = 0;                  // 1 to 65535
    std::vector<double> cutoffs;   // fractions of Nyquist, rising, each above 0 and below 1
    bool pass_zero = true;         // the band below the first cutoff passes
    Window window;       // rectangular by default here; the command's default is hamming
    bool scale = true;
};

// Whether the last band (up to Nyquist) passes: then an even length is impossible (its
// response is zero at Nyquist).
bool window_method_passes_nyquist(const WindowMethodRequest& request);

// Why the request cannot be designed (empty when it can).
std::string window_method_problem(const WindowMethodRequest& request);

// The taps; the request must have no problem.  A scaled design with no gain (or no finite gain)
// at its scaling frequency comes back empty.
std::vector<double> window_method(const WindowMethodRequest& request);

}  // namespace methods
