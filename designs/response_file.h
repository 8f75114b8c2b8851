// response_file: the text of DIR/response-NNN.csv, one row for every frequency of a plot's
// drawing pass:
//   normalized_frequency  z, the plot's own float
//   actual_frequency      u z, exact in double
//   amplitude             A(z), the plot's own float (the classic's zero-phase amplitude)
//   gain_db               20 log10(|A| / s): -inf where A is 0, nan when s is 0
//   magnitude             |x[0] + x[1] e^(-jz) + ... + x[n-1] e^(-j(n-1)z)|, in double
// For odd lengths the last two columns agree; for even lengths the amplitude is not the
// response of the coefficients, and the magnitude column is.  With quantised coefficients two
// columns follow:
//   quantized_magnitude   the magnitude of the integers / 2^F (exact values), in double
//   quantized_gain_db     20 log10(quantized_magnitude / (gain s)), gain the factor of --scale
//                         (1 without it): the same reference as gain_db, so that the two
//                         overlay; -inf where the magnitude is 0, nan when s is 0
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "designs/design_record.h"
#include "formats/fixed_point.h"

namespace designs {

extern const char* const response_header;  // the first line, with its line end
extern const char* const quantized_response_header;  // the same with the quantised columns

// The rows (without the header) in consecutive parts, to be written one after the other; with
// the quantised columns when q is given (the quantised coefficients of the plot's design).
std::vector<std::string> response_rows(const DesignPlot& plot, const formats::Quantised* q = nullptr);
// The whole file.
std::string response_file_text(const DesignPlot& plot, const formats::Quantised* q = nullptr);

// The magnitude response of the coefficients x[0] .. x[n-1] at the frequency z (normalised,
// rad) of each of `count` points.
void magnitude_response(const float* x, int n, const ResponsePoint* points, std::size_t count,
                        double* magnitude);
void magnitude_response(const double* x, int n, const ResponsePoint* points, std::size_t count,
                        double* magnitude);
// 20 log10(|a| / s) in double: -inf where a is 0, nan when s is 0 (the gain has no reference).
double gain_db(float a, float s);

}  // namespace designs
