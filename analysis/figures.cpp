// figures: the symmetry of the taps; the search of the dense response for the passbands, their
// edges and ripple, the stopbands and their peaks; and the refinement of each on the true
// response summed directly (the rules are in figures.h).
#include "analysis/figures.h"

#include <algorithm>
#include <cmath>

#include "analysis/response.h"

namespace analysis {

namespace {

// 20 log10(1/2): half the amplitude.
constexpr double half_amplitude_db = -6.020599913279624;

// The true response at any frequency, by Horner's rule in z = e^(-j pi f).
struct TrueResponse {
    const std::vector<double>& h;

    double magnitude(double f) const
    {
        // H(z) = sum over r < 4 of z^r P_r(z^4), each P_r by Horner's rule in w = z^4: four
        // independent chains of multiplications instead of one
        const std::size_t n = h.size();
        if (n == 0) return 0;
        const double wr = std::cos(4 * M_PI * f), wi = -std::sin(4 * M_PI * f);
        double ar[4] = {0, 0, 0, 0}, ai[4] = {0, 0, 0, 0};
        std::size_t top = (n - 1) / 4 * 4;  // the first index of the last group of four
        for (std::size_t base = top + 4; base > 0;) {
            base -= 4;
            for (int r = 0; r < 4; r++) {
                const double x = ar[r] * wr - ai[r] * wi;
                ai[r] = ar[r] * wi + ai[r] * wr;
                ar[r] = x + (base + r < n ? h[base + r] : 0.0);
            }
        }
        double sr = 0, si = 0;
        const double zr = std::cos(M_PI * f), zi = -std::sin(M_PI * f);
        for (int r = 3; r >= 0; r--) {
            // (s * z) + P_r, z = e^(-j pi f)
            const double x = sr * zr - si * zi;
            si = sr * zi + si * zr + ai[r];
            sr = x + ar[r];
        }
        return std::hypot(sr, si);
    }
    double gain(double f) const { return 20 * std::log10(magnitude(f)); }
    // The group delay in samples, Re(sum i h[i] z^i / H); nan where H is 0.
    double delay(double f) const
    {
        const std::size_t n = h.size();
        if (n == 0) return NAN;
        const double zr = std::cos(M_PI * f), zi = -std::sin(M_PI * f);
        double ar = h[n - 1], ai = 0, br = static_cast<double>(n - 1) * h[n - 1], bi = 0;
        for (std::size_t i = n - 1; i-- > 0;) {
            const double r = ar * zr - ai * zi, s = br * zr - bi * zi;
            ai = ar * zi + ai * zr;
            bi = br * zi + bi * zr;
            ar = r + h[i];
            br = s + static_cast<double>(i) * h[i];
        }
        const double m = ar * ar + ai * ai;
        return m == 0 ? NAN : (br * ar + bi * ai) / m;
    }
};

struct Grid {
    int points;
    double step() const { return 1.0 / (points - 1); }
    double frequency(int i) const { return i == points - 1 ? 1.0 : static_cast<double>(i) / (points - 1); }
    int index_of(double f) const { return std::clamp(static_cast<int>(std::lround(f * (points - 1))), 0, points - 1); }
};

struct Extremum {
    double frequency, gain_db;
};

// The greatest (sign 1) or least (sign -1) gain on [a, b], by golden-section search until the
// bracket is a thousandth of the grid's step; the ends count too.
Extremum refine(const TrueResponse& t, double a, double b, int sign, double step)
{
    a = std::max(0.0, a);
    b = std::min(1.0, b);
    const double r = 0.6180339887498949;
    auto value = [&](double f) {
        const double g = t.gain(f);
        return std::isnan(g) ? -INFINITY : sign * g;
    };
    double c = b - r * (b - a), d = a + r * (b - a);
    double vc = value(c), vd = value(d);
    while (b - a > 1e-3 * step) {
        if (vc >= vd) {
            b = d;
            d = c;
            vd = vc;
            c = b - r * (b - a);
            vc = value(c);
        } else {
            a = c;
            c = d;
            vc = vd;
            d = a + r * (b - a);
            vd = value(d);
        }
    }
    Extremum best{c, vc};
    if (vd > best.gain_db) best = {d, vd};
    for (double end : {a, b}) {
        const double v = value(end);
        if (v > best.gain_db) best = {end, v};
    }
    best.gain_db *= sign;
    return best;
}

// The frequency between `a` (gain at or above `target`) and `b` (below it) where the gain equals
// `target`: the Illinois form of the false position, to 1e-9 relative.
double root(const TrueResponse& t, double a, double b, double target)
{
    auto value = [&](double f) {
        const double g = t.gain(f);
        return (std::isfinite(g) ? g : -1e300) - target;
    };
    double fa = value(a), fb = value(b);
    if (!(fa >= 0)) return a;
    if (!(fb < 0)) return b;
    int side = 0;
    for (int k = 0; k < 200; k++) {
        if (std::fabs(b - a) <= 1e-10 * std::max(std::fabs(a), std::fabs(b))) break;
        double m = fb < -1e200 ? 0.5 * (a + b) : (a * fb - b * fa) / (fb - fa);
        if (!(m > std::min(a, b) && m < std::max(a, b))) m = 0.5 * (a + b);
        const double fm = value(m);
        if (fm >= 0) {
            a = m;
            fa = fm;
            if (side == 1) fb *= 0.5;
            side = 1;
        } else {
            b = m;
            fb = fm;
            if (side == -1) fa *= 0.5;
            side = -1;
        }
    }
    return 0.5 * (a + b);
}

// Every run of the grid whose gain is within half the amplitude of the peak, as grid indices.
std::vector<std::pair<int, int>> found_runs(const Grid& g, const std::vector<double>& gain)
{
    std::vector<std::pair<int, int>> runs;
    double peak = -INFINITY;
    for (double v : gain)
        if (v > peak) peak = v;
    if (!std::isfinite(peak)) return runs;
    const double floor = peak + half_amplitude_db;
    for (int i = 0; i < g.points;) {
        if (!(gain[i] >= floor)) {
            i++;
            continue;
        }
        int j = i;
        while (j + 1 < g.points && gain[j + 1] >= floor) j++;
        runs.push_back({i, j});
        i = j + 1;
    }
    return runs;
}

// The gain at DC and at Nyquist, summed pairwise from both ends: taps that are exactly
// symmetric or antisymmetric cancel exactly where linear phase puts a zero.
double end_gain(const std::vector<double>& h, bool nyquist)
{
    const std::size_t n = h.size();
    double sum = 0;
    for (std::size_t i = 0, j = n; i < j;) {
        j--;
        const double si = nyquist && (i & 1) ? -1 : 1, sj = nyquist && (j & 1) ? -1 : 1;
        sum += i == j ? si * h[i] : si * h[i] + sj * h[j];
        i++;
    }
    return 20 * std::log10(std::fabs(sum));
}

// The largest gain over [lo, hi] (fractions of Nyquist): the ends, and the grid's local maxima
// inside refined (those within 0.5 dB of the greatest of them).
Extremum peak_over(const TrueResponse& t, const Grid& g, const std::vector<double>& gain, const std::vector<double>& slope,
                   double lo, double hi)
{
    // of peaks within 1e-4 dB of each other (a symmetric response's), the lowest in frequency
    auto better = [](const Extremum& e, const Extremum& best) {
        return e.gain_db > best.gain_db + 1e-4 ||
               (e.gain_db >= best.gain_db - 1e-4 && e.frequency < best.frequency) || std::isinf(best.gain_db);
    };
    Extremum best{lo, t.gain(lo)};
    if (std::isnan(best.gain_db)) best.gain_db = -INFINITY;
    const Extremum at_hi{hi, t.gain(hi)};
    if (!std::isnan(at_hi.gain_db) && better(at_hi, best) && at_hi.gain_db > -INFINITY) best = at_hi;
    const int first = std::max(1, static_cast<int>(std::ceil(lo * (g.points - 1)))),
              last = std::min(g.points - 2, static_cast<int>(std::floor(hi * (g.points - 1))));
    std::vector<int> maxima;
    double top = -INFINITY;
    for (int i = first; i <= last; i++)
        if (slope[i] > 0 && slope[i + 1] <= 0) {
            // the maximum lies between i and i + 1: the greater of the two stands for it
            const int m = gain[i + 1] > gain[i] ? i + 1 : i;
            maxima.push_back(m);
            top = std::max(top, gain[m]);
        }
    // an end of the whole band is a maximum of its own when the gain rises towards it
    if (first == 1 && lo <= 0 && gain[0] > gain[1]) top = std::max(top, gain[0]);
    if (last == g.points - 2 && hi >= 1 && gain[g.points - 1] > gain[g.points - 2]) top = std::max(top, gain.back());
    std::sort(maxima.begin(), maxima.end(), [&](int a, int b) { return gain[a] > gain[b]; });
    for (std::size_t k = 0; k < maxima.size() && k < 8 && gain[maxima[k]] >= top - 0.5; k++) {
        const int i = maxima[k];
        const Extremum e = refine(t, std::max(lo, g.frequency(std::max(0, i - 1))),
                                  std::min(hi, g.frequency(std::min(g.points - 1, i + 1))), 1, g.step());
        if (better(e, best)) best = e;
    }
    return best;
}

}  // namespace

double gain_at(const std::vector<double>& taps, double fraction) { return TrueResponse{taps}.gain(fraction); }

int analysis_points(int taps)
{
    int size = 4096;
    while (size < (taps > 8192 ? 8 : 16) * taps) size *= 2;
    return size + 1;
}

Figures figures_of(const std::vector<double>& taps, const std::vector<Band>& given, const FigureRequest& request)
{
    Figures f;
    const int n = static_cast<int>(taps.size());
    f.taps = n;
    double largest = 0;
    for (double v : taps) largest = std::max(largest, std::fabs(v));
    const double tolerance = 1e-9 * largest;
    f.symmetric = f.antisymmetric = true;
    for (int i = 0; i < n; i++) {
        if (!(std::fabs(taps[i] - taps[n - 1 - i]) <= tolerance)) f.symmetric = false;
        if (!(std::fabs(taps[i] + taps[n - 1 - i]) <= tolerance)) f.antisymmetric = false;
    }
    if (f.symmetric) f.antisymmetric = false;

    const TrueResponse t{taps};
    const Grid g{analysis_points(n)};
    std::vector<double> gain, slope;
    gain_and_slope(taps, g.points, gain, slope);
    // the slope's sign of |H| at every grid point, so that an extremum between two points whose
    // gains alone do not show it (a shallow bump on a steep slope) is still found
    auto maximum_at = [&](int i, int step) {  // walking by `step`, the gain turns down at i
        return step * slope[i] > 0 && step * slope[i + step] <= 0;
    };
    auto minimum_at = [&](int i, int step) { return step * slope[i] < 0 && step * slope[i + step] >= 0; };
    f.dc_gain_db = end_gain(taps, false);
    f.nyquist_gain_db = end_gain(taps, true);
    // the zeros linear phase puts at DC and Nyquist are zeros, whatever rounding left in the taps
    if (f.antisymmetric) f.dc_gain_db = -INFINITY;
    if ((f.symmetric && n % 2 == 0) || (f.antisymmetric && n % 2 == 1)) f.nyquist_gain_db = -INFINITY;

    // the passbands as grid runs
    std::vector<std::pair<int, int>> runs;
    std::vector<Band> bands;
    if (given.empty()) {
        runs = found_runs(g, gain);
        for (const auto& run : runs) {
            Band b{g.frequency(run.first), g.frequency(run.second), 0, run.first > 0, run.second < g.points - 1};
            if (run.first == 0) b.reference = 0;
            else if (run.second == g.points - 1) b.reference = 1;
            else {
                // the middle of the run, between the refined points where the gain crosses half
                // the peak's amplitude (the peak of a flat top is any of its ripple's maxima)
                double peak = -INFINITY;
                for (double v : gain) peak = std::max(peak, v);
                const double floor = peak + half_amplitude_db;
                const double low = root(t, g.frequency(run.first), g.frequency(run.first - 1), floor);
                const double high = root(t, g.frequency(run.second), g.frequency(run.second + 1), floor);
                b.reference = 0.5 * (low + high);
            }
            bands.push_back(b);
        }
    } else {
        bands = given;
        for (const Band& b : bands) {
            int first = static_cast<int>(std::ceil(b.low * (g.points - 1) - 1e-9));
            int last = static_cast<int>(std::floor(b.high * (g.points - 1) + 1e-9));
            runs.push_back({std::max(0, first), std::min(g.points - 1, last)});
        }
    }

    for (const Band& b : bands) {
        PassbandFigures p;
        p.band = b;
        p.reference_gain_db = t.gain(b.reference);
        const int ref = g.index_of(b.reference);
        double high = p.reference_gain_db, low = p.reference_gain_db;
        std::vector<int> last_extremum;  // per searched side
        std::vector<int> sides;
        for (int side = 0; side < 2; side++) {
            const bool upward = side == 1;
            if (upward ? !b.from_high_side : !b.from_low_side) continue;
            const int step = upward ? 1 : -1;
            sides.push_back(step);
            for (double drop : {3.0, 6.0}) {
                const double target = p.reference_gain_db - drop;
                double edge = NAN;
                for (int i = ref + step; i >= 0 && i < g.points; i += step)
                    if (gain[i] < target) {
                        edge = root(t, g.frequency(i - step), g.frequency(i), target);
                        break;
                    }
                (drop == 3.0 ? p.minus3 : p.minus6).push_back(Edge{edge, upward});
            }
            // the ripple: the turns of the gain met before the -3 dB point, each confirmed by a
            // swing of a thousandth of a decibel away from it (a tenth of the printed digit), so
            // that a shoulder of the slope is not taken for a turn; the greatest and least refined
            struct Turn {
                int at;        // the extremum lies between at and at + step (the reference: at ref)
                double gain;   // the grid's gain there
                bool maximum;
            };
            std::vector<Turn> seen{{ref, p.reference_gain_db, true}};
            int stop = -1;
            for (int i = ref + step; i >= 1 && i <= g.points - 2; i += step) {
                if (!(gain[i] >= p.reference_gain_db - 3)) {
                    stop = i;
                    break;
                }
                if (maximum_at(i, step)) seen.push_back({i, std::max(gain[i], gain[i + step]), true});
                else if (minimum_at(i, step)) seen.push_back({i, std::min(gain[i], gain[i + step]), false});
            }
            if (stop >= 0) seen.push_back({stop, gain[stop], false});
            const double swing = 1e-3;
            std::vector<int> maxima, minima;
            int last = -1;
            auto confirm = [&](const Turn& turn, bool maximum) {
                if (turn.at == ref) return;
                (maximum ? maxima : minima).push_back(turn.at);
                last = turn.at;
            };
            Turn top = seen[0], bottom = seen[0];
            int direction = 0;
            for (std::size_t k = 1; k < seen.size(); k++) {
                const Turn& v = seen[k];
                if (direction == 0) {
                    if (v.gain > top.gain) top = v;
                    if (v.gain < bottom.gain) bottom = v;
                    if (top.gain - v.gain >= swing) {
                        confirm(top, true);
                        direction = -1;
                        bottom = v;
                    } else if (v.gain - bottom.gain >= swing) {
                        confirm(bottom, false);
                        direction = 1;
                        top = v;
                    }
                } else if (direction < 0) {
                    if (v.gain < bottom.gain) bottom = v;
                    else if (v.gain - bottom.gain >= swing) {
                        confirm(bottom, false);
                        direction = 1;
                        top = v;
                    }
                } else {
                    if (v.gain > top.gain) top = v;
                    else if (top.gain - v.gain >= swing) {
                        confirm(top, true);
                        direction = -1;
                        bottom = v;
                    }
                }
            }
            // a ripple dips and rises again: a side without a confirmed dip has none
            if (minima.empty()) {
                maxima.clear();
                last = -1;
            }
            last_extremum.push_back(last);
            auto grid_gain = [&](int i, bool maximum) {
                return maximum ? std::max(gain[i], gain[i + step]) : std::min(gain[i], gain[i + step]);
            };
            std::sort(maxima.begin(), maxima.end(), [&](int a, int c) { return grid_gain(a, true) > grid_gain(c, true); });
            std::sort(minima.begin(), minima.end(), [&](int a, int c) { return grid_gain(a, false) < grid_gain(c, false); });
            auto around = [&](int i, int sign) {
                const int a = std::max(0, std::min(i, i + step) - 1), b = std::min(g.points - 1, std::max(i, i + step) + 1);
                return refine(t, g.frequency(a), g.frequency(b), sign, g.step()).gain_db;
            };
            for (std::size_t k = 0; k < maxima.size() && k < 4; k++) high = std::max(high, around(maxima[k], 1));
            for (std::size_t k = 0; k < minima.size() && k < 4; k++) low = std::min(low, around(minima[k], -1));
            if (last >= 0) p.has_ripple = true;
        }
        p.ripple_high_db = high;
        p.ripple_low_db = low;
        p.ripple_db = high - low;
        // the edges: walking outward from the ripple's last extremum, where the gain first falls
        // below the ripple's least gain
        for (std::size_t s = 0; s < sides.size(); s++) {
            const int step = sides[s];
            double edge = p.minus3[s].frequency;
            if (last_extremum[s] >= 0 && low < p.reference_gain_db) {
                edge = NAN;
                for (int i = last_extremum[s] + step; i >= 0 && i < g.points; i += step)
                    if (gain[i] < low) {
                        edge = root(t, g.frequency(i - step), g.frequency(i), low);
                        break;
                    }
            }
            p.edges.push_back(Edge{edge, step > 0});
        }
        f.passbands.push_back(p);
    }

    if (f.linear_phase()) {
        f.delay_low = f.delay_high = 0.5 * (n - 1);
    } else {
        const std::vector<double> delay = group_delay(taps, g.points);
        bool any = false;
        for (const PassbandFigures& p : f.passbands) {
            double lo = p.band.low, hi = p.band.high;
            for (const Edge& e : p.minus3)
                if (!std::isnan(e.frequency)) (e.upward ? hi : lo) = e.frequency;
            for (int i = g.index_of(lo); i <= g.index_of(hi); i++) {
                const double fi = g.frequency(i);
                if (fi < lo || fi > hi || std::isnan(delay[i])) continue;
                if (!any || delay[i] < f.delay_low) f.delay_low = delay[i];
                if (!any || delay[i] > f.delay_high) f.delay_high = delay[i];
                any = true;
            }
        }
        // at the band's ends, where the delay of a filter that is not linear phase often peaks,
        // summed directly
        for (const PassbandFigures& p : f.passbands) {
            std::vector<double> ends;
            if (!p.band.from_low_side) ends.push_back(0);
            if (!p.band.from_high_side) ends.push_back(1);
            for (const Edge& e : p.minus3)
                if (!std::isnan(e.frequency)) ends.push_back(e.frequency);
            for (double at : ends) {
                const double d = t.delay(at);
                if (std::isnan(d)) continue;
                if (!any || d < f.delay_low) f.delay_low = d;
                if (!any || d > f.delay_high) f.delay_high = d;
                any = true;
            }
        }
        if (!any) f.delay_low = f.delay_high = NAN;
    }

    // The stopbands: the gaps between the runs, in rising order, each with the passband edge on
    // the side it meets.
    std::vector<std::size_t> order(runs.size());
    for (std::size_t i = 0; i < order.size(); i++) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return runs[a] < runs[b]; });
    // the passband edge facing each gap side: per band and side
    auto band_edge = [&](std::size_t band, bool upward) -> double {
        for (const Edge& e : f.passbands[band].edges)
            if (e.upward == upward) return e.frequency;
        return NAN;
    };
    auto gap = [&](int lo, int hi, long below, long above) {
        if (lo > hi) return;
        int a = lo, b = hi;
        // a null is a minimum the gain then rises from by a decibel at least (not a shoulder
        // of the slope)
        auto null_from = [&](int i, int end, int step) {
            for (;;) {
                while (i != end && !minimum_at(i, step)) i += step;
                if (i == end || i + step == end) return end;  // the gain falls to the gap's end
                int top = i + step;
                while (top != end && step * slope[top] > 0) top += step;
                // the minimum lies between i and i + step: its depth refined, the top's the grid's
                const double bottom =
                    refine(t, g.frequency(std::max(0, std::min(i, i + step) - 1)),
                           g.frequency(std::min(g.points - 1, std::max(i, i + step) + 1)), -1, g.step())
                        .gain_db;
                const double peak = refine(t, g.frequency(std::max(0, std::min(top, top - step) - 1)),
                                           g.frequency(std::min(g.points - 1, std::max(top, top - step) + 1)), 1, g.step())
                                        .gain_db;
                if (peak - bottom >= 1 || std::isinf(bottom)) return i;
                i = top;
            }
        };
        if (below >= 0) a = null_from(lo, hi, 1);
        if (above >= 0) b = null_from(hi, lo, -1);
        // a gap with one passband whose gain only falls to its far end has no stopband
        if (below >= 0 && above < 0 && a == hi && hi == g.points - 1) return;
        if (above >= 0 && below < 0 && b == lo && lo == 0) return;
        double start_lo = 0, start_hi = 1;
        if (below >= 0)
            start_lo = refine(t, g.frequency(std::max(0, a - 1)), g.frequency(std::min(g.points - 1, a + 2)), -1, g.step())
                           .frequency;
        if (above >= 0)
            start_hi = refine(t, g.frequency(std::max(0, b - 2)), g.frequency(std::min(g.points - 1, b + 1)), -1, g.step())
                           .frequency;
        if (start_lo > start_hi) std::swap(start_lo, start_hi);
        const Extremum peak = peak_over(t, g, gain, slope, start_lo, start_hi);
        f.stopbands.push_back(StopbandFigures{start_lo, start_hi, peak.gain_db, peak.frequency});
        if (below >= 0) {
            const double e = band_edge(static_cast<std::size_t>(below), true);
            if (!std::isnan(e)) f.transitions.push_back({e, start_lo});
        }
        if (above >= 0) {
            const double e = band_edge(static_cast<std::size_t>(above), false);
            if (!std::isnan(e)) f.transitions.push_back({e, start_hi});
        }
    };
    int start = 0;
    long previous = -1;
    for (std::size_t k : order) {
        gap(start, runs[k].first - 1, previous, static_cast<long>(k));
        start = std::max(start, runs[k].second + 1);
        previous = static_cast<long>(k);
    }
    gap(start, g.points - 1, previous, -1);
    for (const StopbandFigures& s : f.stopbands)
        if (!f.has_stopband_peak || s.peak_db > f.stopband_peak_db + 1e-4) {
            f.has_stopband_peak = true;
            f.stopband_peak_db = s.peak_db;
            f.stopband_peak_frequency = s.peak_frequency;
        }

    // from the edges asked for: two edges in one gap are one band, any other edge runs away from
    // the passband below it to the next passband (or Nyquist), or down to DC when none is below
    const std::vector<double>& edges = request.stopband_edges;
    auto next_band_above = [&](double x) {
        double end = 1;
        for (const Band& b : bands)
            if (b.low > x) end = std::min(end, b.low);
        return end;
    };
    for (std::size_t i = 0; i < edges.size(); i++) {
        const double e = edges[i];
        double lo, hi;
        bool below = false;
        for (const Band& b : bands)
            if (b.low < e) below = true;
        if (i + 1 < edges.size() && edges[i + 1] > e && next_band_above(e) >= edges[i + 1] && below &&
            bands.size() > 1 && next_band_above(e) < 1) {
            lo = e;
            hi = edges[++i];
        } else if (below) {
            lo = e;
            hi = next_band_above(e);
        } else {
            lo = 0;
            hi = e;
        }
        const Extremum peak = peak_over(t, g, gain, slope, lo, hi);
        f.from_edges.push_back(EdgeFigures{e, lo, hi, peak.gain_db, peak.frequency});
    }
    return f;
}

std::vector<CutoffWarning> unrealised_cutoffs(const std::vector<double>& taps, const Figures& f,
                                              const std::vector<double>& cutoffs)
{
    std::vector<CutoffWarning> out;
    for (double c : cutoffs) {
        // the passband nearest the cutoff gives the reference
        const PassbandFigures* nearest = nullptr;
        double distance = INFINITY;
        for (const PassbandFigures& p : f.passbands) {
            const double d = c < p.band.low ? p.band.low - c : c > p.band.high ? c - p.band.high : 0;
            if (d < distance) {
                distance = d;
                nearest = &p;
            }
        }
        const double g = nearest ? gain_at(taps, c) - nearest->reference_gain_db : -INFINITY;
        if (nearest && std::fabs(g - half_amplitude_db) <= 1) continue;
        double minus6 = NAN;
        if (nearest)
            for (const Edge& e : nearest->minus6)
                if (!std::isnan(e.frequency) && (std::isnan(minus6) || std::fabs(e.frequency - c) < std::fabs(minus6 - c)))
                    minus6 = e.frequency;
        // the -6 dB point within half of 1/n of the cutoff: close enough for so few taps
        if (!std::isnan(minus6) && std::fabs(minus6 - c) <= 0.5 / static_cast<double>(taps.size())) continue;
        out.push_back(CutoffWarning{c, g, minus6});
    }
    return out;
}

}  // namespace analysis
