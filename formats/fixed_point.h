// fixed_point: coefficients as the signed B-bit integers of fixed-point hardware.  A value x
// becomes Q(x * 2^F), F the fraction bits (Qm.F with m = B - F, the sign bit counted in m, so
// Q1.15 is the 16-bit format of CMSIS-DSP's q15), Q one of three roundings, and the result is
// saturated to [-2^(B-1), 2^(B-1) - 1]; every tap that had to be clipped is listed.  With
// scaling `max` the coefficients are first multiplied by the gain that makes the largest
// magnitude land exactly on 2^(B-1) - 1, the "maximise dynamic range" of FPGA tools; nothing
// then clips.
//
// Exactness: x * 2^F is exact in double (a power of two only moves the exponent), so the
// rounding sees the true value and a half is a half.  The scaled value is (x / m) * (2^(B-1) - 1)
// with m the largest magnitude, two correctly rounded steps that give the largest tap exactly
// and that numpy reproduces bit for bit in the same order.  The integers are never -0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace formats {

enum class Rounding {
    nearest,   // to the nearest integer, a half away from zero (C's round; not numpy's np.round)
    truncate,  // toward zero (C's cast, arm_float_to_q15 without rounding)
    floor,     // toward minus infinity (dropping the low bits of a two's-complement word)
};

enum class Scaling {
    none,  // the coefficients as they are
    max,   // multiplied so that the largest magnitude becomes 2^(B-1) - 1
};

// What the command line asked for.
struct FixedPointFormat {
    int bits = 16;           // B, the word length, 2 to 32
    int fraction_bits = -1;  // F; -1: B - 1 (Q1.(B-1))
    Rounding rounding = Rounding::nearest;
    Scaling scaling = Scaling::none;
};

constexpr int min_bits = 2, max_bits = 32;
// The largest F taken with --scale=max (without it F < B): 2^F stays exact and far from overflow.
constexpr int max_fraction_bits = 62;

// F, with the default resolved.
int fraction_bits_of(const FixedPointFormat& format);
// Empty when the format can be used, else why not, naming the option ("--quantize takes ...").
std::string format_problem(const FixedPointFormat& format);

// The fixed point a command line asked for, with the settings of the files that hold integers.
struct Quantisation {
    bool on = false;         // --quantize given: the files hold B-bit integers
    FixedPointFormat fixed;  // B, F, rounding, scale (format_problem has passed it)
    int coe_radix = 10;      // --coe-radix: 10, 16 or 2 (16 and 2 only with --quantize)
    int block_size = 32;     // --block-size: samples per call of arm_fir_*, for the cmsis header
};

// A tap that did not fit the word.
struct ClippedTap {
    std::size_t index;   // its place in the coefficients, from 0
    double value;        // the coefficient as given
    std::int64_t to;     // the integer it was saturated to
};

struct Quantised {
    std::vector<std::int64_t> taps;  // one integer per coefficient
    int bits = 16;
    int fraction_bits = 15;
    Rounding rounding = Rounding::nearest;
    Scaling scaling = Scaling::none;
    // The factor the coefficients were multiplied by before the rounding (1 without scaling,
    // and when every coefficient is 0 there is nothing to scale); the integers stand for
    // gain * x in Qm.F.
    double gain = 1;
    bool scaled = false;  // scaling max found a magnitude to scale by
    std::vector<ClippedTap> clipped;

    std::int64_t min_integer() const { return -(std::int64_t{1} << (bits - 1)); }
    std::int64_t max_integer() const { return (std::int64_t{1} << (bits - 1)) - 1; }
    // The value an integer stands for: q / 2^F, exact in double for every B up to 32.
    double value_of(std::int64_t q) const;
};

// Quantises x; `format` must have passed format_problem.  A value that is not a number is
// saturated to 0 and listed as clipped; infinities go to the nearer end.
Quantised quantise(const std::vector<double>& x, const FixedPointFormat& format);

// 20 log10(gain).
double gain_in_db(double gain);

const char* rounding_word(Rounding r);      // "nearest", "truncate", "floor"
const char* rounding_words(Rounding r);     // in words, for the files' comments
bool rounding_named(const std::string& word, Rounding& r);
bool scaling_named(const std::string& word, Scaling& s);
// "Q1.15"
std::string q_format(int bits, int fraction_bits);
// The lines of a file's comment that say how the integers were made: the word, the Q format,
// the rounding, the scale (factor and dB); and the clipped taps.  No comment marks.
std::vector<std::string> quantisation_description(const Quantised& q);
// One line per clipped tap for standard error, without the program's name:
// "tap 10 (3.8197186) does not fit Q1.15: saturated to 32767".
std::vector<std::string> clipped_messages(const Quantised& q);

// The smallest C type of <stdint.h> that holds B bits: "int8_t", "int16_t" or "int32_t".
const char* c_integer_type(int bits);
// The integer as a C constant of that type: the most negative value of a type is written
// (-2147483647 - 1), as C has no negative literals.
std::string c_integer(std::int64_t q, int bits);

}  // namespace formats
