// figures: the symmetry of the taps, and the search of the response on the analysis grid for
// the band edges and the stopbands' peak (the rules are in figures.h).
#include "analysis/figures.h"

#include <algorithm>
#include <cmath>

#include "analysis/response.h"

namespace analysis {

namespace {

// 20 log10(1/2): half the amplitude.
constexpr double half_amplitude_db = -6.020599913279624;

struct Grid {
    int points;
    double index_of(double f) const { return f * (points - 1); }
    double frequency(int i) const { return i == points - 1 ? 1.0 : static_cast<double>(i) / (points - 1); }
};

// Band [low, high] as grid indices (the points inside it).
void band_indices(const Grid& g, const Band& b, int& first, int& last)
{
    first = static_cast<int>(std::ceil(g.index_of(b.low) - 1e-9));
    last = static_cast<int>(std::floor(g.index_of(b.high) + 1e-9));
    first = std::max(0, first);
    last = std::min(g.points - 1, last);
}

// The first frequency, from `from` in direction `step`, where the gain falls below `target`.
double edge(const Grid& g, const std::vector<double>& gain, int from, int step, double target)
{
    for (int i = from + step; i >= 0 && i < g.points; i += step) {
        if (!(gain[i] < target)) continue;
        const int before = i - step;
        const double fa = g.frequency(before), fb = g.frequency(i);
        if (!std::isfinite(gain[i])) return fb;
        const double t = (gain[before] - target) / (gain[before] - gain[i]);
        return fa + t * (fb - fa);
    }
    if (!(gain[from] < target)) return NAN;
    return g.frequency(from);
}

// Every run of the grid whose gain is within half the amplitude of the peak.
std::vector<Band> found_passbands(const Grid& g, const std::vector<double>& gain)
{
    std::vector<Band> bands;
    const double peak = *std::max_element(gain.begin(), gain.end());
    if (!std::isfinite(peak)) return bands;
    const double floor = peak + half_amplitude_db;
    for (int i = 0; i < g.points;) {
        if (!(gain[i] >= floor)) {
            i++;
            continue;
        }
        int j = i, top = i;
        while (j + 1 < g.points && gain[j + 1] >= floor) {
            j++;
            if (gain[j] > gain[top]) top = j;
        }
        bands.push_back(Band{g.frequency(i), g.frequency(j), g.frequency(top), i > 0, j < g.points - 1});
        i = j + 1;
    }
    return bands;
}

}  // namespace

int analysis_points(int taps)
{
    int size = 4096;
    while (size < 2 * taps) size *= 2;
    return size + 1;
}

Figures figures_of(const std::vector<double>& taps, const std::vector<Band>& given)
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

    const Grid g{analysis_points(n)};
    const Response r = frequency_response(taps, g.points, false);
    const std::vector<double>& gain = r.gain_db;
    f.dc_gain_db = gain.front();
    f.nyquist_gain_db = gain.back();

    const std::vector<Band> bands = given.empty() ? found_passbands(g, gain) : given;
    for (const Band& b : bands) {
        PassbandFigures p;
        p.band = b;
        const int ref = static_cast<int>(std::lround(g.index_of(b.reference)));
        p.reference_gain_db = gain[ref];
        for (int side = 0; side < 2; side++) {
            const bool upward = side == 1;
            if (upward ? !b.from_high_side : !b.from_low_side) continue;
            p.minus3.push_back(Edge{edge(g, gain, ref, upward ? 1 : -1, gain[ref] - 3), upward});
            p.minus6.push_back(Edge{edge(g, gain, ref, upward ? 1 : -1, gain[ref] - 6), upward});
        }
        f.passbands.push_back(p);
    }

    if (f.linear_phase()) {
        f.delay_low = f.delay_high = 0.5 * (n - 1);
    } else {
        const std::vector<double> delay = group_delay(taps, g.points);
        bool any = false;
        for (const PassbandFigures& p : f.passbands) {
            int first, last;
            band_indices(g, p.band, first, last);
            for (int i = first; i <= last; i++) {
                if (!(gain[i] >= p.reference_gain_db - 6) || std::isnan(delay[i])) continue;
                if (!any || delay[i] < f.delay_low) f.delay_low = delay[i];
                if (!any || delay[i] > f.delay_high) f.delay_high = delay[i];
                any = true;
            }
        }
        if (!any) f.delay_low = f.delay_high = NAN;
    }

    // The stopbands: the gaps between the passbands' grid points, in rising order.
    std::vector<std::pair<int, int>> inside;
    for (const Band& b : bands) {
        int first, last;
        band_indices(g, b, first, last);
        inside.push_back({first, last});
    }
    std::sort(inside.begin(), inside.end());
    const std::vector<double>& mag = r.magnitude;
    int start = 0;
    bool after_band = false;
    auto stopband = [&](int lo, int hi, bool from_lo, bool from_hi) {
        if (lo > hi) return;
        int a = lo, b = hi;
        if (from_lo)
            while (a < hi && mag[a + 1] < mag[a]) a++;
        if (from_hi)
            while (b > lo && mag[b - 1] < mag[b]) b--;
        for (int i = a; i <= b; i++)
            if (!f.has_stopband_peak || gain[i] > f.stopband_peak_db) {
                f.has_stopband_peak = true;
                f.stopband_peak_db = gain[i];
                f.stopband_peak_frequency = g.frequency(i);
            }
    };
    for (const auto& in : inside) {
        stopband(start, in.first - 1, after_band, true);
        start = std::max(start, in.second + 1);
        after_band = true;
    }
    stopband(start, g.points - 1, after_band, false);
    return f;
}

}  // namespace analysis
