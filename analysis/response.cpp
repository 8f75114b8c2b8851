// response: FFTW3's real-to-complex transform of the folded taps, or for small designs a direct
// sum.  Plans are made with
// FFTW_ESTIMATE: measuring would cost more than a single transform saves, and an estimated
// plan gives the same numbers on every run.  FFTW3 is loaded at the first transform, not at the
// program's start: the classic dialogue and small designs never need it.
#include "analysis/response.h"

#include "analysis/fftw_library.h"

#include <fftw3.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <complex>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <cstring>
#include <string>

#include "platform/system/helper_threads.h"

namespace analysis {

namespace {

// Runs body(first, last) over 0 .. count - 1 in blocks, each the next one no helper thread has
// taken; each element belongs to one block.
template <typename Body>
void in_blocks(std::size_t count, Body body)
{
    constexpr std::size_t block = 16384;
    std::atomic<std::size_t> next{0};
    platform::run_parts(static_cast<unsigned>(std::min<std::size_t>(count / block + 1, 8)), [&](unsigned) {
        for (std::size_t first; (first = next.fetch_add(block)) < count;) body(first, std::min(count, first + block));
    });
}

// Each vector sized to n, at once on the helper threads: their first touch of the memory and its
// zeroing are most of the cost of a large response's columns.
void size_all(const std::vector<std::vector<double>*>& list, std::size_t n)
{
    // (short columns on this thread alone: waking the helpers would cost more)
    constexpr std::size_t shared_from = 65536;
    std::atomic<std::size_t> next{0};
    platform::run_parts(n < shared_from ? 1u : static_cast<unsigned>(list.size()), [&](unsigned) {
        for (std::size_t i; (i = next++) < list.size();) list[i]->resize(n);
    });
}


// The spectrum of x folded to size 2 (points - 1), bins 0 to points - 1: FFTW3's output, or
// for small designs a direct sum's.
struct Spectrum {
    std::unique_ptr<fftw_complex, FreeTransformMemory> bins;     // the transform's, when it was made
    std::vector<double> re, im;                    // else the direct sum's
    double real(std::size_t k) const { return bins ? bins.get()[k][0] : re[k]; }
    double imaginary(std::size_t k) const { return bins ? bins.get()[k][1] : im[k]; }
};

// Summed directly: H(k) = sum x[i] e^(-j pi i k / (points - 1)), each angle taken from a table of
// one turn whose values are computed in the first octant and reflected, so that no angle's
// error grows with i or k.
void direct_half_spectrum(const std::vector<double>& x, int points, std::vector<double>& re, std::vector<double>& im)
{
    const std::size_t half = static_cast<std::size_t>(points - 1), turn = 2 * half;
    std::vector<double> c(turn), s(turn);
    for (std::size_t m = 0; m <= half; m++) {
        // pi m / half in [0, pi], from an angle of at most pi / 4: reflected about pi / 2 into
        // the first quadrant, and there about pi / 4 (cosine and sine trade places), so that
        // the angles where a value is 0 or 1 give it exactly.
        const bool upper = 2 * m > half;
        const std::size_t n = upper ? half - m : m;  // pi n / half in [0, pi / 2]
        double cosine, sine;
        if (4 * n <= half) {
            const double a = M_PI * static_cast<double>(n) / static_cast<double>(half);
            cosine = std::cos(a);
            sine = std::sin(a);
        } else {
            const double a = M_PI * static_cast<double>(half - 2 * n) / (2.0 * static_cast<double>(half));
            cosine = std::sin(a);
            sine = std::cos(a);
        }
        c[m] = upper ? -cosine : cosine;
        s[m] = sine;
        if (m > 0 && m < half) {
            c[turn - m] = c[m];
            s[turn - m] = -s[m];
        }
    }
    re.assign(points, 0.0);
    im.assign(points, 0.0);
    // Each sum is compensated (Knuth's two-sum, the rounding error of every addition kept and
    // added at the end), so that it is as close to exact as the products allow: a DC gain that
    // is 1 to the last bit comes out as 1, as the transform's tends to.
    auto two_sum = [](double& sum, double& error, double t) {
        const double next = sum + t, b = next - sum;
        error += (sum - (next - b)) + (t - b);
        sum = next;
    };
    // Four frequencies at a time: their sums are independent, so the processor overlaps them.
    constexpr std::size_t lanes = 4;
    const std::size_t count = static_cast<std::size_t>(points);
    for (std::size_t first = 0; first < count; first += lanes) {
        double r[lanes] = {}, r_error[lanes] = {}, i[lanes] = {}, i_error[lanes] = {};
        std::size_t at[lanes] = {}, k[lanes];  // at: i k modulo one turn
        for (std::size_t j = 0; j < lanes; j++) k[j] = std::min(first + j, count - 1);
        for (double v : x) {
            for (std::size_t j = 0; j < lanes; j++) {
                two_sum(r[j], r_error[j], v * c[at[j]]);
                two_sum(i[j], i_error[j], -(v * s[at[j]]));
                at[j] += k[j];
                if (at[j] >= turn) at[j] -= turn;
            }
        }
        for (std::size_t j = 0; j < lanes && first + j < count; j++) {
            re[first + j] = r[j] + r_error[j];
            im[first + j] = i[j] + i_error[j];
        }
    }
}

// The plan of the transform of `size` points.  While a KeepTransforms lives it is kept for the
// next transform of the same size (a response and its quantised response are two transforms of
// one size in a row, and a plan's making, its twiddle factors, costs about as much as its
// transform); else it goes at once, with the megabytes a large plan holds.  An estimated plan is
// the same plan however often it is made, so the numbers are those of a plan made anew; it runs
// on any arrays that transform_memory gave (they have the same alignment).
struct KeptPlan {
    std::mutex mutex;
    int keepers = 0;
    std::size_t size = 0;
    fftw_plan plan = nullptr;

    void release()
    {
        if (plan) fftw().destroy_plan(plan);
        plan = nullptr;
        size = 0;
    }
};
KeptPlan& kept_plan()
{
    static KeptPlan* kept = new KeptPlan;  // never destroyed: a plan may outlive main's statics
    return *kept;
}

// Transforms `in` into `out` (size points; arrays from transform_memory).
void transform(std::size_t size, double* in, fftw_complex* out)
{
    KeptPlan& k = kept_plan();
    std::lock_guard<std::mutex> lock(k.mutex);
    if (!k.plan || k.size != size) {
        k.release();
        k.plan = fftw().plan_dft_r2c_1d(static_cast<int>(size), in, out, FFTW_ESTIMATE);
        if (!k.plan)
            throw std::runtime_error("FFTW could not plan the transform of the response (" + std::to_string(size) +
                                     " points)");
        k.size = size;
    }
    fftw().execute_dft_r2c(k.plan, in, out);
    if (k.keepers == 0) k.release();
}

Spectrum spectrum_of(const std::vector<double>& x, int points)
{
    Spectrum s;
    if (static_cast<double>(x.size()) * points <= direct_sum_limit) {
        direct_half_spectrum(x, points, s.re, s.im);
        return s;
    }
    const std::size_t size = 2 * static_cast<std::size_t>(points - 1);
    std::unique_ptr<double, FreeTransformMemory> in(static_cast<double*>(transform_memory(sizeof(double) * size, size)));
    s.bins.reset(static_cast<fftw_complex*>(transform_memory(sizeof(fftw_complex) * (size / 2 + 1), size)));
    double* folded = in.get();
    in_blocks(size, [&](std::size_t first, std::size_t last) { std::fill(folded + first, folded + last, 0.0); });
    for (std::size_t i = 0; i < x.size(); i++) folded[i % size] += x[i];
    transform(size, in.get(), s.bins.get());
    return s;  // the input freed: only the bins are kept
}

// The same spectrum as two columns.
void half_spectrum(const std::vector<double>& x, int points, std::vector<double>& re, std::vector<double>& im)
{
    Spectrum s = spectrum_of(x, points);
    if (!s.bins) {
        re.swap(s.re);
        im.swap(s.im);
        return;
    }
    size_all({&re, &im}, static_cast<std::size_t>(points));
    in_blocks(static_cast<std::size_t>(points), [&](std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; k++) {
            re[k] = s.real(k);
            im[k] = s.imaginary(k);
        }
    });
}

}  // namespace

void unwrap_phase(std::vector<double>& p)
{
    const double pi = M_PI;
    double correction = 0;
    double previous = p.empty() ? 0 : p[0];
    for (std::size_t i = 1; i < p.size(); i++) {
        const double d = p[i] - previous;
        previous = p[i];
        // numpy: mod(d + pi, 2 pi) - pi, with the sign of the divisor (a floored remainder)
        double m = std::fmod(d + pi, 2 * pi);
        if (m < 0) m += 2 * pi;
        m -= pi;
        if (m == -pi && d > 0) m = pi;
        if (std::fabs(d) >= pi) correction += m - d;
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

KeepTransforms::KeepTransforms()
{
    KeptPlan& k = kept_plan();
    std::lock_guard<std::mutex> lock(k.mutex);
    k.keepers++;
}

KeepTransforms::~KeepTransforms()
{
    KeptPlan& k = kept_plan();
    std::lock_guard<std::mutex> lock(k.mutex);
    if (--k.keepers == 0) k.release();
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
    std::vector<double> ramp(taps.size());
    for (std::size_t i = 0; i < taps.size(); i++) ramp[i] = static_cast<double>(i) * taps[i];
    std::vector<double> rr, ri;
    half_spectrum(ramp, points, rr, ri);
    std::vector<double> delay(points);
    for (int k = 0; k < points; k++) {
        const std::complex<double> h(response.re[k], response.im[k]), r(rr[k], ri[k]);
        delay[k] = h == 0.0 ? NAN : (r / h).real();
    }
    return delay;
}

std::vector<double> group_delay(const std::vector<double>& taps, int points)
{
    std::vector<double> ramp(taps.size());
    for (std::size_t i = 0; i < taps.size(); i++) ramp[i] = static_cast<double>(i) * taps[i];
    std::vector<double> hr, hi, rr, ri;
    half_spectrum(taps, points, hr, hi);
    half_spectrum(ramp, points, rr, ri);
    std::vector<double> delay(points);
    for (int k = 0; k < points; k++) {
        const std::complex<double> h(hr[k], hi[k]), r(rr[k], ri[k]);
        delay[k] = h == 0.0 ? NAN : (r / h).real();
    }
    return delay;
}

void gain_and_slope(const std::vector<double>& taps, int points, std::vector<double>& gain,
                    std::vector<double>& slope)
{
    // The spectra of the taps and of i h[i], side by side on the helper threads (a direct sum for
    // small designs, else one kept plan for both transforms).
    std::vector<double> ramp(taps.size());
    for (std::size_t i = 0; i < taps.size(); i++) ramp[i] = static_cast<double>(i) * taps[i];
    Spectrum h, r;
    {
        KeepTransforms keep;
        platform::run_parts(2, [&](unsigned part) {
            if (part == 0) h = spectrum_of(taps, points);
            else r = spectrum_of(ramp, points);
        });
    }
    size_all({&gain, &slope}, static_cast<std::size_t>(points));
    in_blocks(static_cast<std::size_t>(points), [&](std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; k++) {
            const double hr = h.real(k), hi = h.imaginary(k);
            gain[k] = 10 * std::log10(hr * hr + hi * hi);
            slope[k] = hr * r.imaginary(k) - hi * r.real(k);
        }
    });
}

}  // namespace analysis
