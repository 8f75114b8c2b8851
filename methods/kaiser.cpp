// kaiser: the formulas in the order of scipy's own arithmetic (the order is what makes them equal
// bit for bit: (A - 7.95) / 2.285 / (pi width) + 1, rounded up).
#include "methods/kaiser.h"

#include <cmath>

namespace methods {

double kaiser_beta(double a)
{
    if (a > 50) return 0.1102 * (a - 8.7);
    if (a > 21) return 0.5842 * std::pow(a - 21, 0.4) + 0.07886 * (a - 21);
    return 0.0;
}

double kaiser_atten(int taps, double width) { return 2.285 * (taps - 1) * M_PI * width + 7.95; }

KaiserEstimate kaiserord(double attenuation_db, double width)
{
    const double a = std::fabs(attenuation_db);
    KaiserEstimate e;
    e.beta = kaiser_beta(a);
    const double taps = (a - 7.95) / 2.285 / (M_PI * width) + 1;
    e.taps = static_cast<long long>(std::ceil(taps));
    return e;
}

}  // namespace methods
