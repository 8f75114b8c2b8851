// fourier: the spectrum of a set of values at points evenly spaced from 0 to Nyquist, by
// FFTW3's real-to-complex transform of the values folded to size 2 (points - 1) (fourier.cpp),
// or for small designs by a direct sum (direct_sums.cpp); and the helper threads' share of a
// large response's columns.  Plans
// are made with FFTW_ESTIMATE: measuring would cost more than a single transform saves, and an
// estimated plan gives the same numbers on every run.  FFTW3 is loaded at the first transform,
// not at the program's start: the classic dialogue and small designs never need it.  For the
// response and the figures alone (response.cpp, figures.cpp) and the tests.
#pragma once

#include <fftw3.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "analysis/fftw_library.h"
#include "platform/system/helper_threads.h"

namespace analysis {

// Runs body(first, last) over 0 .. count - 1 in blocks, each the next one no helper thread has
// taken; each element belongs to one block.
constexpr std::size_t block_size = 16384;
template <typename Body>
void in_blocks(std::size_t count, Body body)
{
    constexpr std::size_t block = block_size;
    std::atomic<std::size_t> next{0};
    platform::run_parts(static_cast<unsigned>(std::min<std::size_t>(count / block + 1, 8)), [&](unsigned) {
        for (std::size_t first; (first = next.fetch_add(block)) < count;) body(first, std::min(count, first + block));
    });
}

// Each vector sized to n, at once on the helper threads: their first touch of the memory and its
// zeroing are most of the cost of a large response's columns.
void size_all(const std::vector<std::vector<double>*>& list, std::size_t n);

// The spectrum of x folded to size 2 (points - 1), bins 0 to points - 1: FFTW3's output, or
// for small designs a direct sum's.
struct Spectrum {
    std::unique_ptr<fftw_complex, FreeTransformMemory> bins;     // the transform's, when it was made
    std::vector<double> re, im;                    // else the direct sum's
    double real(std::size_t k) const { return bins ? bins.get()[k][0] : re[k]; }
    double imaginary(std::size_t k) const { return bins ? bins.get()[k][1] : im[k]; }
};

// The spectrum of x at `points` frequencies (min_points to max_points).
Spectrum spectrum_of(const std::vector<double>& x, int points);
// The spectra of xs summed directly, as spectrum_of sums them below direct_sum_limit; without
// `vectors` the scalar steps run even where the processor has AVX2 (the bits are the same).
std::vector<Spectrum> direct_spectra(const std::vector<const std::vector<double>*>& xs, int points, bool vectors);

// The spectra of each of `xs` at the same points, their transforms side by side on the helper
// threads with one plan (each transform's memory is made and first touched on the helpers too).
std::vector<Spectrum> spectra_of(const std::vector<const std::vector<double>*>& xs, int points);

}  // namespace analysis
