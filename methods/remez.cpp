// remez: the exchange works on the dense grid in x = cos(w).  Each iteration takes the reference
// (nfcns + 1 grid points), finds the deviation that makes the weighted error alternate on it and
// the polynomial through the reference in barycentric form, evaluates the error on the whole
// grid, and takes as the next reference its local extrema that are at least the deviation,
// alternating in sign, thinned to nfcns + 1 by dropping the smallest.  It stops when the
// reference no longer changes.  The taps come from the polynomial sampled at Chebyshev points of
// the grid's span (never extrapolated), turned into a cosine series on the whole band 0 to pi.
//
// The grid is scipy's: per band, round(width / delf) points delf = 0.5 / (density * nfcns)
// apart (in cycles per sample) from the band's lower edge, the last one replaced by the upper
// edge; an antisymmetric design starts at delf rather than 0, and an odd one ends at
// 0.5 - delf (its response is zero at 0 and 0.5).  Types II to IV divide the desired gain by their fixed factor
// (cos(w/2), sin(w), sin(w/2)) and multiply the weight by it.
#include "methods/remez.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace methods {

namespace {

struct Grid {
    std::vector<double> f;     // cycles per sample, 0 to 0.5
    std::vector<double> x;     // cos(2 pi f)
    std::vector<double> des;   // desired, divided by the type's factor
    std::vector<double> wt;    // weight, multiplied by it
    int nfcns = 0;
    bool neg = false, odd = false;
};

int functions_of(int taps, bool neg) { return taps / 2 + ((taps % 2 == 1 && !neg) ? 1 : 0); }

Grid make_grid(const RemezRequest& r)
{
    Grid g;
    g.neg = r.type != RemezType::bandpass;
    g.odd = r.taps % 2 == 1;
    g.nfcns = functions_of(r.taps, g.neg);
    const double delf = 0.5 / (static_cast<double>(r.grid_density) * g.nfcns);
    const std::size_t nbands = r.bands.size() / 2;
    auto desired_at = [&](std::size_t b, double f) {
        return r.type == RemezType::differentiator ? r.desired[b] * f : r.desired[b];
    };
    auto weight_at = [&](std::size_t b, double f) {
        const double w = r.weight.empty() ? 1.0 : r.weight[b];
        return (r.type == RemezType::differentiator && r.desired[b] != 0) ? w / f : w;
    };
    for (std::size_t b = 0; b < nbands; b++) {
        double f = r.bands[2 * b] / 2;
        const double up = r.bands[2 * b + 1] / 2;
        if (b == 0 && g.neg && f < delf) f = delf;
        const int count = static_cast<int>((up - f) / delf + 0.5);
        for (int i = 0; i < count; i++) {
            g.f.push_back(f);
            f += delf;
        }
        if (count > 0) g.f.back() = up;
        const std::size_t first = g.des.size();
        for (std::size_t k = first; k < g.f.size(); k++) {
            g.des.push_back(desired_at(b, g.f[k]));
            g.wt.push_back(weight_at(b, g.f[k]));
        }
    }
    // An odd antisymmetric response is zero at 0.5: its last point moves below it.
    if (g.neg && g.odd && !g.f.empty() && g.f.back() > 0.5 - delf) {
        g.f.back() = 0.5 - delf;
        const std::size_t b = nbands - 1;
        g.des.back() = desired_at(b, g.f.back());
        g.wt.back() = weight_at(b, g.f.back());
    }
    for (std::size_t k = 0; k < g.f.size(); k++) {
        double change = 1;
        if (!g.neg && !g.odd) change = std::cos(M_PI * g.f[k]);
        if (g.neg && !g.odd) change = std::sin(M_PI * g.f[k]);
        if (g.neg && g.odd) change = std::sin(2 * M_PI * g.f[k]);
        g.des[k] /= change;
        g.wt[k] *= change;
        g.x.push_back(std::cos(2 * M_PI * g.f[k]));
    }
    return g;
}

// The barycentric weights 1 / prod (2 (x_j - x_i)), all scaled by one power of two so that the
// largest is near 1: the products of hundreds of factors would overflow or underflow.
std::vector<double> barycentric_weights(const std::vector<double>& x)
{
    const std::size_t n = x.size();
    std::vector<double> mant(n);
    std::vector<long> expo(n);
    for (std::size_t j = 0; j < n; j++) {
        double m = 1;
        long e = 0;
        for (std::size_t i = 0; i < n; i++) {
            if (i == j) continue;
            m *= 2 * (x[j] - x[i]);
            if ((i & 15) == 15) {
                int k = 0;
                m = std::frexp(m, &k);
                e += k;
            }
        }
        int k = 0;
        m = std::frexp(m, &k);
        mant[j] = m;
        expo[j] = e + k;
    }
    const long least = *std::min_element(expo.begin(), expo.end());
    std::vector<double> ad(n);
    for (std::size_t j = 0; j < n; j++) {
        const long shift = least - expo[j];
        ad[j] = shift < -1100 ? 0.0 : std::ldexp(1.0 / mant[j], static_cast<int>(shift));
    }
    return ad;
}

// The polynomial through (x_j, y_j) at t, in barycentric form.
double interpolate(double t, const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& ad)
{
    double num = 0, den = 0;
    for (std::size_t j = 0; j < x.size(); j++) {
        const double d = t - x[j];
        if (d == 0) return y[j];
        const double c = ad[j] / d;
        num += c * y[j];
        den += c;
    }
    return num / den;
}

// The same at a t that is none of the x_j (t - x_j is never 0): the loop without its test.
double interpolate_away(double t, const std::vector<double>& x, const std::vector<double>& y,
                        const std::vector<double>& ad)
{
    double num = 0, den = 0;
    for (std::size_t j = 0; j < x.size(); j++) {
        const double c = ad[j] / (t - x[j]);
        num += c * y[j];
        den += c;
    }
    return num / den;
}

// sum a_k T_k(t) by Clenshaw's recurrence.
double chebyshev_sum(const std::vector<double>& a, double t)
{
    double b1 = 0, b2 = 0;
    for (std::size_t k = a.size(); k-- > 1;) {
        const double b0 = 2 * t * b1 - b2 + a[k];
        b2 = b1;
        b1 = b0;
    }
    return t * b1 - b2 + (a.empty() ? 0.0 : a[0]);
}

// The Chebyshev coefficients (in x) of the polynomial of degree n - 1 through the reference,
// from n samples at Chebyshev points of [lo, hi] mapped onto [-1, 1] and the change of variable
// back to x.
std::vector<double> chebyshev_coefficients(int n, double lo, double hi, const std::vector<double>& x,
                                           const std::vector<double>& y, const std::vector<double>& ad)
{
    // The samples at u_m = cos(2 pi m / (2n - 1)), u = aa x + bb.
    const double aa = 2 / (hi - lo), bb = -(hi + lo) / (hi - lo);
    const int cn = 2 * n - 1;
    std::vector<double> s(n);
    for (int m = 0; m < n; m++) {
        const double u = std::cos(2 * M_PI * m / cn);
        s[m] = interpolate((u - bb) / aa, x, y, ad);
    }
    // beta_k: sum beta_k T_k(u) takes the values s_m at u_m (a real, even inverse DFT of size cn).
    std::vector<double> cosine(cn);
    for (int i = 0; i < cn; i++) cosine[i] = std::cos(2 * M_PI * i / cn);
    std::vector<double> beta(n);
    for (int k = 0; k < n; k++) {
        double sum = s[0];
        for (int m = 1; m < n; m++) sum += 2 * s[m] * cosine[(static_cast<long long>(k) * m) % cn];
        beta[k] = (k == 0 ? 1.0 : 2.0) * sum / cn;
    }
    // T_k(aa x + bb) in the basis T_j(x), by T_{k+1}(u) = 2 u T_k(u) - T_{k-1}(u) with
    // x T_j = (T_{j+1} + T_{|j-1|}) / 2.
    std::vector<double> alpha(n, 0.0), previous(n, 0.0), current(n, 0.0), next(n, 0.0);
    previous[0] = 1;  // T_0
    alpha[0] += beta[0];
    if (n > 1) {
        current[0] = bb;
        current[1] = aa;  // T_1(u) = aa T_1(x) + bb
        for (int j = 0; j < n; j++) alpha[j] += beta[1] * current[j];
    }
    for (int k = 1; k + 1 < n; k++) {
        std::fill(next.begin(), next.end(), 0.0);
        for (int j = 0; j <= k; j++) {
            const double c = current[j];
            if (c == 0) continue;
            // 2 aa x T_j = aa (T_{j+1} + T_{|j-1|})
            if (j + 1 < n) next[j + 1] += aa * c;
            next[j == 0 ? 1 : j - 1] += aa * c;
            next[j] += 2 * bb * c;
        }
        for (int j = 0; j < n; j++) next[j] -= previous[j];
        for (int j = 0; j < n; j++) alpha[j] += beta[k + 1] * next[j];
        std::swap(previous, current);
        std::swap(current, next);
    }
    return alpha;
}

// The taps from P(w) = sum alpha_k cos(k w) and the type's fixed factor.
std::vector<double> taps_of(const std::vector<double>& a, int taps, bool neg, bool odd)
{
    const int n = static_cast<int>(a.size());
    std::vector<double> h(taps, 0.0);
    auto at = [&](int k) { return k >= 0 && k < n ? a[k] : 0.0; };
    if (!neg && odd) {  // type I: h[M -+ k] = alpha_k / 2, h[M] = alpha_0
        const int m = n - 1;
        h[m] = a[0];
        for (int k = 1; k < n; k++) h[m - k] = h[m + k] = a[k] / 2;
        return h;
    }
    if (!neg) {  // type II: A = sum b_m cos((m - 1/2) w), h[n - m] = b_m / 2
        for (int m = 1; m <= n; m++) {
            double b = m == 1 ? a[0] + at(1) / 2 : (at(m - 1) + at(m)) / 2;
            if (m == n && n > 1) b = at(n - 1) / 2;
            if (m == 1 && n == 1) b = a[0];
            h[n - m] = h[n - 1 + m] = b / 2;
        }
        return h;
    }
    if (odd) {  // type III: A = sum c_m sin(m w), c_m = 2 h[M - m], h[M] = 0
        const int mid = n;
        for (int m = 1; m <= n; m++) {
            double c;
            if (m == 1) c = at(0) - at(2) / 2;
            else c = (at(m - 1) - at(m + 1)) / 2;
            h[mid - m] = c / 2;
            h[mid + m] = -c / 2;
        }
        h[mid] = 0;
        return h;
    }
    // type IV: A = sum d_m sin((m - 1/2) w), h[n - m] = d_m / 2
    for (int m = 1; m <= n; m++) {
        double d = m == 1 ? at(0) - at(1) / 2 : (at(m - 1) - at(m)) / 2;
        if (m == n && n > 1) d = at(n - 1) / 2;
        if (m == 1 && n == 1) d = a[0];
        h[n - m] = d / 2;
        h[n - 1 + m] = -d / 2;
    }
    return h;
}

std::string number(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

}  // namespace

std::string remez_problem(const RemezRequest& r)
{
    if (r.taps < 3 || r.taps > 65535) return "the number of taps must be from 3 to 65535";
    if (r.grid_density < 1 || r.grid_density > 1024) return "the grid density must be from 1 to 1024";
    if (r.bands.size() < 2 || r.bands.size() % 2 != 0) return "the bands must be pairs of edges";
    const std::size_t nbands = r.bands.size() / 2;
    if (r.desired.size() != nbands) return "give one desired gain for each band";
    if (!r.weight.empty() && r.weight.size() != nbands) return "give one weight for each band";
    for (double d : r.desired)
        if (!std::isfinite(d)) return "a desired gain must be a finite number";
    for (double w : r.weight)
        if (!(w > 0 && std::isfinite(w))) return "a weight must be above 0";
    for (std::size_t i = 0; i < r.bands.size(); i++) {
        const double e = r.bands[i];
        if (!(e >= 0 && e <= 1)) return "a band edge must lie from 0 to Nyquist";
        if (i > 0 && !(e > r.bands[i - 1]))
            return i % 2 == 1 ? "a band must have a width (its edges must rise)"
                              : "the bands must rise and leave a transition between them";
    }
    const bool neg = r.type != RemezType::bandpass;
    const int nfcns = functions_of(r.taps, neg);
    const double delf = 0.5 / (static_cast<double>(r.grid_density) * nfcns);
    for (std::size_t b = 0; b < nbands; b++)
        if ((r.bands[2 * b + 1] - r.bands[2 * b]) / 2 < delf)
            return "band " + std::to_string(b + 1) + " is narrower than the grid (" + number(2 * delf) +
                   " of Nyquist at " + std::to_string(r.taps) + " taps): widen it or raise the grid density";
    const Grid g = make_grid(r);
    if (static_cast<int>(g.f.size()) < nfcns + 1)
        return "the bands hold too few grid points for " + std::to_string(r.taps) + " taps";
    return "";
}

RemezResult remez(const RemezRequest& r)
{
    RemezResult result;
    const Grid g = make_grid(r);
    const int nfcns = g.nfcns, nz = nfcns + 1;
    const int ngrid = static_cast<int>(g.f.size());
    std::vector<int> ext(nz);
    const double step = static_cast<double>(ngrid - 1) / nfcns;
    for (int j = 0; j < nfcns; j++) ext[j] = static_cast<int>(j * step);
    ext[nfcns] = ngrid - 1;
    if (r.start.size() >= 2) {
        // the given frequencies resampled to nz, each on its nearest grid point; kept only when
        // they stay distinct and rising
        std::vector<int> warm(nz);
        const std::size_t m = r.start.size();
        bool rising = true;
        for (int j = 0; j < nz; j++) {
            const double at = static_cast<double>(j) * (m - 1) / (nz - 1);
            const std::size_t i = std::min(m - 2, static_cast<std::size_t>(at));
            const double f = (r.start[i] + (at - i) * (r.start[i + 1] - r.start[i])) / 2;  // cycles
            const auto it = std::lower_bound(g.f.begin(), g.f.end(), f);
            int k = static_cast<int>(it - g.f.begin());
            if (k == ngrid || (k > 0 && f - g.f[k - 1] < g.f[k] - f)) k--;
            warm[j] = k;
            if (j > 0 && warm[j] <= warm[j - 1]) rising = false;
        }
        if (rising) ext = warm;
    }

    std::vector<int> previous_ext;
    std::vector<double> x(nz), y(nz), ad, err(ngrid);
    double dev = 0;
    bool settled = false;
    auto fail = [&](const std::string& why) {
        result.converged = false;
        result.deviation = dev;
        result.failure = why + " after " + std::to_string(result.iterations) + " iterations (deviation " +
                         number(dev) + ")";
        return result;
    };
    while (!settled) {
        if (result.iterations == r.max_iterations)
            return fail("the exchange did not converge in " + std::to_string(r.max_iterations) + " iterations:");
        result.iterations++;
        for (int j = 0; j < nz; j++) x[j] = g.x[ext[j]];
        ad = barycentric_weights(x);
        double num = 0, den = 0;
        for (int j = 0; j < nz; j++) {
            num += ad[j] * g.des[ext[j]];
            den += (j % 2 == 0 ? 1.0 : -1.0) * ad[j] / g.wt[ext[j]];
        }
        const double delta = num / den;
        dev = std::fabs(delta);
        if (!std::isfinite(delta)) return fail("the exchange lost its numbers (not finite)");
        for (int j = 0; j < nz; j++) y[j] = g.des[ext[j]] - (j % 2 == 0 ? 1.0 : -1.0) * delta / g.wt[ext[j]];

        // The weighted error on the grid, and its alternating extrema of at least the deviation.
        // (At the reference's own points the polynomial is y.)
        std::vector<int> reference_at(ngrid, -1);
        for (int j = 0; j < nz; j++) reference_at[ext[j]] = j;
        for (int k = 0; k < ngrid; k++) {
            const double p = reference_at[k] >= 0 ? y[reference_at[k]] : interpolate_away(g.x[k], x, y, ad);
            err[k] = (p - g.des[k]) * g.wt[k];
        }
        // (The reference's own points are at the deviation by construction, but computed as
        // (y - desired) * weight they may fall an ulp of y short of it: they always count.)
        const double floor_ = dev * (1 - 1e-9);
        std::vector<char> in_reference(ngrid, 0);
        for (int j = 0; j < nz; j++) in_reference[ext[j]] = 1;
        std::vector<int> cand;
        for (int k = 0; k < ngrid; k++) {
            const double e = err[k];
            if (!std::isfinite(e)) return fail("the exchange lost its numbers (not finite)");
            if (std::fabs(e) < floor_ && !in_reference[k]) continue;
            const double s = e > 0 ? 1.0 : -1.0;
            if (k > 0 && s * err[k - 1] > s * e) continue;
            if (k + 1 < ngrid && s * err[k + 1] > s * e) continue;
            if (!cand.empty() && (err[cand.back()] > 0) == (e > 0)) {
                if (std::fabs(e) > std::fabs(err[cand.back()])) cand.back() = k;
                continue;
            }
            cand.push_back(k);
        }
        if (static_cast<int>(cand.size()) < nz) return fail("the exchange lost its alternation");
        while (static_cast<int>(cand.size()) > nz) {
            if (static_cast<int>(cand.size()) == nz + 1) {
                if (std::fabs(err[cand.front()]) < std::fabs(err[cand.back()])) cand.erase(cand.begin());
                else cand.pop_back();
                continue;
            }
            std::size_t least = 0;
            for (std::size_t i = 1; i < cand.size(); i++)
                if (std::fabs(err[cand[i]]) < std::fabs(err[cand[least]])) least = i;
            if (least == 0 || least + 1 == cand.size()) {
                cand.erase(cand.begin() + static_cast<long>(least));
                continue;
            }
            // Dropping an inner extremum leaves its neighbours of one sign: drop the smaller too.
            const std::size_t other =
                std::fabs(err[cand[least - 1]]) < std::fabs(err[cand[least + 1]]) ? least - 1 : least + 1;
            cand.erase(cand.begin() + static_cast<long>(std::max(least, other)));
            cand.erase(cand.begin() + static_cast<long>(std::min(least, other)));
        }
        settled = cand == ext;
        if (!settled) {
            double largest = 0;
            for (double e : err) largest = std::max(largest, std::fabs(e));
            // Every extremum equals the deviation to rounding (a few hundred ulps): the reference
            // can only trade ties, and the polynomial through the present one is the answer.
            // (A reference that only trades places with the one before it is such a tie too.)
            settled = largest <= dev * (1 + 1e-11) || cand == previous_ext;
            previous_ext = ext;
            if (!settled) ext = cand;
        }
    }

    const double lo = *std::min_element(g.x.begin(), g.x.end());
    const double hi = *std::max_element(g.x.begin(), g.x.end());
    std::vector<double> alpha = chebyshev_coefficients(nfcns, lo, hi, x, y, ad);
    // The taps must reach the deviation on the grid: where the arithmetic has broken down (a
    // polynomial far too large between the bands) they would not, whatever the exchange says.
    double largest = 0;
    for (int k = 0; k < ngrid; k++)
        largest = std::max(largest, std::fabs((chebyshev_sum(alpha, g.x[k]) - g.des[k]) * g.wt[k]));
    if (!std::isfinite(largest) || largest > dev * 1.001 + 1e-12)
        return fail("the exchange's polynomial does not hold in double precision (its taps miss by " + number(largest) +
                    "):");
    result.taps = taps_of(alpha, r.taps, g.neg, g.odd);
    for (double v : result.taps)
        if (!std::isfinite(v)) return fail("the taps are not finite");
    result.converged = true;
    result.deviation = dev;
    for (int j = 0; j < nz; j++) result.extremal.push_back(2 * g.f[ext[j]]);
    return result;
}

long long herrmann_estimate(double dp, double ds, double width)
{
    const double a1 = 5.309e-3, a2 = 7.114e-2, a3 = -4.761e-1, a4 = -2.66e-3, a5 = -5.941e-1, a6 = -4.278e-1;
    const double b1 = 11.01217, b2 = 0.51244;
    const double lp = std::log10(dp), ls = std::log10(ds);
    const double d = (a1 * lp * lp + a2 * lp + a3) * ls + (a4 * lp * lp + a5 * lp + a6);
    const double f = b1 + b2 * (lp - ls);
    const double df = width / 2;  // cycles per sample
    return static_cast<long long>(std::ceil(d / df - f * df + 1));
}

}  // namespace methods
