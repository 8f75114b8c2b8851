// response: FFTW3's real-to-complex transform of the folded taps.  Plans are made with
// FFTW_ESTIMATE: measuring would cost more than a single transform saves, and an estimated
// plan gives the same numbers on every run.  FFTW3 is loaded at the first transform, not at the
// program's start: the classic dialogue never needs it.
#include "analysis/response.h"

#include <fftw3.h>
#include <pthread.h>
#include <signal.h>

#include <cmath>
#include <complex>
#include <memory>
#include <stdexcept>
#include <cstring>
#include <string>
#include <thread>

#include "platform/system/shared_library.h"

namespace analysis {

namespace {

struct Fftw {
    decltype(&fftw_malloc) malloc = nullptr;
    decltype(&fftw_free) free = nullptr;
    decltype(&fftw_plan_dft_r2c_1d) plan_dft_r2c_1d = nullptr;
    decltype(&fftw_execute) execute = nullptr;
    decltype(&fftw_execute_dft_r2c) execute_dft_r2c = nullptr;
    decltype(&fftw_destroy_plan) destroy_plan = nullptr;
};

// FFTW3's functions, loaded at the first call; a failure to load it is the run's failure.
const Fftw& fftw()
{
    static std::string failure;
    static Fftw found;
    static const bool loaded = platform::load_library(
        "libfftw3.so.3",
        {platform::library_function("fftw_malloc", found.malloc), platform::library_function("fftw_free", found.free),
         platform::library_function("fftw_plan_dft_r2c_1d", found.plan_dft_r2c_1d),
         platform::library_function("fftw_execute", found.execute),
         platform::library_function("fftw_execute_dft_r2c", found.execute_dft_r2c),
         platform::library_function("fftw_destroy_plan", found.destroy_plan)},
        failure);
    if (!loaded) throw std::runtime_error(failure);
    return found;
}

struct FftwFree {
    void operator()(void* p) const { fftw().free(p); }
};

// The spectrum of x folded to size 2 (points - 1), bins 0 to points - 1.
void half_spectrum(const std::vector<double>& x, int points, std::vector<double>& re, std::vector<double>& im)
{
    const std::size_t size = 2 * static_cast<std::size_t>(points - 1);
    std::unique_ptr<double, FftwFree> in(static_cast<double*>(fftw().malloc(sizeof(double) * size)));
    std::unique_ptr<fftw_complex, FftwFree> out(
        static_cast<fftw_complex*>(fftw().malloc(sizeof(fftw_complex) * (size / 2 + 1))));
    fftw_plan plan = fftw().plan_dft_r2c_1d(static_cast<int>(size), in.get(), out.get(), FFTW_ESTIMATE);
    double* folded = in.get();
    for (std::size_t i = 0; i < size; i++) folded[i] = 0;
    for (std::size_t i = 0; i < x.size(); i++) folded[i % size] += x[i];
    fftw().execute(plan);
    fftw().destroy_plan(plan);
    re.resize(points);
    im.resize(points);
    for (int k = 0; k < points; k++) {
        re[k] = out.get()[k][0];
        im[k] = out.get()[k][1];
    }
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

Response frequency_response(const std::vector<double>& taps, int points, bool phase)
{
    Response r;
    half_spectrum(taps, points, r.re, r.im);
    r.frequency.resize(points);
    r.magnitude.resize(points);
    r.gain_db.resize(points);
    if (phase) r.phase.resize(points);
    const double step = 1.0 / (points - 1);
    for (int k = 0; k < points; k++) {
        r.frequency[k] = k == points - 1 ? 1.0 : k * step;
        r.magnitude[k] = std::hypot(r.re[k], r.im[k]);
        r.gain_db[k] = 20 * std::log10(r.magnitude[k]);
        if (phase) r.phase[k] = std::atan2(r.im[k], r.re[k]);
    }
    unwrap_phase(r.phase);
    return r;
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
    // one plan, two transforms in place (the taps and i h[i]), the second on a thread of its own
    const std::size_t size = 2 * static_cast<std::size_t>(points - 1);
    const std::size_t room = 2 * (size / 2 + 1);  // doubles: the half spectrum in the input's place
    std::unique_ptr<double, FftwFree> a(static_cast<double*>(fftw().malloc(sizeof(double) * room)));
    std::unique_ptr<double, FftwFree> b(static_cast<double*>(fftw().malloc(sizeof(double) * room)));
    fftw_plan plan = fftw().plan_dft_r2c_1d(static_cast<int>(size), a.get(), reinterpret_cast<fftw_complex*>(a.get()),
                                            FFTW_ESTIMATE);
    auto transform = [&](double* x, bool weighted) {
        std::memset(x, 0, sizeof(double) * room);
        for (std::size_t i = 0; i < taps.size(); i++) x[i % size] += weighted ? static_cast<double>(i) * taps[i] : taps[i];
        fftw().execute_dft_r2c(plan, x, reinterpret_cast<fftw_complex*>(x));
    };
    // started with every signal blocked, so that signals stay with the main thread
    sigset_t all, saved;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &saved);
    std::thread second([&] { transform(b.get(), true); });
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    transform(a.get(), false);
    second.join();
    fftw().destroy_plan(plan);
    const fftw_complex* H = reinterpret_cast<const fftw_complex*>(a.get());
    const fftw_complex* R = reinterpret_cast<const fftw_complex*>(b.get());
    gain.resize(points);
    slope.resize(points);
    for (int k = 0; k < points; k++) {
        gain[k] = 10 * std::log10(H[k][0] * H[k][0] + H[k][1] * H[k][1]);
        slope[k] = H[k][0] * R[k][1] - H[k][1] * R[k][0];
    }
}

}  // namespace analysis
