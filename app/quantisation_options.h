// quantisation_options: the command-line options of the fixed point, shared by every command
// that writes coefficients:
//   --quantize=B [--fraction-bits=F] [--rounding=nearest|truncate|floor|convergent] [--scale=none|max]
//   [--coe-radix=10|16|2] [--block-size=N]
// Like the rest of the command line, words and numbers only: the program turns them into the
// designs' fixed-point format (program.cpp).
#pragma once

#include <string>

#include "formats/coefficient_formats.h"

// The options' lines of --help (a string literal, for the help text to be one).
#define FIR_QUANTISATION_HELP \
    "  --quantize=B      write the coefficients as signed B-bit integers (B from 2 to 32),\n" \
    "                    in Q1.(B-1) unless --fraction-bits says otherwise; a tap that does\n" \
    "                    not fit is saturated and reported, and the run's status is 1\n" \
    "  --fraction-bits=F the integers are the coefficients times 2^F (QB-F.F); F < B\n" \
    "  --rounding=MODE   nearest (halves away from zero, the default), truncate (toward\n" \
    "                    zero), floor (toward minus infinity: Vitis HLS's AP_TRN) or\n" \
    "                    convergent (halves to even: AP_RND_CONV)\n" \
    "  --scale=none|max  max: scale the coefficients so that the largest magnitude is\n" \
    "                    2^(B-1)-1; the files say the gain as a factor and in dB\n" \
    "  --coe-radix=R     10 (the default), 16 or 2 for the coe format's integers (two's\n" \
    "                    complement, sign-extended to the top digit)\n" \
    "  --block-size=N    the samples per call of arm_fir_* for the cmsis header's state\n" \
    "                    buffer (default 32)\n"

namespace app {

// --rounding
enum class Rounding { nearest, truncate, floor, convergent };
// --scale
enum class Scale { none, max };

constexpr int min_bits = 2, max_bits = 32;  // --quantize
constexpr int max_fraction_bits = 62;       // --fraction-bits with --scale=max (else below B)
constexpr int max_block_size = 65536;       // --block-size

struct QuantisationOptions {
    bool on = false;         // --quantize given
    int bits = 16;           // B
    int fraction_bits = -1;  // F; -1: B - 1
    Rounding rounding = Rounding::nearest;
    Scale scale = Scale::none;
    int coe_radix = 10;
    int block_size = 32;
    // which of the companions of --quantize were given: without it they are refused
    bool fraction_bits_given = false, rounding_given = false, scale_given = false;
};

// When argv[i] is one of the options above: parses its value (advancing i past a value given as
// the next word), returns true and sets `error` (one line naming the option) when the value is
// not one the option takes.  False, with nothing changed, for any other argument.
bool quantisation_option(int argc, const char* const* argv, int& i, QuantisationOptions& options,
                         std::string& error);

// The same for a command-line reader of its own: whether `name` ("--quantize") is one of the
// options above (each takes a value), and its value applied ("" or the one-line error).
bool is_quantisation_option(const std::string& name);
std::string set_quantisation_option(const std::string& name, const std::string& value, QuantisationOptions& options);

// The checks across the options, once the whole command line is read, for a run that writes
// `format`, named by the option `format_option` ("--format"): one line naming the option, or "".
std::string quantisation_options_problem(const QuantisationOptions& options, formats::Format format,
                                         const std::string& format_option);

}  // namespace app
