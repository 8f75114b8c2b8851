// hardware_formats: the coefficient files that FPGA and DSP tool chains load, each as its tool
// reads it.
//   coe       AMD/Xilinx FIR Compiler: "; " comments, radix=10|16|2;, then coefdata= with the
//             integers separated by commas and ended by ';' (coefdata is the last keyword).
//             Radix 16 and 2 are two's complement at the width's digits: a negative value is
//             sign-extended to its top hex digit (-7 at 12 bits is ff9, at 10 bits also ff9).
//   cmsis     a C header for CMSIS-DSP's arm_fir_init_f32, _q15 or _q31: the taps in
//             time-reversed order (b[N-1] first), q15 padded with trailing zeros to an even
//             length of at least 4, macros for the number of taps, the block size and the
//             state buffer; q15_t, q31_t and float32_t from arm_math.h, or from a small typedef
//             block when arm_math.h is not there (see cmsis_header).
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
// The taps in the order the header holds them: reversed, q15 padded (see above).
std::vector<std::int64_t> cmsis_order(const std::vector<std::int64_t>& taps, int bits);
// The number of taps arm_fir_init_q15 takes for n: even and at least 4.
std::size_t q15_taps(std::size_t n);

// Intel FIR II: the real values (the shortest text that reads back to each, as a float when
// `single`, else as a double) or the integers.
std::string intel_real_file(const std::vector<double>& x, bool single, const std::vector<std::string>& comments);
std::string intel_integer_file(const Quantised& q, const std::vector<std::string>& comments);

std::string readmemh_file(const Quantised& q, const std::vector<std::string>& comments);

// The C header of the integers: IDENT_LENGTH, IDENT_BITS, IDENT_FRACTION_BITS and the array.
std::string c_integer_header(const Quantised& q, const std::string& identifier,
                             const std::vector<std::string>& comments);

}  // namespace formats
