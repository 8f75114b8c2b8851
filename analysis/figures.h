// figures: what a set of taps does, in the numbers designers quote.
//
//   linear phase   the taps are symmetric (h[i] = h[n-1-i]) or antisymmetric (h[i] = -h[n-1-i]),
//                  each pair equal to within 1e-9 of the largest tap
//   group delay    (n-1)/2 samples when linear phase; otherwise the least and the greatest group
//                  delay over the passbands (where the gain is within 6 dB of the band's reference)
//   DC, Nyquist    the gain 20 log10 |H| at 0 and at Nyquist, in dB
//   passbands      a design's from its type and cutoffs; for taps of unknown origin, every run of
//                  frequencies whose gain is within 6.02 dB (half the amplitude) of the peak gain
//   -3 dB, -6 dB   from each passband's reference frequency (0, Nyquist, or the band's centre; for
//                  taps of unknown origin the run's own peak) outward on each side that meets a
//                  stopband: the first frequency where the gain has fallen 3 dB (6 dB) below the
//                  gain at the reference, interpolated linearly in dB between two grid points
//   stopbands      what lies between the passbands: a design's between (and beyond) its cutoffs;
//                  for other taps the runs between the passbands found above
//   peak stopband  each stopband begins, on every side that meets a passband, at the first null
//                  beyond the transition: walking from the cutoff into the stopband, the first
//                  grid point whose magnitude is no greater than both of its neighbours.  The peak
//                  stopband gain is the largest gain from there on, over every stopband, with the
//                  frequency where it is; none when no stopband has a point after its null.
// All of it on a grid of analysis_points(n) frequencies from 0 to Nyquist: 4096 steps, or the
// power of two at or above 2n, so that at least four points lie between two nulls (which n taps
// place about 2/n of Nyquist apart); the figures do not depend on the response file's points.
#pragma once

#include <vector>


namespace analysis {

struct Band {
    double low, high;        // fractions of Nyquist
    double reference;        // where its gain is measured from
    bool from_low_side;      // a stopband lies below it (search downward from the reference)
    bool from_high_side;     // a stopband lies above it (search upward)
};

struct Edge {
    double frequency;        // fraction of Nyquist; nan when the gain never falls that far
    bool upward;             // found searching upward from the reference
};

struct PassbandFigures {
    Band band;
    double reference_gain_db;
    std::vector<Edge> minus3, minus6;  // one per searched side: the lower side first
};

struct Figures {
    int taps = 0;
    bool symmetric = false, antisymmetric = false;
    bool linear_phase() const { return symmetric || antisymmetric; }
    double delay_low = 0, delay_high = 0;  // samples; equal when linear phase
    double dc_gain_db = 0, nyquist_gain_db = 0;
    std::vector<PassbandFigures> passbands;
    bool has_stopband_peak = false;
    double stopband_peak_db = 0;
    double stopband_peak_frequency = 0;    // fraction of Nyquist
};

int analysis_points(int taps);

// The figures of the taps with the given passbands; `passbands` empty: found from the response.
Figures figures_of(const std::vector<double>& taps, const std::vector<Band>& passbands);

}  // namespace analysis
