// design_files: the outputs of --save-coefficients and --save-response, which take every design
// out of the program as numbers: DIR/coefficients-NNN.EXT (text, csv, c or coe) and
// DIR/response-NNN.csv, NNN the design's number in the run (the same as its plot-NNN.png).
// Each file is written when its plot is complete, before the plot's key wait.  A file that
// cannot be written is reported and the dialogue goes on; the run then ends as a failure.
//
// Every program float is written in the shortest form that reads back to the same float, bit
// for bit; every double the files compute (actual frequency, gain, magnitude) likewise to the
// same double.  A value that is not finite is written as inf, -inf or nan.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/outputs.h"

namespace platform {

enum class CoefficientFormat { text, csv, c, coe };

// The format named on the command line ("text", "csv", "c", "coe"); false for any other word.
bool coefficient_format_named(const std::string& word, CoefficientFormat& format);
// The file extension of a format: "txt", "csv", "h", "coe".
const char* extension_of(CoefficientFormat format);

// Prepare `dir` (see prepare_directory); nullptr with a reason when it cannot be used.
std::unique_ptr<Output> make_coefficient_files(const std::string& dir, CoefficientFormat format,
                                               std::string& error);
std::unique_ptr<Output> make_response_files(const std::string& dir, std::string& error);

// The contents of the files, from a complete plot.
std::string coefficient_file_text(const Plot& plot, CoefficientFormat format);
std::string response_file_text(const Plot& plot);

// |x[0] + x[1] w + ... + x[n-1] w^(n-1)| with w = e^(-j z), in double, at the frequency z
// (normalised, rad) of each of `count` points: the magnitude response of the coefficients.
void magnitude_response(const float* x, int n, const ResponsePoint* points, std::size_t count,
                        double* magnitude);
// 20 log10(|a| / s) in double: -inf where a is 0, nan when s is 0 (the gain has no reference).
double gain_db(float a, float s);

// Numbers as the files write them: the shortest text that reads back to the same value; the
// same in plain decimal with a decimal point and no exponent (for coe); non-finite values as
// inf, -inf and nan.
std::string shortest_text(float v);
std::string shortest_text(double v);
std::string plain_decimal_text(float v);

}  // namespace platform
