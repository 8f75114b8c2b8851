// transforms: FFTW3's complex plans made with FFTW_ESTIMATE (the same numbers on every run, and
// no time spent measuring for a transform made once).
#include "analysis/transforms.h"

#include <fftw3.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/system/shared_library.h"

namespace analysis {

namespace {

struct Fftw {
    decltype(&fftw_malloc) malloc = nullptr;
    decltype(&fftw_free) free = nullptr;
    decltype(&fftw_plan_dft_1d) plan_dft_1d = nullptr;
    decltype(&fftw_execute) execute = nullptr;
    decltype(&fftw_destroy_plan) destroy_plan = nullptr;
};

const Fftw& fftw()
{
    static std::string failure;
    static Fftw found;
    static const bool loaded = platform::load_library(
        "libfftw3.so.3",
        {platform::library_function("fftw_malloc", found.malloc), platform::library_function("fftw_free", found.free),
         platform::library_function("fftw_plan_dft_1d", found.plan_dft_1d),
         platform::library_function("fftw_execute", found.execute),
         platform::library_function("fftw_destroy_plan", found.destroy_plan)},
        failure);
    if (!loaded) throw std::runtime_error(failure);
    return found;
}

struct FftwFree {
    void operator()(void* p) const { fftw().free(p); }
};

std::vector<std::complex<double>> transform(const std::vector<std::complex<double>>& x, int sign)
{
    const std::size_t n = x.size();
    if (n == 0) return {};
    std::unique_ptr<fftw_complex, FftwFree> in(static_cast<fftw_complex*>(fftw().malloc(sizeof(fftw_complex) * n)));
    std::unique_ptr<fftw_complex, FftwFree> out(static_cast<fftw_complex*>(fftw().malloc(sizeof(fftw_complex) * n)));
    fftw_plan plan = fftw().plan_dft_1d(static_cast<int>(n), in.get(), out.get(), sign, FFTW_ESTIMATE);
    for (std::size_t i = 0; i < n; i++) {
        in.get()[i][0] = x[i].real();
        in.get()[i][1] = x[i].imag();
    }
    fftw().execute(plan);
    fftw().destroy_plan(plan);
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
    return transform(x, FFTW_BACKWARD);
}

}  // namespace analysis
