// firls: the sampled problem.  Per band of width B (in f), cos(k pi f) for k up to M = (taps-1)/2
// oscillates M B pi / 2 times over it; M B pi + 32 Gauss-Legendre nodes integrate the products of
// two of them (and a line times one) to rounding.
#include "methods/firls.h"

#include <Eigen/Dense>

#include <cmath>

namespace methods {

namespace {

// The nodes and weights of Gauss-Legendre quadrature on [-1, 1], by Newton's method on P_n.
void gauss_legendre(int n, std::vector<double>& x, std::vector<double>& w)
{
    x.assign(n, 0.0);
    w.assign(n, 0.0);
    // P_n(z) by its three-term recurrence, and its derivative there
    auto legendre = [n](double z, double& p0, double& dp) {
        double p1 = 0;
        p0 = 1;
        for (int k = 1; k <= n; k++) {
            const double p2 = p1;
            p1 = p0;
            p0 = ((2.0 * k - 1) * z * p1 - (k - 1.0) * p2) / k;
        }
        dp = n * (z * p0 - p1) / (z * z - 1);
    };
    for (int i = 0; i < (n + 1) / 2; i++) {
        double z = std::cos(M_PI * (i + 0.75) / (n + 0.5));
        double p0, dp;
        for (int it = 0; it < 100; it++) {
            legendre(z, p0, dp);
            const double dz = p0 / dp;
            z -= dz;
            if (std::fabs(dz) < 1e-16) break;
        }
        // the last Newton step's derivative, at the converged node
        legendre(z, p0, dp);
        x[i] = -z;
        x[n - 1 - i] = z;
        w[i] = w[n - 1 - i] = 2 / ((1 - z * z) * dp * dp);
    }
}

struct Samples {
    std::vector<double> f, g, d;  // node, quadrature weight times band weight, desired
};

Samples samples(const LeastSquaresRequest& r)
{
    const int m = (r.taps - 1) / 2;
    Samples s;
    for (std::size_t b = 0; 2 * b + 1 < r.bands.size(); b++) {
        const double lo = r.bands[2 * b], hi = r.bands[2 * b + 1];
        if (!(hi > lo)) continue;
        const int n = static_cast<int>(std::ceil(m * (hi - lo) * M_PI)) + 32;
        std::vector<double> x, w;
        gauss_legendre(n, x, w);
        const double wb = r.weight.empty() ? 1.0 : r.weight[b];
        const double d0 = r.desired[2 * b], d1 = r.desired[2 * b + 1];
        for (int i = 0; i < n; i++) {
            const double t = (x[i] + 1) / 2;
            s.f.push_back(lo + (hi - lo) * t);
            s.g.push_back(wb * w[i] * (hi - lo) / 2);
            s.d.push_back(d0 + (d1 - d0) * t);
        }
    }
    return s;
}

// cos(k pi f) for k = 0 .. m, by the recurrence of the Chebyshev polynomials in cos(pi f).
void cosines(double f, int m, double* out)
{
    const double c = std::cos(M_PI * f);
    out[0] = 1;
    if (m >= 1) out[1] = c;
    for (int k = 2; k <= m; k++) {
        // every 32 terms from the cosine itself, so that the recurrence's rounding cannot grow
        out[k] = (k % 32 == 0) ? std::cos(M_PI * f * k) : 2 * c * out[k - 1] - out[k - 2];
    }
}

}  // namespace

std::string least_squares_problem(const LeastSquaresRequest& r)
{
    if (r.taps < 1 || r.taps > max_least_squares_taps)
        return "least squares designs have from 1 to " + std::to_string(max_least_squares_taps) + " taps";
    if (r.taps % 2 == 0) return "least squares designs have an odd number of taps: try " + std::to_string(r.taps + 1);
    if (r.bands.size() < 2 || r.bands.size() % 2 != 0) return "the bands must be pairs of edges";
    if (r.desired.size() != r.bands.size()) return "give two desired gains for each band (its start and its end)";
    if (!r.weight.empty() && r.weight.size() != r.bands.size() / 2) return "give one weight for each band";
    for (std::size_t i = 0; i < r.bands.size(); i++) {
        if (!(r.bands[i] >= 0 && r.bands[i] <= 1)) return "a band edge must lie from 0 to Nyquist";
        if (i > 0 && r.bands[i] < r.bands[i - 1]) return "the band edges must not fall";
    }
    for (double d : r.desired)
        if (!std::isfinite(d)) return "a desired gain must be a finite number";
    for (double w : r.weight)
        if (!(w > 0 && std::isfinite(w))) return "a weight must be above 0";
    bool any = false;
    for (std::size_t b = 0; 2 * b + 1 < r.bands.size(); b++) any = any || r.bands[2 * b + 1] > r.bands[2 * b];
    if (!any) return "the bands have no width";
    return "";
}

LeastSquaresResult least_squares(const LeastSquaresRequest& r, bool want_condition)
{
    const int m = (r.taps - 1) / 2;
    const Samples s = samples(r);
    const Eigen::Index rows = static_cast<Eigen::Index>(s.f.size());
    Eigen::MatrixXd a(rows, m + 1);
    Eigen::VectorXd d(rows);
    std::vector<double> c(m + 1);
    for (Eigen::Index i = 0; i < rows; i++) {
        const double root = std::sqrt(s.g[i]);
        cosines(s.f[i], m, c.data());
        for (int k = 0; k <= m; k++) a(i, k) = root * c[k];
        d(i) = root * s.d[i];
    }
    LeastSquaresResult result;
    // Complete orthogonal decomposition (QR with column pivoting, then the trailing columns it
    // finds negligible folded away): the least-norm solution where the problem is rank-deficient,
    // whose coefficients stay small enough that evaluating them does not round away the fit.
    const Eigen::CompleteOrthogonalDecomposition<Eigen::MatrixXd> qr(a);
    Eigen::VectorXd coef = qr.solve(d);
    // One step of refinement on the residual: where the problem is ill-conditioned it takes the
    // solution's own rounding out of the residual.
    coef += qr.solve(d - a * coef);
    if (want_condition) {
        const Eigen::MatrixXd upper = qr.matrixQTZ().topRows(m + 1).triangularView<Eigen::Upper>();
        const Eigen::BDCSVD<Eigen::MatrixXd> svd(upper);
        const Eigen::VectorXd sv = svd.singularValues();
        const double ratio = sv(0) / sv(sv.size() - 1);
        result.condition_number = ratio * ratio;
    }
    result.taps.assign(r.taps, 0.0);
    result.taps[m] = coef(0);
    for (int k = 1; k <= m; k++) result.taps[m - k] = result.taps[m + k] = coef(k) / 2;
    return result;
}

double least_squares_error(const std::vector<double>& taps, const LeastSquaresRequest& r)
{
    const int m = (static_cast<int>(taps.size()) - 1) / 2;
    const Samples s = samples(r);
    std::vector<double> c(m + 1);
    double sum = 0;
    for (std::size_t i = 0; i < s.f.size(); i++) {
        cosines(s.f[i], m, c.data());
        double a = taps[m];
        for (int k = 1; k <= m; k++) a += 2 * taps[m - k] * c[k];
        sum += s.g[i] * (a - s.d[i]) * (a - s.d[i]);
    }
    return sum;
}

}  // namespace methods
