// hardware_formats: the coefficient files that FPGA and DSP tool chains load, each as its tool
// reads it.
//   coe       AMD/Xilinx FIR Compiler: "; " comments, radix=10|16|2;, then coefdata= with the
//             integers separated by commas and ended by ';' (coefdata is the last keyword).
//             Radix 16 and 2 are two's complement at the width's digits: a negative value is
//             sign-extended to its top hex digit (-7 at 12 bits is ff9, at 10 bits also ff9).
//   cmsis     a C header for CMSIS-DSP's arm_fir_init_f32, _q15 or _q31 that holds on every
//             build of the library (plain C, ARM_MATH_DSP, ARM_MATH_LOOPUNROLL, Helium): the
//             taps in time-reversed order (b[N-1] first); for q15 zeros in front up to the even
//             numTaps of at least 4 that arm_fir_init_q15 takes (in front, so that they are
//             the filter's last taps and add no delay); then zeros after the last tap up to
//             the multiple of 8 (q15) or 4 (q31, f32) that the Helium code reads; macros for
//             numTaps, the block size and the state buffer, the largest any build clears,
//             reads or writes (see CmsisLayout); q15_t, q31_t and float32_t from arm_math.h,
//             or from a small typedef block when arm_math.h is not there (see cmsis_header).
//   intel     Intel FIR II: "# " comments, then every coefficient of the filter on one line,
//             separated by commas (each line of such a file is one coefficient bank).
//   readmemh  Verilog's $readmemh: "// " comments, then one two's-complement hex word per line,
//             ceil(B/4) digits.
//   c         a C header of int8_t, int16_t or int32_t (the smallest that holds B bits).
// Every function takes the description of the design as comment lines without their marks
// (the quantisation's own lines are added here) and returns the whole file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/fixed_point.h"

namespace formats {

// q in two's complement, radix 16 (ceil(B/4) digits, sign-extended to the top digit) or 2 (B
// digits); lower-case hex.
std::string twos_complement(std::int64_t q, int bits, int radix);

std::string coe_integer_file(const Quantised& q, int radix, const std::vector<std::string>& comments);

// The header of arm_fir_init_f32 (q == nullptr: the values x rounded to single precision) or of
// arm_fir_init_q15 / _q31 (q with 16 or 32 bits).  `identifier` names the array (C identifier);
// its upper case starts the macros IDENT_NUM_TAPS, IDENT_BLOCK_SIZE, IDENT_STATE_SIZE.
// The types come from arm_math.h when the compiler finds it (__has_include) or when
// FIR_USE_ARM_MATH is defined; FIR_NO_ARM_MATH forces the typedef block (a host build next to
// a copy of arm_math.h); the block is guarded, so that several such headers go together.
struct CmsisHeader {
    std::string identifier;
    int block_size = 32;  // samples per call of arm_fir_*, 1 or more
};
std::string cmsis_header(const std::vector<double>& x, const Quantised* q, const CmsisHeader& names,
                         const std::vector<std::string>& comments);
// The taps in the order the header holds them: reversed and padded (see CmsisLayout); bits is
// 16 (q15) or 32 (q31; also the layout of f32).
std::vector<std::int64_t> cmsis_order(const std::vector<std::int64_t>& taps, int bits);
// The number of taps arm_fir_init_q15 takes for n: even and at least 4.
std::size_t q15_taps(std::size_t n);

// Where a CMSIS-DSP header puts n taps, from the library's documentation comments
// (Source/FilteringFunctions/arm_fir_init_{q15,q31,f32}.c, arm_fir_{q15,q31,f32}.c):
// - pCoeffs is {b[numTaps-1], ..., b[0]}; arm_fir_init_q15 wants numTaps even and at least 4,
//   "to implement an odd length filter simply increase numTaps by 1 and set the last
//   coefficient to zero": b[numTaps-1] is the zero, stored first, so no delay is added.
// - Helium: "the array of coefficients must be a multiple of 8 (q15) / 4 (q31, f32) ... the
//   additional coefficients must be set to 0; numTaps is still set to its right value".
// - pState: numTaps + blockSize - 1 (plain), numTaps + blockSize for q15 with ARM_MATH_DSP
//   (what arm_fir_init_q15 clears), numTaps + 8 ceil(blockSize/4) + blockSize - 1 for q31 on
//   Helium and numTaps + 2 blockSize - 1 for f32 on Helium.  q15 on Helium documents no size
//   of its own: it stores 8 samples for every 4 outputs (numTaps - 1 + 8 ceil(blockSize/4))
//   and its vector loads reach 4 floor(blockSize/4) + 8 ceil(numTaps/8) + 4; q31 on Helium was
//   measured to write up to numTaps - 1 + 12 ceil(blockSize/4), beyond its documented size
//   at small block sizes.  The state size is the largest of these.
enum class CmsisType { f32, q15, q31 };
struct CmsisLayout {
    std::size_t num_taps = 0;       // arm_fir_init_*'s numTaps
    std::size_t leading_zeros = 0;  // zeros stored before b[N-1] (q15's even numTaps; 1 with no taps)
    std::size_t array_length = 0;   // the array: numTaps rounded up to Helium's multiple
    std::size_t state_size = 0;     // pState's length for the block size
};
CmsisLayout cmsis_layout(std::size_t n, CmsisType type, std::size_t block_size);
// Empty when CMSIS-DSP can take n taps, else the one line why not: numTaps is a uint16_t.
std::string cmsis_problem(std::size_t n, CmsisType type);
// The block sizes at which CMSIS-DSP itself is known to give wrong outputs for this filter
// with a correct header (q15 on Helium above 32 taps at block sizes 6 and 7; q31 with 31 taps
// at 33 and 34): one line each, for the header and for standard error.
std::vector<std::string> cmsis_warnings(std::size_t n, CmsisType type, std::size_t block_size);

// Intel FIR II: the real values (the shortest text that reads back to each, as a float when
// `single`, else as a double) or the integers.
std::string intel_real_file(const std::vector<double>& x, bool single, const std::vector<std::string>& comments);
std::string intel_integer_file(const Quantised& q, const std::vector<std::string>& comments);

std::string readmemh_file(const Quantised& q, const std::vector<std::string>& comments);

// The C header of the integers: IDENT_LENGTH, IDENT_BITS, IDENT_FRACTION_BITS and the array.
std::string c_integer_header(const Quantised& q, const std::string& identifier,
                             const std::vector<std::string>& comments);

}  // namespace formats
