// fftw_library: FFTW3 loaded at the first transform, and the memory transforms run in.
#include "analysis/fftw_library.h"

#include <stdexcept>
#include <string>

#include "platform/system/shared_library.h"

namespace analysis {

const Fftw& fftw()
{
    static std::string failure;
    static Fftw found;
    static const bool loaded = platform::load_library(
        "libfftw3.so.3",
        {platform::library_function("fftw_plan_dft_r2c_1d", found.plan_dft_r2c_1d),
         platform::library_function("fftw_execute_dft_r2c", found.execute_dft_r2c),
         platform::library_function("fftw_plan_dft_1d", found.plan_dft_1d),
         platform::library_function("fftw_execute", found.execute),
         platform::library_function("fftw_destroy_plan", found.destroy_plan)},
        failure);
    if (!loaded) throw std::runtime_error(failure);
    return found;
}

std::mutex& fftw_planner()
{
    static std::mutex* planner = new std::mutex;  // never destroyed: a plan may outlive main's statics
    return *planner;
}

// FFTW's plan takes some more memory of its own (its twiddle factors, about the transform's
// size): it is asked for first, with room, and given back, so that a transform too large for the
// memory there is fails with a message too.
void* transform_memory(std::size_t bytes, std::size_t points)
{
    void* probe = std::malloc(bytes * 4);
    void* p = probe ? std::aligned_alloc(64, (bytes + 63) / 64 * 64) : nullptr;
    std::free(probe);
    if (!p)
        throw std::runtime_error("not enough memory for the transform of the response (" + std::to_string(points) +
                                 " points)");
    return p;
}

}  // namespace analysis
