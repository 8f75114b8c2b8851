// tolerances: a filter's requirements as a designer writes them down (band edges, the
// passband's peak-to-peak ripple AP in dB, the stopband's least attenuation AS in dB), the mask
// they make, the check that a design meets them on its true response, its margins, and the
// search for the shortest design that meets them by each method.
//   delta_p = (10^(AP/20) - 1) / (10^(AP/20) + 1): the passband gain stays within 1 +- delta_p
//   delta_s = 10^(-AS/20): the stopband gain stays at most delta_s
// A design meets them when every point of its response at no fewer than max(8193, 16 taps)
// frequencies from 0 to Nyquist, and at every band edge exactly, lies within; the largest
// errors between those points are found too (each peak near a limit refined on the exact sum),
// so what meets here meets on any finer grid.  Frequencies are fractions of Nyquist.
#pragma once

#include <string>
#include <vector>

namespace methods {

enum class Shape { lowpass, highpass, bandpass, bandstop };

struct Tolerances {
    Shape shape = Shape::lowpass;
    std::vector<double> passband;  // lowpass, highpass: one edge; bandpass, bandstop: two
    std::vector<double> stopband;  // as many
    double ripple_db = 0;          // AP, above 0
    double attenuation_db = 0;     // AS, above 0, at most max_attenuation_db
};

constexpr double max_attenuation_db = 300;  // delta_s = 1e-15: what doubles still resolve
constexpr int max_search_taps = 65535;

double passband_deviation(double ripple_db);
double stopband_deviation(double attenuation_db);

// Why the tolerances cannot be designed, with the option it concerns ("passband", "stopband",
// "ripple" or "attenuation"); empty message when they can.
struct TolerancesProblem {
    std::string option;
    std::string message;
};
TolerancesProblem tolerances_problem(const Tolerances& t);

// One band of the mask: where it lies and the gains it allows (what a plot draws).
struct MaskBand {
    double low = 0, high = 0;  // edges
    bool pass = false;
    double floor = 0;          // least gain allowed (0 in a stopband)
    double ceiling = 0;        // largest gain allowed
};
std::vector<MaskBand> mask(const Tolerances& t);

// The narrowest transition between a passband and a stopband.
double narrowest_transition(const Tolerances& t);

struct Check {
    bool meets = false;
    int points = 0;              // grid points, band edges not counted
    double passband_error = 0;   // largest | |H| - 1 | over the passbands
    double stopband_peak = 0;    // largest |H| over the stopbands
    double ripple_db = 0;        // the passband's peak-to-peak ripple that error makes
    double attenuation_db = 0;   // -20 log10 of the stopband's peak
    double ripple_margin_db = 0;       // AP - ripple: positive when it meets
    double attenuation_margin_db = 0;  // attenuation - AS: positive when it meets
};

// Checks any taps (linear-phase or not) against the tolerances.
Check check(const std::vector<double>& taps, const Tolerances& t);

enum class Method { kaiser, remez, firls };
const char* method_name(Method m);

// A design of the tolerances by one method at one length, or the shortest found.
struct Design {
    Method method = Method::kaiser;
    bool designed = false;       // there are taps
    bool meets = false;
    int taps = 0;
    std::vector<double> h;
    Check check;
    long long estimate = 0;      // the method's length estimate (kaiserord's; Herrmann's for remez and firls)
    double beta = 0;             // kaiser: the window's shape, kaiser_beta(A)
    int iterations = 0;          // remez
    double deviation = 0;        // remez: the weighted deviation reached
    double condition_number = 0; // firls
    std::string failure;         // why there are no taps (remez), or why the search found none
    int designs_tried = 0;       // lengths the search designed
    std::vector<double> extremal;  // remez: the final reference's frequencies (where the next may start)
};

// The design by `method` at `taps` (parity as the method allows: the caller checks with
// length_allowed), checked.
// `start`: remez's, the extremal frequencies of a nearby length (see RemezRequest::start).
Design design_at(Method method, const Tolerances& t, int taps, int grid_density = 16,
                 const std::vector<double>& start = {});
bool length_allowed(Method method, const Tolerances& t, int taps);

// The method's length estimate: kaiserord's for kaiser, Herrmann's for remez and firls.
long long estimate_of(Method method, const Tolerances& t);

// The shortest length that meets the tolerances by `method`, at most `cap` taps: from the
// method's estimate, up (doubling the step) to a length that meets, bisected down to one
// that fails, then down one allowed length at a time until two in a row fail (whether a length
// meets is not monotonic in the length).  Not found (meets false, failure set) when nothing up
// to the cap meets.
Design shortest(Method method, const Tolerances& t, int grid_density = 16, int cap = max_search_taps);

// auto: the shortest among kaiser and remez, and firls when it is shorter still; ties go to
// remez.  firls is searched only when it meets at the longest odd length below the better of
// the two (its least-squares error falls with the length; its peak error all but always too).  `tried` holds each method's result in the order kaiser, remez, firls.
struct AutoDesign {
    Design chosen;
    std::vector<Design> tried;
};
AutoDesign shortest_auto(const Tolerances& t, int grid_density = 16);

}  // namespace methods
