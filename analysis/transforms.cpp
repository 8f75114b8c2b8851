// transforms: FFTW3's complex plans made with FFTW_ESTIMATE (the same numbers on every run, and
// no time spent measuring for a transform made once).
#include "analysis/transforms.h"

#include "analysis/fftw_library.h"

#include <fftw3.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>


namespace analysis {

namespace {


std::vector<std::complex<double>> transform(const std::vector<std::complex<double>>& x, int sign)
{
    const std::size_t n = x.size();
    // An empty sequence returns here, before any memory is requested or a plan of zero points is
    // asked for.
    if (n == 0) return {};
    std::unique_ptr<fftw_complex, FreeTransformMemory> in(
        static_cast<fftw_complex*>(transform_memory(sizeof(fftw_complex) * n, n)));
    std::unique_ptr<fftw_complex, FreeTransformMemory> out(
        static_cast<fftw_complex*>(transform_memory(sizeof(fftw_complex) * n, n)));
    fftw_plan plan;
    {
        // FFTW's planner keeps shared state, so making and destroying plans both take this lock;
        // only execution may run outside it.
        std::lock_guard<std::mutex> planner(fftw_planner());
        plan = fftw().plan_dft_1d(static_cast<int>(n), in.get(), out.get(), sign, FFTW_ESTIMATE);
    }
    if (!plan) throw std::runtime_error("FFTW could not plan a transform of " + std::to_string(n) + " points");
    // Filled after planning: FFTW_ESTIMATE leaves the arrays alone, but a measuring flag would
    // overwrite them, so this order holds for either.
    for (std::size_t i = 0; i < n; i++) {
        in.get()[i][0] = x[i].real();
        in.get()[i][1] = x[i].imag();
    }
    fftw().execute(plan);
    {
        std::lock_guard<std::mutex> planner(fftw_planner());
        fftw().destroy_plan(plan);
    }
    // Copied out because the FFTW buffers are freed on return, as they are when planning throws.
    std::vector<std::complex<double>> y(n);
    for (std::size_t i = 0; i < n; i++) y[i] = {out.get()[i][0], out.get()[i][1]};
    return y;
}

}  // namespace

std::vector<std::complex<double>> forward_transform(const std::vector<std::complex<double>>& x)
{
    return transform(x, FFTW_FORWARD);
}

std::vector<std::complex<double>> backward_transform(const std::vector<std::complex<double>>& x)
{
    // Unscaled, so a round trip multiplies by N: {1, 3} goes forward to {4, -2} and back to {2,
    // 6}.
    return transform(x, FFTW_BACKWARD);
}

}  // namespace analysis
