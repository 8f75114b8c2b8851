// coefficient_reader: the taps of a coefficient file in each form the program reads (the table of
// formats, coefficient_formats.h, picks the reader for a text):
//   JSON       an object with a "coefficients" array of numbers (the program's own JSON), or a
//              bare array of numbers
//   Intel      Intel FIR II's bank: "#" comments, then every coefficient on one line, comma-separated
//   COE        the coefficient file of FPGA filter generators: "radix=10;" and
//              "coefdata=v, v, ...;" (";" starts a comment); real values need radix 10
//   lines      everything else: one number per line, or "index,coefficient" with the indices
//              0, 1, 2, ... in order; "#" starts a comment; a first line that is one of the
//              headers the program writes ("index,coefficient", "index,quantized",
//              "coefficient", "quantized") is skipped, and no other line is taken for a header.
//              A row of two bare whole numbers ("0,5") without that header is refused: it is as
//              likely a decimal comma, and the message says to use a point.
//              This reads the program's own text and CSV files and most exports of other tools.
// Blank lines, spaces and CR line ends are allowed anywhere.  Every value must be a finite
// decimal number (C's form: 1, -0.5, 2.5e-3, +1; one sign at most).  A JSON text is bounded
// before it is parsed (64 levels of nesting, the taps and a few thousand other values).
// Files of integers (the fixed-point formats, or any of the above whose comments say "fixed
// point: B-bit signed integers ... times 2^F") are read as the integers with their Q format:
//   cmsis      the CMSIS-DSP header: its array in time-reversed order, q15's zeros in front and
//              Helium's after the last tap taken away again (the comment says the design's N)
//   c          a C header: a float or double array, or intN_t with its _BITS and _FRACTION_BITS
//   readmemh   $readmemh words: two's-complement hex, sign-extended to the top digit
//   intel      Intel FIR II: one coefficient bank, every value on one line
//   vhdl, systemverilog  the packages of hdl_packages.h
// and COE in radix 16 or 2.  When the file does not say its Q format, ReadOptions does (the
// command line's --fraction-bits and --quantize).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/fixed_point.h"

namespace formats {

// A reason the text holds no taps, with the line (from 1) where it was found; line 0 for a
// reason that belongs to the whole text.
struct ReadProblem {
    int line = 0;
    std::string message;
};

// What the reader is told beyond the text.
struct ReadOptions {
    int fraction_bits = -1;  // F of integers whose file does not say (-1: not given); a file of
                             // real values whose values are all whole numbers is read as
                             // integers of this format only when it is given
    int bits = 0;            // B of integers whose file does not say (0: not given)
    std::string path;        // the file's name, for its extension ("" for standard input)
};

// What a file holds.
struct ReadTaps {
    std::vector<double> taps;  // the filter: reals, or each integer / 2^F / the scale's gain
    bool integers = false;     // the file holds integers: `q` says them and their format
    Quantised q;               // taps, bits, fraction_bits, rounding, scaling, gain (as the file says)
    std::string command;       // the fir command line the file records having made it ("" none)
};

// The readers of each form: what `text` holds into `out` (cleared first); false with the
// problem.  At most max_read_taps taps.  coefficient_formats.h picks the one for a text.
constexpr std::size_t max_read_taps = 65535 + 16;  // the most taps fir design makes, and a CMSIS header's zeros
using Reader = bool (*)(const std::string& text, const ReadOptions& options, ReadTaps& out, ReadProblem& problem);
bool read_json(const std::string& text, const ReadOptions& options, ReadTaps& out, ReadProblem& problem);
bool read_coe(const std::string& text, const ReadOptions& options, ReadTaps& out, ReadProblem& problem);
bool read_lines(const std::string& text, const ReadOptions& options, ReadTaps& out, ReadProblem& problem);
bool read_c(const std::string& text, const ReadOptions& options, ReadTaps& out, ReadProblem& problem);
bool read_cmsis(const std::string& text, const ReadOptions& options, ReadTaps& out, ReadProblem& problem);
bool read_intel(const std::string& text, const ReadOptions& options, ReadTaps& out, ReadProblem& problem);
bool read_readmemh(const std::string& text, const ReadOptions& options, ReadTaps& out, ReadProblem& problem);
bool read_vhdl(const std::string& text, const ReadOptions& options, ReadTaps& out, ReadProblem& problem);
bool read_systemverilog(const std::string& text, const ReadOptions& options, ReadTaps& out, ReadProblem& problem);

// The form the text is read in, a format's word: "json", "coe", "cmsis", "c", "readmemh",
// "intel", "vhdl", "systemverilog", or "text" for lines of numbers (CSV included).
const char* coefficient_form(const std::string& text, const std::string& path = "");

// The line a file writes to record the command that made it, and what it records.
std::string made_by_line(const std::string& command);  // "made by: fir design ..."

}  // namespace formats
