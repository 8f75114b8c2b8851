// kaiser: Kaiser's window design formulas as scipy.signal gives them, bit for bit:
// kaiser_beta(A), the window's shape for an attenuation of A dB; kaiser_atten(taps, width), the
// attenuation a length reaches over a transition; kaiserord(A, width), the length and shape
// that Kaiser's formula estimates.  Widths are fractions of Nyquist.
#pragma once

namespace methods {

double kaiser_beta(double attenuation_db);
double kaiser_atten(int taps, double width);

struct KaiserEstimate {
    long long taps = 0;  // may exceed any length this program designs; the caller refuses it
    double beta = 0;
};

// A must be at least 8 dB (below that Kaiser's formula does not hold) and width above 0: the
// caller checks both.
KaiserEstimate kaiserord(double attenuation_db, double width);

}  // namespace methods
