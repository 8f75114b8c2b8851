// coefficient_formats: the one table of the coefficient files, a row per format: its word on
// the command line, its file extension, its writer for real taps and for integers, its reader
// (for the formats fir analyse reads) and whether the classic offers it.  Both faces name,
// write and read every coefficient file through this table; a new format is one row and its
// writers (coefficient_writers.h).
#pragma once

#include <string>
#include <vector>

#include "formats/coefficient_reader.h"
#include "formats/coefficient_writers.h"

namespace formats {

enum class Format { text, csv, c, coe, json, cmsis, intel, readmemh };

struct FormatRow {
    Format format;
    const char* word;       // on the command line: --format=WORD, --coefficient-format=WORD
    const char* extension;  // without the dot
    std::string (*real)(const CoefficientFile&);     // nullptr: integers only (quantised first)
    std::string (*integer)(const CoefficientFile&);
    bool (*read)(const std::string&, std::vector<double>&, ReadProblem&);  // nullptr: not read back
    bool classic;           // offered by the classic's --coefficient-format (json needs a report)
    bool c_names;           // its arrays and macros are named: the C-name rule applies
    int word_lengths[2];    // quantised, the only word lengths it takes ({0, 0}: any from 2 to 32)
    const char* word_length_rule;  // what it takes, for a message after "--format=WORD takes "
};

// Every row, in the order the help lists them.
const std::vector<FormatRow>& format_rows();
const FormatRow& row_of(Format format);
// The format a word names; false for any other word.
bool format_named(const std::string& word, Format& format);
// The format of a file's extension (the first row with it: .txt text, .h c); false for none.
bool format_of_path(const std::string& path, Format& format);
const char* extension_of(Format format);
// The words for messages and usage lines: "text, csv, c, coe, json, cmsis, intel or readmemh"
// (`separator` ", " with " or " last), or with "|" throughout; only the classic's when `classic`.
std::string format_words(const std::string& separator, bool classic);

// The file: the integer writer when f.integers is set, else the real writer.  A format that
// holds integers only is quantised with the default fixed point (16 bits, Q1.15) when f has
// none (the command lines refuse that before).
std::string file_text(Format format, const CoefficientFile& f);

// The taps of a coefficient file in any form the table reads (the form is seen in the text:
// JSON, COE, else lines of numbers); false with the problem.
bool read_coefficients(const std::string& text, std::vector<double>& taps, ReadProblem& problem);

}  // namespace formats
