// window_design: FIR filters by the window method in double precision, as scipy.signal.firwin
// designs them.  The ideal response (a sum of sincs, one pair for each passband) is centred on
// (n-1)/2, multiplied by the window and, unless asked not to, scaled to unity gain at the centre
// of the first passband: 0 for low-pass and band-stop, Nyquist for high-pass, the middle of the
// band for band-pass.
#pragma once

#include <string>
#include <vector>

#include "analysis/figures.h"
#include "methods/windows.h"

namespace methods {

enum class FilterType { lowpass, highpass, bandpass, bandstop };

constexpr int max_taps = 65535;

// Reads "lowpass", "highpass", "bandpass" or "bandstop".
bool parse_filter_type(const std::string& word, FilterType& type);
const char* filter_type_name(FilterType type);
// Whether the type takes two cutoffs.
bool is_band(FilterType type);
// Whether the type passes Nyquist (and so needs an odd number of taps).
bool passes_nyquist(FilterType type);

struct DesignRequest {
    FilterType type = FilterType::lowpass;
    int taps = 0;                  // 1 to max_taps
    std::vector<double> cutoffs;   // as fractions of Nyquist, 0 < f < 1, rising; two for a band
    Window window;
    bool scale = true;             // unity gain at the centre of the first passband
};

// Why a request cannot be designed: which of its parameters is at fault, and the reason in words.
enum class DesignFault {
    none,
    taps,     // out of range, or an even length for a type that must pass Nyquist
    cutoffs,  // out of range, not rising, or of the wrong number for the type
    window,   // zero at every tap
};
struct DesignProblem {
    DesignFault fault = DesignFault::none;
    std::string reason;  // "a highpass design needs an odd number of taps ...: try 21"
};

// The request's problem; fault none when it can be designed.
DesignProblem design_problem(const DesignRequest& request);

// The taps h[0] .. h[taps-1]; the request must have no problem.  A scaled design whose gain at
// the scaling frequency is 0 or not finite (no unity gain can be had) comes back empty.
std::vector<double> design_taps(const DesignRequest& request);

// design_problem, then design_taps; false with the reason when there is no filter.
bool design(const DesignRequest& request, std::vector<double>& taps, std::string& problem);

// The frequency (fraction of Nyquist) where the design has unity gain when scaled.
double scale_frequency(const DesignRequest& request);

// The passbands of a design, for its figures: each band with its reference frequency (0,
// Nyquist, or the band's centre) and the sides on which a stopband lies.
std::vector<analysis::Band> design_passbands(const DesignRequest& request);

}  // namespace methods
