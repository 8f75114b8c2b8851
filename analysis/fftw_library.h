// fftw_library: FFTW3's functions, loaded at the first transform (the classic dialogue and small
// designs never need them), and the memory the transforms run in.
#pragma once

#include <fftw3.h>

#include <cstddef>
#include <cstdlib>
#include <mutex>

namespace analysis {

struct Fftw {
    decltype(&fftw_plan_dft_r2c_1d) plan_dft_r2c_1d = nullptr;
    decltype(&fftw_execute_dft_r2c) execute_dft_r2c = nullptr;
    decltype(&fftw_plan_dft_1d) plan_dft_1d = nullptr;
    decltype(&fftw_execute) execute = nullptr;
    decltype(&fftw_destroy_plan) destroy_plan = nullptr;
};

// The functions; a failure to load the library throws std::runtime_error with the reason, which
// is the run's failure.
const Fftw& fftw();

// Held around every call of FFTW's planner and of destroy_plan, which are not thread-safe (its
// transforms are, and run outside it).
std::mutex& fftw_planner();

// Memory for a transform of `points` points (`bytes` of it, aligned for FFTW, every byte zero),
// allocated here rather than by fftw_malloc, which aborts the program when memory runs out:
// throws std::runtime_error with a message instead.  A large block is mapped from the system, so
// that the pages a transform only reads (the zeros past the taps) are never resident.
void* transform_memory(std::size_t bytes, std::size_t points);
// From this size a block is mapped (and untouched); below it, it is zeroed here.
constexpr std::size_t transform_memory_mapped_from = 1 << 20;

struct FreeTransformMemory {
    void operator()(void* p) const;
};

}  // namespace analysis
