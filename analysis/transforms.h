// transforms: the discrete Fourier transform of a complex sequence, forward
// X[k] = sum x[n] e^(-2 pi j k n / N) and backward (the same with +j, not divided by N), by
// FFTW3, which is loaded at the first transform (a failure to load it is thrown as
// std::runtime_error with the reason).
#pragma once

#include <complex>
#include <vector>

namespace analysis {

std::vector<std::complex<double>> forward_transform(const std::vector<std::complex<double>>& x);
std::vector<std::complex<double>> backward_transform(const std::vector<std::complex<double>>& x);

}  // namespace analysis
