// figures: what a set of taps does, in the numbers designers quote.  Every extremum and every
// edge is first located on a dense response (analysis_points(n) frequencies from 0 to Nyquist:
// 16384 steps, or the power of two at or above 16n (8n above 8192 taps, where the transform's
// cost matters most): some thirty (fifteen) points between two nulls, enough for the narrower
// lobes where two transitions' tails meet, as the reference on 2^22 points confirms) and then
// refined on the true response H(f) = sum h[i] e^(-j pi f i), evaluated directly at each
// frequency: extrema by golden-section search over the two grid steps around the grid's
// extremum, edges as roots by false position to 1e-9 relative.  Where the response turns is read
// from the sign of its slope at the grid's points (a second transform), so that a turn between
// two points is not lost.
//
//   linear phase   the taps are symmetric (h[i] = h[n-1-i]) or antisymmetric (h[i] = -h[n-1-i]),
//                  each pair equal to within 1e-9 of the largest tap
//   DC, Nyquist    the gain 20 log10 |H| at 0 and at Nyquist, summed pairwise from the ends, so
//                  that the zero linear phase puts there is exactly zero (-inf dB)
//   passbands      given (a quantised design takes its float design's), else every run of the
//                  grid whose gain is within 6.02 dB (half the amplitude) of the peak gain; its
//                  reference is 0 or Nyquist for a run that reaches them, else the run's refined
//                  peak
//   -3 dB, -6 dB   from the reference outward on each side that meets a stopband, the first
//                  frequency where the gain has fallen 3 dB (6 dB) below the reference's gain
//   ripple         the peak-to-peak gain over the passband's ripple: the reference and every
//                  local extremum of the gain met walking outward from it before the -3 dB
//                  point; the passband's edge is where the gain then first falls below the
//                  ripple's least gain (the -3 dB point when the gain has no extremum there)
//   stopbands      what lies between the passbands (and beyond the outer ones).  Each begins, on
//                  a side that meets a passband, at the first null: walking from the passband
//                  into it, the first local minimum of the gain.  Where that walk reaches 0 or
//                  Nyquist without a minimum on the way (a Hilbert transformer's, a
//                  differentiator's zero at DC) there is no stopband.  Its peak is the largest
//                  gain from its start on; the peak stopband gain the largest of them.
//   transitions    per side of a passband that meets a stopband: from the passband's edge to the
//                  stopband's start
//   from an edge   per stopband edge asked for (FigureRequest): the largest gain from that edge
//                  through the rest of its gap, away from the nearest passband below it (or
//                  towards DC when none lies below)
//   group delay    (n-1)/2 samples when linear phase; otherwise the least and the greatest group
//                  delay on the grid over the passbands between their -3 dB points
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
    double ripple_db = 0;              // peak to peak over the ripple
    double ripple_high_db = 0, ripple_low_db = 0;
    bool has_ripple = false;           // the gain has an extremum inside the passband
    std::vector<Edge> edges;           // the passband's edges (per searched side), nan: none
};

struct StopbandFigures {
    double low, high;                  // fractions of Nyquist: from its start to its far end
    double peak_db;                    // the largest gain in it
    double peak_frequency;
};

struct TransitionFigures {
    double from, to;                   // the passband's edge, the stopband's start
    double width() const { return to > from ? to - from : from - to; }
};

// The least attenuation from an edge the user gives.
struct EdgeFigures {
    double edge;                       // fraction of Nyquist, as asked
    double low, high;                  // the band it was measured over
    double peak_db, peak_frequency;
};

struct FigureRequest {
    std::vector<double> stopband_edges;  // fractions of Nyquist; empty: none
};

struct Figures {
    int taps = 0;
    bool symmetric = false, antisymmetric = false;
    bool linear_phase() const { return symmetric || antisymmetric; }
    double delay_low = 0, delay_high = 0;  // samples; equal when linear phase
    double dc_gain_db = 0, nyquist_gain_db = 0;
    std::vector<PassbandFigures> passbands;
    std::vector<StopbandFigures> stopbands;
    std::vector<TransitionFigures> transitions;
    std::vector<EdgeFigures> from_edges;
    bool has_stopband_peak = false;
    double stopband_peak_db = 0;
    double stopband_peak_frequency = 0;    // fraction of Nyquist
};

int analysis_points(int taps);

// The figures of the taps with the given passbands; `passbands` empty: found from the response.
Figures figures_of(const std::vector<double>& taps, const std::vector<Band>& passbands,
                   const FigureRequest& request = {});

// The gain in dB at `fraction` of Nyquist, summed directly (-inf at an exact zero).
double gain_at(const std::vector<double>& taps, double fraction);

// The cutoffs of a window design the taps do not realise: where the gain at the cutoff is not
// within 1 dB of half the amplitude (-6.02 dB) below its passband's reference, and the measured
// -6 dB point (if any) lies farther than 0.5/n of Nyquist from it.
struct CutoffWarning {
    double cutoff;                     // fraction of Nyquist
    double gain_db;                    // below the reference
    double minus6;                     // the nearest -6 dB point, nan when none
};
std::vector<CutoffWarning> unrealised_cutoffs(const std::vector<double>& taps, const Figures& figures,
                                              const std::vector<double>& cutoffs);

}  // namespace analysis
