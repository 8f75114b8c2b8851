// coefficient_reader: the taps of a coefficient file in each form the program reads (the table of
// formats, coefficient_formats.h, picks the reader for a text):
//   JSON       an object with a "coefficients" array of numbers (the program's own JSON), or a
//              bare array of numbers
//   Intel      Intel FIR II's bank: "#" comments, then every coefficient on one line, comma-separated
//   COE        the coefficient file of FPGA filter generators: "radix=10;" and
//              "coefdata=v, v, ...;" (";" starts a comment); real values need radix 10
//   lines      everything else: one number per line, or "index,coefficient" with the indices
//              0, 1, 2, ... in order; "#" starts a comment; one header row (a first line that
//              starts with a letter, such as "index,coefficient" or "coefficient") is skipped.
//              This reads the program's own text and CSV files and most exports of other tools.
// Blank lines, spaces and CR line ends are allowed anywhere.  Every value must be a finite
// decimal number (C's form: 1, -0.5, 2.5e-3, +1).
#pragma once

#include <string>
#include <vector>

namespace formats {

// A reason the text holds no taps, with the line (from 1) where it was found; line 0 for a
// reason that belongs to the whole text.
struct ReadProblem {
    int line = 0;
    std::string message;
};

// The readers of each form: the taps of `text`, appended to `taps`; false with the problem.  At
// most max_read_taps taps.  coefficient_formats.h's read_coefficients picks the one for a text.
constexpr std::size_t max_read_taps = 1 << 20;
bool read_json(const std::string& text, std::vector<double>& taps, ReadProblem& problem);
bool read_coe(const std::string& text, std::vector<double>& taps, ReadProblem& problem);
bool read_lines(const std::string& text, std::vector<double>& taps, ReadProblem& problem);
bool read_intel(const std::string& text, std::vector<double>& taps, ReadProblem& problem);

// The form the text is read in: "json", "coe", "intel" (a first line of numbers with two commas
// or more) or "lines".
const char* coefficient_form(const std::string& text);

}  // namespace formats
