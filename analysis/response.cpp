// response: the columns of the true response, its phase unwrapped and its group delay, from
// the spectra of the taps (fourier.h).
#include "analysis/response.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "analysis/fourier.h"

namespace analysis {

namespace {

// What numpy.unwrap adds to the correction at a step d between neighbours: false (nothing) when
// the step is smaller than pi in size.
bool phase_jump(double d, double& jump)
{
    const double pi = M_PI;
    if (!(std::fabs(d) >= pi)) return false;
    // numpy: mod(d + pi, 2 pi) - pi, with the sign of the divisor (a floored remainder)
    double m = std::fmod(d + pi, 2 * pi);
    if (m < 0) m += 2 * pi;
    m -= pi;
    if (m == -pi && d > 0) m = pi;
    jump = m - d;
    return true;
}

// i h[i]: the taps whose spectrum, over the taps', gives the group delay.
std::vector<double> ramp_of(const std::vector<double>& taps)
{
    std::vector<double> ramp(taps.size());
    for (std::size_t i = 0; i < taps.size(); i++) ramp[i] = static_cast<double>(i) * taps[i];
    return ramp;
}

// The group delay at bin k from the spectra of h and of i h[i]; nan where H is 0.
double delay_at(const Spectrum& h, const Spectrum& ramp, std::size_t k)
{
    const std::complex<double> hk(h.real(k), h.imaginary(k)), rk(ramp.real(k), ramp.imaginary(k));
    return hk == 0.0 ? NAN : (rk / hk).real();
}

}  // namespace

void unwrap_phase(std::vector<double>& p)
{
    double correction = 0, jump;
    double previous = p.empty() ? 0 : p[0];
    for (std::size_t i = 1; i < p.size(); i++) {
        const double d = p[i] - previous;
        previous = p[i];
        if (phase_jump(d, jump)) correction += jump;
        p[i] += correction;
    }
}

Response frequency_response(const std::vector<double>& taps, int points, bool phase, bool spectrum)
{
    Response r;
    {
        const Spectrum s = spectrum_of(taps, points);
        std::vector<std::vector<double>*> columns = {&r.frequency, &r.magnitude, &r.gain_db};
        if (phase) columns.push_back(&r.phase);
        if (spectrum) {
            columns.push_back(&r.re);
            columns.push_back(&r.im);
        }
        size_all(columns, static_cast<std::size_t>(points));
        const double step = 1.0 / (points - 1);
        // The columns of each point depend on that point alone, each value written once.
        in_blocks(static_cast<std::size_t>(points), [&](std::size_t first, std::size_t last) {
            for (std::size_t k = first; k < last; k++) {
                const double re = s.real(k), im = s.imaginary(k);
                r.frequency[k] = k == static_cast<std::size_t>(points - 1) ? 1.0 : static_cast<double>(k) * step;
                r.magnitude[k] = std::hypot(re, im);
                r.gain_db[k] = 20 * std::log10(r.magnitude[k]);
                if (phase) r.phase[k] = std::atan2(im, re);
                if (spectrum) {
                    r.re[k] = re;
                    r.im[k] = im;
                }
            }
        });
    }  // the spectrum freed
    unwrap_phase(r.phase);
    return r;
}

std::vector<double> magnitudes(const std::vector<double>& taps, int points)
{
    std::vector<double> m;
    const Spectrum s = spectrum_of(taps, points);
    size_all({&m}, static_cast<std::size_t>(points));
    in_blocks(static_cast<std::size_t>(points), [&](std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; k++) m[k] = std::hypot(s.real(k), s.imaginary(k));
    });
    return m;
}

std::vector<double> group_delay(const std::vector<double>& taps, const Response& response)
{
    const int points = static_cast<int>(response.re.size());
    const std::vector<double> ramp = ramp_of(taps);
    Spectrum h;
    h.re = response.re;
    h.im = response.im;
    const Spectrum r = spectrum_of(ramp, points);
    std::vector<double> delay(points);
    in_blocks(static_cast<std::size_t>(points), [&](std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; k++) delay[k] = delay_at(h, r, k);
    });
    return delay;
}

std::vector<double> group_delay(const std::vector<double>& taps, int points)
{
    const std::vector<double> ramp = ramp_of(taps);
    const std::vector<Spectrum> spectra = spectra_of({&taps, &ramp}, points);
    std::vector<double> delay(points);
    in_blocks(static_cast<std::size_t>(points), [&](std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; k++) delay[k] = delay_at(spectra[0], spectra[1], k);
    });
    return delay;
}

void gain_and_slope(const std::vector<double>& taps, int points, std::vector<double>& gain,
                    std::vector<double>& slope)
{
    // The spectra of the taps and of i h[i], side by side on the helper threads (a direct sum for
    // small designs, else one plan for both transforms).
    const std::vector<double> ramp = ramp_of(taps);
    const std::vector<Spectrum> spectra = spectra_of({&taps, &ramp}, points);
    const Spectrum &h = spectra[0], &r = spectra[1];
    size_all({&gain, &slope}, static_cast<std::size_t>(points));
    in_blocks(static_cast<std::size_t>(points), [&](std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; k++) {
            const double hr = h.real(k), hi = h.imaginary(k);
            gain[k] = 10 * std::log10(hr * hr + hi * hi);
            slope[k] = hr * r.imaginary(k) - hi * r.real(k);
        }
    });
}

struct ResponseRows::Spectra {
    int points = 0;
    Spectrum h, ramp;
    std::vector<double> quantised;  // the quantised taps' magnitudes
    // Where the unwrapped phase's correction changes, and its value from there on.
    std::vector<std::pair<std::size_t, double>> corrections;
};

ResponseRows::ResponseRows(const std::vector<double>& taps, int points, std::vector<double> quantised_magnitudes)
    : ResponseRows(taps, points, nullptr)
{
    s_->quantised = std::move(quantised_magnitudes);
}

ResponseRows::ResponseRows(const std::vector<double>& taps, int points, const std::vector<double>* quantised)
    : s_(std::make_unique<Spectra>())
{
    Spectra& s = *s_;
    s.points = points;
    const std::vector<double> ramp = ramp_of(taps);
    std::vector<Spectrum> spectra = spectra_of({&taps, &ramp}, points);
    s.h = std::move(spectra[0]);
    s.ramp = std::move(spectra[1]);
    // the quantised taps' then, alone (a third transform beside the two would hold a third more
    // memory), kept as their magnitudes
    if (quantised) s.quantised = magnitudes(*quantised, points);
    // The phase unwrapped as unwrap_phase does it: the jumps between neighbours found block by
    // block on the helper threads, then added up in order, the same sums in the same order.
    const std::size_t count = static_cast<std::size_t>(points);
    std::vector<std::vector<std::pair<std::size_t, double>>> jumps((count + block_size - 1) / block_size);
    in_blocks(count, [&](std::size_t first, std::size_t last) {
        auto& found = jumps[first / block_size];
        double previous = first > 0 ? std::atan2(s.h.imaginary(first - 1), s.h.real(first - 1)) : 0;
        for (std::size_t k = first; k < last; k++) {
            const double p = std::atan2(s.h.imaginary(k), s.h.real(k));
            double jump;
            if (k > 0 && phase_jump(p - previous, jump)) found.push_back({k, jump});
            previous = p;
        }
    });
    double correction = 0;
    for (const auto& block : jumps)
        for (const auto& [k, jump] : block) {
            correction += jump;
            s.corrections.push_back({k, correction});
        }
}

ResponseRows::~ResponseRows() = default;

std::size_t ResponseRows::size() const { return static_cast<std::size_t>(s_->points); }

void ResponseRows::rows(std::size_t first, std::size_t last, const RowColumns& out) const
{
    const Spectra& s = *s_;
    const double step = 1.0 / (s.points - 1);
    // the correction in force at `first`: the last change at or before it
    auto next = std::upper_bound(s.corrections.begin(), s.corrections.end(), first,
                                 [](std::size_t k, const std::pair<std::size_t, double>& c) { return k < c.first; });
    double correction = next == s.corrections.begin() ? 0.0 : std::prev(next)->second;
    for (std::size_t k = first; k < last; k++) {
        for (; next != s.corrections.end() && next->first == k; ++next) correction = next->second;
        const std::size_t at = k - first;
        const double re = s.h.real(k), im = s.h.imaginary(k);
        out.frequency[at] = k == size() - 1 ? 1.0 : static_cast<double>(k) * step;
        out.magnitude[at] = std::hypot(re, im);
        out.gain_db[at] = 20 * std::log10(out.magnitude[at]);
        const double raw = std::atan2(im, re);
        out.phase[at] = k == 0 ? raw : raw + correction;  // the first is left as it is
        out.group_delay[at] = delay_at(s.h, s.ramp, k);
        if (out.quantised_magnitude) out.quantised_magnitude[at] = s.quantised[k];
    }
}

}  // namespace analysis
