// test_vectors: bit-true stimulus and expected-response files for a hardware FIR of the
// quantised taps, computed in exact integer arithmetic, so that an HDL testbench checks its
// filter sample for sample.
//
// The filter they describe: x[n] the I-bit two's-complement inputs (x[n] = 0 before the first),
// acc[n] = sum h[k] x[n-k] over the integer taps, held in an A-bit accumulator (A at least the
// full-precision width: exact; narrower: two's-complement wrap-around, as an adder of A bits
// does); y[n] = acc[n] / 2^S rounded by the output rounding, S = A - O (the output keeps the
// accumulator's O top bits) unless given, then saturated to O bits (--saturate) or wrapped.
// With the CMSIS arithmetic (arm_fir_q15, arm_fir_q31, as their documentation says): I = O = B,
// A = 64 (34.30 for q15, 2.62 for q31, which wraps), S = B - 1, floor (the low bits dropped),
// saturated.
//
// Files, for each stimulus NAME (impulse, step, random-SEED, sine-F):
//   NAME-input.mem, NAME-expected.mem  $readmemh words (ceil(I/4), ceil(O/4) hex digits, two's
//                                      complement), "// " comments with the testbench's
//                                      parameters first (one KEY=VALUE per line)
//   NAME.csv                           n,input,expected in decimal
// and coefficients.mem, the taps as $readmemh words of ceil(B/4) digits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/fixed_point.h"

namespace formats {

struct Stimulus {
    enum class Kind { impulse, step, random, sine } kind = Kind::impulse;
    std::uint64_t seed = 1;  // random
    double frequency = 0;    // sine: a fraction of Nyquist, 0 to 1
    std::string text;        // as given, "random:1"
};

// "impulse,step,random:7,sine:0.1" into stimuli; empty when it is fine, else the one line why
// (naming --stimulus).
std::string parse_stimuli(const std::string& list, std::vector<Stimulus>& out);

struct VectorSettings {
    std::vector<Stimulus> stimuli;  // default: impulse, step, random:1
    int input_bits = 16;            // I, 2 to 32
    int accumulator_bits = 0;       // A; 0: the full-precision width
    int output_bits = 0;            // O; 0: A
    Rounding output_rounding = Rounding::floor;
    bool saturate = false;
    bool cmsis = false;  // the arithmetic of arm_fir_q15 / arm_fir_q31 (B 16 or 32)
};

// The settings with the defaults resolved for these taps: A, O, the shift S.
struct ResolvedVectors {
    int input_bits = 16, accumulator_bits = 0, output_bits = 0, shift = 0;
    Rounding rounding = Rounding::floor;
    bool saturate = false;
};
ResolvedVectors resolve_vectors(const Quantised& q, const VectorSettings& s);
// Empty, or the one line why the settings cannot be used (naming the option).
std::string vectors_problem(const Quantised& q, const VectorSettings& s);

// The samples of one stimulus at I bits: length 2N + 32 for N taps.
std::vector<std::int64_t> stimulus_samples(const Stimulus& s, int input_bits, std::size_t taps);
// The expected outputs, exactly.
std::vector<std::int64_t> expected_outputs(const std::vector<std::int64_t>& taps, const std::vector<std::int64_t>& x,
                                           const ResolvedVectors& r);

struct VectorFile {
    std::string name;      // file name inside the directory
    std::string contents;  // the whole file
};
// Every file of the vectors; `comments` describe the design (without marks).
std::vector<VectorFile> vector_files(const Quantised& q, const VectorSettings& s, const std::vector<std::string>& comments);

}  // namespace formats
