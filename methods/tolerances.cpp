// tolerances: the check evaluates |H| on its grid by one transform, then refines every peak of
// the error near its band's largest (or near the limit) on the exact sum by successive
// parabolic steps between its grid neighbours: the peaks of a response sampled 16 times per
// ripple lie within a fraction of a percent of their grid values, so only those can decide.
#include "methods/tolerances.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <map>

#include "analysis/transforms.h"
#include "methods/firls.h"
#include "methods/kaiser.h"
#include "methods/remez.h"
#include "methods/window_method.h"

namespace methods {

namespace {

// |H(f)| = |sum h[n] e^(-j pi f n)|, the rotation taken afresh from cos and sin every 64 terms so
// that its rounding cannot build up.
double magnitude_at(const std::vector<double>& h, double f)
{
    // f is a fraction of Nyquist, so the phase turns by pi f per tap: at f = 0.5 each tap lies a
    // quarter turn after the one before.
    const double w = M_PI * f;
    const double c = std::cos(w), s = std::sin(w);
    double re = 0, im = 0, cr = 1, ci = 0;
    for (std::size_t n = 0; n < h.size(); n++) {
        if (n % 64 == 0) {
            cr = std::cos(w * static_cast<double>(n));
            ci = -std::sin(w * static_cast<double>(n));
        }
        re += h[n] * cr;
        im += h[n] * ci;
        // One tap's turn: (cr + j ci) times (c - j s). The new real part waits in nr because the
        // line for ci still needs the old cr.
        const double nr = cr * c + ci * s;
        ci = ci * c - cr * s;
        cr = nr;
    }
    return std::hypot(re, im);
}

// Both kinds of error compare directly with the deviations dp and ds: a magnitude of 0.97 is an
// error of 0.03 in a passband, where gain above and below 1 count alike, and of 0.97 in a
// stopband.
double band_error(const MaskBand& b, double magnitude) { return b.pass ? std::fabs(magnitude - 1) : magnitude; }

// The largest error near a grid peak at f1 between f0 and f2 (e0 <= e1 >= e2), by successive
// parabolic interpolation on the exact sum, kept within the band.
double refine(const std::vector<double>& h, const MaskBand& band, double f0, double e0, double f1, double e1,
              double f2, double e2)
{
    // Starting from the grid's value means that whichever way the loop ends, the result is never
    // below e1.
    double best = e1;
    for (int it = 0; it < 8; it++) {
        // The vertex of the parabola through the three points. With f = 0, 1, 2 and e = 0, 3, 2:
        // d1 = 1, d2 = -3, den = 8, and x = 1 - (1 - 3) / 8 = 1.25.
        const double d1 = (f1 - f0) * (e1 - e2), d2 = (f1 - f2) * (e1 - e0);
        const double den = 2 * (d1 - d2);
        // As e1 is at least e0 and e2, d1 is not negative and d2 not positive, so den is zero only
        // on a plateau of three equal errors, which has no vertex.
        if (den == 0) break;
        double x = f1 - ((f1 - f0) * d1 - (f1 - f2) * d2) / den;
        if (!(x > f0 && x < f2)) break;
        x = std::min(std::max(x, band.low), band.high);
        if (x == f1) break;
        const double ex = band_error(band, magnitude_at(h, x));
        best = std::max(best, ex);
        // The bracket shrinks around the higher point: x becomes the middle when its error is at
        // least e1, and the old middle becomes an end; otherwise x becomes the end on its own
        // side. Either way f0 < f1 < f2 holds and e1 stays the largest, which the next parabola
        // relies on.
        if (x < f1) {
            if (ex >= e1) { f2 = f1; e2 = e1; f1 = x; e1 = ex; }
            else { f0 = x; e0 = ex; }
        } else {
            if (ex >= e1) { f0 = f1; e0 = e1; f1 = x; e1 = ex; }
            else { f2 = x; e2 = ex; }
        }
        if (f2 - f0 < 1e-13) break;
    }
    return best;
}

}  // namespace

// The ripple is the ratio of the highest to the lowest passband gain, (1 + d) / (1 - d) = g,
// solved for d. A ripple of 1 dB gives g = 1.122 and d = 0.0575. check() applies the inverse to
// report a measured ripple.
double passband_deviation(double ripple_db)
{
    const double g = std::pow(10.0, ripple_db / 20);
    return (g - 1) / (g + 1);
}

double stopband_deviation(double attenuation_db) { return std::pow(10.0, -attenuation_db / 20); }

// Returns the first problem found, as the name of the tolerance at fault and a message; an empty
// message means there is none. The edge counts must be tested first, because the switch below
// reads p[1] and s[1] for the two-edge shapes. The other functions here take tolerances that have
// passed this test.
TolerancesProblem tolerances_problem(const Tolerances& t)
{
    const bool two = t.shape == Shape::bandpass || t.shape == Shape::bandstop;
    const std::size_t want = two ? 2 : 1;
    const char* count = two ? "two edges" : "one edge";
    if (t.passband.size() != want) return {"passband", std::string("this filter's passband takes ") + count};
    if (t.stopband.size() != want) return {"stopband", std::string("this filter's stopband takes ") + count};
    for (double f : t.passband)
        if (!(f > 0 && f < 1)) return {"passband", "a passband edge must lie above 0 and below Nyquist"};
    for (double f : t.stopband)
        if (!(f > 0 && f < 1)) return {"stopband", "a stopband edge must lie above 0 and below Nyquist"};
    const auto& p = t.passband;
    const auto& s = t.stopband;
    // Each shape tests for touching edges before it calls this, so a transition of zero width gets
    // its own message rather than the one about order.
    auto order = [&](bool rising, const char* what) -> TolerancesProblem {
        if (rising) return {"", ""};
        return {"stopband", what};
    };
    TolerancesProblem r{"", ""};
    switch (t.shape) {
    case Shape::lowpass:
        if (p[0] == s[0]) return {"stopband", "the transition has no width (the stopband starts where the passband ends)"};
        r = order(p[0] < s[0], "a low-pass stopband must start above its passband");
        break;
    case Shape::highpass:
        if (p[0] == s[0]) return {"stopband", "the transition has no width (the passband starts where the stopband ends)"};
        r = order(s[0] < p[0], "a high-pass stopband must end below its passband");
        break;
    case Shape::bandpass:
        if (!(p[0] < p[1])) return {"passband", "the passband's edges must rise"};
        if (s[0] == p[0] || s[1] == p[1]) return {"stopband", "a transition has no width (a stopband edge equals a passband edge)"};
        r = order(s[0] < p[0] && p[1] < s[1], "a band-pass design needs S1 < F1 < F2 < S2");
        break;
    case Shape::bandstop:
        if (!(s[0] < s[1])) return {"stopband", "the stopband's edges must rise"};
        if (s[0] == p[0] || s[1] == p[1]) return {"stopband", "a transition has no width (a stopband edge equals a passband edge)"};
        r = order(p[0] < s[0] && s[1] < p[1], "a band-stop design needs F1 < S1 < S2 < F2");
        break;
    }
    if (!r.message.empty()) return r;
    if (!(t.ripple_db > 0 && std::isfinite(t.ripple_db))) return {"ripple", "the passband ripple must be above 0 dB"};
    if (!(t.attenuation_db > 0 && std::isfinite(t.attenuation_db)))
        return {"attenuation", "the stopband attenuation must be above 0 dB"};
    if (t.attenuation_db > max_attenuation_db)
        return {"attenuation", "an attenuation beyond 300 dB is below what double precision resolves"};
    return {"", ""};
}

// The bands come in rising order from 0 to Nyquist with the transitions left out between them.
// narrowest_transition() and the cutoffs and band edges in design_at() depend on that order, since
// they subtract or average the facing edges of neighbours. A low-pass with edges 0.2 and 0.3 gives
// a passband 0 to 0.2 and a stopband 0.3 to 1.
std::vector<MaskBand> mask(const Tolerances& t)
{
    const double dp = passband_deviation(t.ripple_db), ds = stopband_deviation(t.attenuation_db);
    auto pass = [&](double lo, double hi) { return MaskBand{lo, hi, true, 1 - dp, 1 + dp}; };
    auto stop = [&](double lo, double hi) { return MaskBand{lo, hi, false, 0, ds}; };
    const auto& p = t.passband;
    const auto& s = t.stopband;
    switch (t.shape) {
    case Shape::lowpass: return {pass(0, p[0]), stop(s[0], 1)};
    case Shape::highpass: return {stop(0, s[0]), pass(p[0], 1)};
    case Shape::bandpass: return {stop(0, s[0]), pass(p[0], p[1]), stop(s[1], 1)};
    // The band-stop mask is returned after the switch, so every path through the function ends in
    // a return.
    case Shape::bandstop: break;
    }
    return {pass(0, p[0]), stop(s[0], s[1]), pass(p[1], 1)};
}

// The narrowest gap governs the length for all the transitions: a band-pass with stopband edges
// 0.1 and 0.55 around a passband 0.2 to 0.5 has gaps 0.1 and 0.05, and gives 0.05. Starting at 1
// loses nothing, as no gap within 0 to 1 is wider.
double narrowest_transition(const Tolerances& t)
{
    const std::vector<MaskBand> m = mask(t);
    double w = 1;
    for (std::size_t i = 1; i < m.size(); i++) w = std::min(w, m[i].low - m[i - 1].high);
    return w;
}

Check check(const std::vector<double>& h, const Tolerances& t)
{
    Check c;
    const int n = static_cast<int>(h.size());
    // The grid counts both 0 and Nyquist. Up to 512 taps the floor of 8193 applies; 513 taps take
    // 16 * 513 = 8208 points.
    const int points = std::max(8193, 16 * n);
    c.points = points;
    // With this size, bin k of the transform falls exactly at k / (points - 1) of Nyquist, and
    // bins 0 to points - 1 cover the range: 8193 points need a transform of 16384.
    const std::size_t size = 2 * static_cast<std::size_t>(points - 1);
    std::vector<std::complex<double>> x(size, 0.0);
    for (int i = 0; i < n; i++) x[static_cast<std::size_t>(i) % size] += h[i];
    const std::vector<std::complex<double>> spectrum = analysis::forward_transform(x);
    const double dp = passband_deviation(t.ripple_db), ds = stopband_deviation(t.attenuation_db);
    for (const MaskBand& band : mask(t)) {
        const double limit = band.pass ? dp : ds;
        // the band's grid points and its two edges, in order
        std::vector<double> f, e;
        // Only grid points inside the band count. The band's edges seldom fall on the grid, so
        // they are computed by the exact sum: for an edge at 0.2 on 8193 points the first bin is
        // ceil(1638.4) = 1639, at 0.20007, and without the added edge the error at 0.2 itself
        // would go unseen.
        const long first = static_cast<long>(std::ceil(band.low * (points - 1)));
        const long last = static_cast<long>(std::floor(band.high * (points - 1)));
        f.push_back(band.low);
        e.push_back(band_error(band, magnitude_at(h, band.low)));
        for (long k = first; k <= last; k++) {
            const double fk = static_cast<double>(k) / (points - 1);
            // A bin that coincides with an edge is dropped, as the edge is already in the list;
            // twice the same frequency would give refine() a bracket with two equal points.
            if (fk <= band.low || fk >= band.high) continue;
            f.push_back(fk);
            e.push_back(band_error(band, std::abs(spectrum[k])));
        }
        f.push_back(band.high);
        e.push_back(band_error(band, magnitude_at(h, band.high)));
        double largest = *std::max_element(e.begin(), e.end());
        // Peaks up to 2 percent below the band's largest may overtake it once refined. Where the
        // band is already over its limit, the threshold stays just under the limit instead: for a
        // limit of 0.001, a largest error of 0.0005 sets 0.00049, and one of 0.002 sets 0.00098.
        const double threshold = 0.98 * std::min(largest, limit);
        std::vector<std::pair<double, std::size_t>> peaks;
        // The two edges have a neighbour on one side only and cannot be refined, but their exact
        // errors are already part of largest.
        for (std::size_t i = 1; i + 1 < e.size(); i++)
            if (e[i] >= e[i - 1] && e[i] >= e[i + 1] && e[i] >= threshold) peaks.push_back({e[i], i});
        // At most 4096 peaks, the largest: the refinement's cost stays bounded for any length.
        std::sort(peaks.begin(), peaks.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        if (peaks.size() > 4096) peaks.resize(4096);
        for (const auto& pk : peaks) {
            const std::size_t i = pk.second;
            largest = std::max(largest, refine(h, band, f[i - 1], e[i - 1], f[i], e[i], f[i + 1], e[i + 1]));
        }
        // A mask may hold two bands of one kind, so each figure keeps the worst over them.
        if (band.pass) c.passband_error = std::max(c.passband_error, largest);
        else c.stopband_peak = std::max(c.stopband_peak, largest);
    }
    c.meets = c.passband_error <= dp && c.stopband_peak <= ds;
    // The inverse of passband_deviation(). At an error of 1 or more the gain may reach zero, where
    // the ratio in decibels has no finite value, so the ripple is reported as infinite.
    c.ripple_db = c.passband_error >= 1 ? INFINITY : 20 * std::log10((1 + c.passband_error) / (1 - c.passband_error));
    c.attenuation_db = -20 * std::log10(c.stopband_peak);
    // Both margins are positive when there is room to spare: a stopband peak of 0.0005 is 66.02
    // dB, which leaves 6.02 dB over a demand of 60 dB.
    c.ripple_margin_db = t.ripple_db - c.ripple_db;
    c.attenuation_margin_db = c.attenuation_db - t.attenuation_db;
    return c;
}

const char* method_name(Method m)
{
    switch (m) {
    case Method::kaiser: return "kaiser";
    case Method::remez: return "remez";
    case Method::firls: break;
    }
    return "firls";
}

namespace {

// A symmetric filter of even length has a zero at Nyquist, so these two shapes, whose passband
// reaches it, can only be met with an odd number of taps.
bool passes_nyquist(const Tolerances& t) { return t.shape == Shape::highpass || t.shape == Shape::bandstop; }

// A window design has about the same ripple on both sides of a transition, so the stricter
// deviation sets the window. For 0.01 dB of ripple and 40 dB of attenuation, dp = 0.000576 is
// smaller than ds = 0.01, and the design needs 64.8 dB.
double kaiser_attenuation(const Tolerances& t)
{
    return -20 * std::log10(std::min(passband_deviation(t.ripple_db), stopband_deviation(t.attenuation_db)));
}

}  // namespace

// A starting point for shortest(), not a bound: the search moves either way from it. Least squares
// has no formula of its own here and shares the equiripple one.
long long estimate_of(Method method, const Tolerances& t)
{
    const double width = narrowest_transition(t);
    if (method == Method::kaiser) return kaiserord(std::max(kaiser_attenuation(t), 8.0), width).taps;
    return herrmann_estimate(passband_deviation(t.ripple_db), stopband_deviation(t.attenuation_db), width);
}

bool length_allowed(Method method, const Tolerances& t, int taps)
{
    if (taps < 3 || taps > max_search_taps) return false;
    if (method == Method::firls || passes_nyquist(t)) return taps % 2 == 1;
    return true;
}

// Designs one length and judges it. Nothing is thrown for a design that cannot be made: h stays
// empty and failure says why. Whether the tolerances are met comes from check() on the taps, not
// from what the method reports of itself. Only remez uses grid_density and start.
Design design_at(Method method, const Tolerances& t, int taps, int grid_density, const std::vector<double>& start)
{
    Design d;
    d.method = method;
    d.taps = taps;
    d.estimate = estimate_of(method, t);
    const std::vector<MaskBand> m = mask(t);
    const double dp = passband_deviation(t.ripple_db), ds = stopband_deviation(t.attenuation_db);
    if (method == Method::kaiser) {
        const double a = kaiser_attenuation(t);
        // beta follows from the tolerances alone, so every length tried for the same tolerances
        // uses the same window parameter.
        d.beta = kaiser_beta(a);
        WindowMethodRequest r;
        r.taps = taps;
        r.window = Window{WindowKind::kaiser, d.beta};
        r.pass_zero = m.front().pass;
        // Each cutoff sits in the middle of its transition: a passband ending at 0.2 and a
        // stopband starting at 0.3 give 0.25.
        for (std::size_t i = 1; i < m.size(); i++) r.cutoffs.push_back(0.5 * (m[i - 1].high + m[i].low));
        d.failure = window_method_problem(r);
        if (d.failure.empty()) d.h = window_method(r);
        if (d.failure.empty() && d.h.empty()) d.failure = "the window design has no gain to scale";
    } else if (method == Method::remez) {
        // The bands as given; where the exchange cannot hold them (a transition much wider than
        // the narrowest leaves the polynomial free to grow there beyond what doubles resolve),
        // again with every transition narrowed to the narrowest, the bands widened into it:
        // meeting the wider bands meets the given ones.
        for (int attempt = 0; attempt < 2 && d.h.empty(); attempt++) {
            std::vector<MaskBand> bands = m;
            if (attempt == 1) {
                const double w = narrowest_transition(t);
                for (std::size_t i = 1; i < bands.size(); i++) {
                    const double gap = bands[i].low - bands[i - 1].high;
                    // The small allowance keeps the narrowest transition itself from being
                    // rewritten because of rounding.
                    if (gap <= w * 1.0000001) continue;
                    // Narrowing about the centre moves both edges into the gap, so the bands only
                    // grow. A gap from 0.1 to 0.4 with a narrowest of 0.05 has its centre at 0.25
                    // and becomes 0.225 to 0.275.
                    const double centre = 0.5 * (bands[i].low + bands[i - 1].high);
                    bands[i - 1].high = centre - w / 2;
                    bands[i].low = centre + w / 2;
                }
            }
            RemezRequest r;
            r.taps = taps;
            r.grid_density = grid_density;
            // The second attempt leaves start empty and so begins from points spread evenly over
            // the grid.
            if (attempt == 0) r.start = start;
            for (const MaskBand& b : bands) {
                r.bands.push_back(b.low);
                r.bands.push_back(b.high);
                r.desired.push_back(b.pass ? 1.0 : 0.0);
                // Equal weighted errors then stand in the ratio of the tolerances. With dp =
                // 0.0575 and ds = 0.001 the weight is 57.5, and a deviation of 0.046 means 0.046
                // in the passband and 0.0008 in the stopband: both limits are reached at the same
                // deviation, dp.
                r.weight.push_back(b.pass ? 1.0 : dp / ds);
            }
            d.failure = remez_problem(r);
            if (!d.failure.empty()) continue;
            const RemezResult got = remez(r);
            // These are the figures of the last exchange run, not sums over the attempts.
            d.iterations = got.iterations;
            d.deviation = got.deviation;
            if (got.converged) {
                d.h = got.taps;
                d.extremal = got.extremal;
                d.failure.clear();
            } else {
                d.failure = got.failure;
            }
        }
    } else {
        LeastSquaresRequest r;
        r.taps = taps;
        for (const MaskBand& b : m) {
            r.bands.push_back(b.low);
            r.bands.push_back(b.high);
            // Least squares takes a desired gain for each band edge, hence two per band where
            // remez takes one.
            r.desired.push_back(b.pass ? 1.0 : 0.0);
            r.desired.push_back(b.pass ? 1.0 : 0.0);
            // The square of the remez weight, because the error it multiplies is squared.
            r.weight.push_back(b.pass ? 1.0 : (dp / ds) * (dp / ds));
        }
        d.failure = least_squares_problem(r);
        if (d.failure.empty()) {
            const LeastSquaresResult got = least_squares(r, false);
            d.h = got.taps;
        }
    }
    d.designed = !d.h.empty();
    if (d.designed) {
        // Judged against the tolerances as given, even when remez worked on widened bands.
        d.check = check(d.h, t);
        d.meets = d.check.meets;
    }
    return d;
}

// The search goes from the estimate in doubling steps until it has a failing length below a
// meeting one, bisects between them, then walks down from the result. Whether a length meets is
// found only by designing it. The answer is a length that was designed and met the tolerances, or
// a Design whose failure tells why there is none.
Design shortest(Method method, const Tolerances& t, int grid_density, int cap)
{
    // Each length is designed once however often the phases below ask for it, and the map's size
    // is the count reported. A std::map keeps its elements in place on insertion, so the
    // references that at() hands out stay valid as more lengths are added.
    std::map<int, Design> tried;
    auto at = [&](int n) -> const Design& {
        auto it = tried.find(n);
        if (it == tried.end()) {
            // remez starts from the reference of the nearest length designed so far
            const std::vector<double>* start = nullptr;
            int nearest = 0;
            // Only remez designs have extremal frequencies, so for the other methods start stays
            // null. Of two lengths equally near, the shorter is kept, as the map runs upwards and
            // the comparison is strict.
            for (const auto& d : tried)
                if (!d.second.extremal.empty() && (!start || std::abs(d.first - n) < std::abs(nearest - n))) {
                    start = &d.second.extremal;
                    nearest = d.first;
                }
            it = tried.emplace(n, design_at(method, t, n, grid_density, start ? *start : std::vector<double>{})).first;
        }
        return it->second;
    };
    // Length 4 serves as a probe: it is refused exactly when the method or shape demands odd
    // lengths, and the search then moves in steps of 2. Every step is a multiple of unit, so an
    // aligned start keeps its parity throughout.
    const int unit = length_allowed(method, t, 4) ? 1 : 2;
    auto align = [&](long long n) {
        long long a = std::max<long long>(3, n);
        if (unit == 2 && a % 2 == 0) a++;
        return a;
    };
    const long long estimate = estimate_of(method, t);
    auto finish = [&](Design d) {
        d.estimate = estimate;
        d.designs_tried = static_cast<int>(tried.size());
        return d;
    };
    if (align(estimate) > cap) {
        Design none;
        none.method = method;
        none.failure = "the tolerances need about " + std::to_string(estimate) + " taps by " + method_name(method) +
                       ", beyond " + std::to_string(cap);
        return finish(none);
    }
    // Not yet known to meet; the test below decides whether it becomes the upper or the lower end
    // of the search.
    int good = static_cast<int>(align(estimate));
    int bad = 0;  // a length that fails below good (0: none known)
    if (at(good).meets) {
        // down, doubling the step, to a length that fails
        int step = unit;
        for (;;) {
            const int n = good - step;
            // With bad still 0 the bisection is skipped and the walk at the end covers the rest:
            // from good = 5 with a step of 4, n = 1 ends this loop, and the walk tries the allowed
            // lengths from there down to 3.
            if (n < 3) break;
            if (at(n).meets) good = n;
            else {
                bad = n;
                break;
            }
            step *= 2;
        }
    } else {
        bad = good;
        int step = unit;
        // (beyond 8 times its estimate, a method that has not met the tolerances will not)
        const long long limit = std::min<long long>(cap, 8 * std::max<long long>(estimate, 16));
        for (;;) {
            const long long n = static_cast<long long>(bad) + step;
            if (n > limit) {
                // A copy of the last failing design, so its taps and measured figures remain
                // available beside the failure.
                Design none = at(bad);
                none.meets = false;
                none.failure = "no length up to " + std::to_string(limit) + " taps meets the tolerances by " +
                               method_name(method) + (none.failure.empty() ? "" : " (" + none.failure + ")");
                return finish(none);
            }
            if (at(static_cast<int>(n)).meets) {
                good = static_cast<int>(n);
                break;
            }
            bad = static_cast<int>(n);
            step *= 2;
        }
    }
    // bisect between the failing and the meeting length
    while (bad != 0 && good - bad > unit) {
        int mid = bad + (good - bad) / 2;
        if (unit == 2 && mid % 2 == 0) mid++;
        if (mid <= bad || mid >= good) break;
        if (at(mid).meets) good = mid;
        else bad = mid;
    }
    // then down, one allowed length at a time, until two in a row fail
    int failures = 0;
    // Meeting the tolerances need not be monotonic in the length, for instance between odd and
    // even lengths, so one failure does not end the search. After a bisection the first length
    // here is already known to fail and comes from the map; a length that meets starts the count
    // again.
    for (int n = good - unit; n >= 3 && failures < 2; n -= unit) {
        if (at(n).meets) {
            good = n;
            failures = 0;
        } else failures++;
    }
    return finish(at(good));
}

AutoDesign shortest_auto(const Tolerances& t, int grid_density)
{
    AutoDesign a;
    const Design kaiser = shortest(Method::kaiser, t, grid_density);
    const Design remez = shortest(Method::remez, t, grid_density);
    // Least squares only matters when it is shorter than both: search below the better of them.
    int bound = 0;  // nothing to be shorter than when neither meets
    for (const Design* d : {&kaiser, &remez})
        if (d->meets) bound = bound ? std::min(bound, d->taps - 1) : d->taps - 1;
    bound = std::min(bound, max_least_squares_taps);
    // Its squared error only falls as it lengthens, so where the longest length below the bound
    // fails, no shorter one is tried.
    int top = bound % 2 == 1 ? bound : bound - 1;
    Design firls_found;
    if (top >= 3 && design_at(Method::firls, t, top, grid_density).meets) {
        firls_found = shortest(Method::firls, t, grid_density, bound);
    } else {
        firls_found.method = Method::firls;
        firls_found.estimate = estimate_of(Method::firls, t);
        firls_found.designs_tried = 1;
        firls_found.failure = "none shorter than " + std::to_string(bound + 1) + " taps";
    }
    if (!firls_found.meets && firls_found.failure.empty()) firls_found.failure = "none shorter";
    firls_found.meets = firls_found.meets && firls_found.taps <= bound;
    const Design firls = firls_found;
    a.tried = {kaiser, remez, firls};
    const Design* best = nullptr;
    // The comparison is strict, so at equal lengths the earlier in this list wins: remez before
    // kaiser.
    for (const Design* d : {&remez, &kaiser, &firls})
        if (d->meets && (!best || d->taps < best->taps)) best = d;
    // When no method meets the tolerances the remez result is still returned, with its failure, so
    // a caller must look at meets before using the taps.
    a.chosen = best ? *best : remez;
    return a;
}

}  // namespace methods
