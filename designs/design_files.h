// design_files: the outputs of --save-coefficients and --save-response, which take every design
// out of the program as numbers: DIR/coefficients-NNN.EXT in a format of the table of formats
// (formats/coefficient_formats.h: this is the classic's adapter onto it) and
// DIR/response-NNN.csv (see response_file.h), NNN the design's number in the run, the same as
// its plot-NNN.png.  Each file is written when its plot is complete, before the plot's key
// wait.  A file that cannot be written is reported and the dialogue goes on; the run then ends
// as a failure.  Every value reads back to the program's own float, bit for bit (number_text.h).
// With --quantize the coefficient files hold the fixed-point integers instead (fixed_point.h),
// the response file gains the quantised response, and every tap that had to be saturated is
// reported as a failure.  Without it every file is exactly what it was before quantisation came.
#pragma once

#include <memory>
#include <string>

#include "designs/design_record.h"
#include "formats/coefficient_formats.h"
#include "platform/draw/outputs.h"

namespace designs {

// The classic's coefficient files are the table's formats (formats/coefficient_formats.h);
// the fixed point asked for is formats::Quantisation.
using formats::Format;
using formats::Quantisation;

// Prepare `dir` (see prepare_directory); nullptr with a reason when it cannot be used.  The
// response files report clipped taps themselves only when `report_clipping` (when no
// coefficient files do).
// `c_name`: what the float C headers' arrays are named after (see coefficient_file_text).
std::unique_ptr<platform::Output> make_coefficient_files(const std::string& dir, Format format,
                                                         std::string& error, const Quantisation& quantisation = {},
                                                         const std::string& c_name = "");
std::unique_ptr<platform::Output> make_response_files(const std::string& dir, std::string& error,
                                                      const Quantisation& quantisation = {},
                                                      bool report_clipping = true);

// The contents of a coefficient file, from a complete plot.  readmemh holds integers only: without
// quantisation it is made with the default 16 bits (the command line refuses it before that).
// A float C header names its array after the design (fir_lowpass_21_4d3b732d: kind, length, and
// a hash of its values), or, when `c_name` is given, c_name_NNN (NNN the design's number); its
// macros are the array's name in capitals (..._LENGTH, ..._H).  The names of the number alone
// (fir_coefficients_NNN and FIR_COEFFICIENTS_NNN_LENGTH) are defined too, unless a header
// included earlier took them.  `c_name` must be a C identifier (the command line checks it).
std::string coefficient_file_text(const DesignPlot& plot, Format format,
                                  const Quantisation& quantisation = {}, const std::string& c_name = "");
// The quantised coefficients of a plot.
formats::Quantised quantised_coefficients(const DesignPlot& plot, const Quantisation& quantisation);

}  // namespace designs
