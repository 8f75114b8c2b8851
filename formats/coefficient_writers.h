// coefficient_writers: the text of every coefficient file, one writer for real taps and one for
// integers per format, all taking the same input (a CoefficientFile) whichever face calls them.
// The table of formats (coefficient_formats.h) names them; nothing else calls them.
//
// Real taps are written in the shortest form that reads back to the same value: to the same
// float when the taps are floats (`single`, the classic's) or the element type is float, else
// to the same double.  Values that are not finite are written inf and nan in the text formats,
// and as math.h's INFINITY and NAN in C.  C has no empty arrays: an empty filter's array holds
// a single 0, and its comment says so.
#pragma once

#include <string>
#include <vector>

#include "formats/fixed_point.h"

namespace formats {

// A C header's element type for real taps.
enum class CType { float_type, double_type };

// What a coefficient file holds.
struct CoefficientFile {
    std::vector<double> taps;               // the filter's taps (the classic's floats, as doubles)
    bool single = false;                    // the taps are floats: each written as the float it is
    const Quantised* integers = nullptr;    // quantised: the integer writers write these
    std::vector<std::string> description;   // lines on the filter, without comment marks
    std::string values_line;                // text: a last comment line before the values ("" for none)
    std::string name;                       // C formats: the array's name (c_names.h's rule)
    std::vector<std::string> aliases;       // c, real: more names for the array, each defined
                                            // unless a header included earlier took it
    CType c_type = CType::float_type;       // c, real
    int coe_radix = 10;                     // coe, integers: 10, 16 or 2
    int block_size = 32;                    // cmsis: samples per call of arm_fir_*
    std::string json_members;               // json: the members before "coefficients", each
                                            // `"key": value` on a line of its own, comma-separated
};

std::string text_real(const CoefficientFile& f);
std::string text_integer(const CoefficientFile& f);
std::string csv_real(const CoefficientFile& f);
std::string csv_integer(const CoefficientFile& f);
std::string c_real(const CoefficientFile& f);
std::string c_integer_file(const CoefficientFile& f);
std::string coe_real(const CoefficientFile& f);
std::string coe_integer(const CoefficientFile& f);
std::string json_file(const CoefficientFile& f);  // real taps; the integers are members
std::string cmsis_real(const CoefficientFile& f);
std::string cmsis_integer(const CoefficientFile& f);
std::string intel_real(const CoefficientFile& f);
std::string intel_integer(const CoefficientFile& f);
std::string readmemh_integer(const CoefficientFile& f);

}  // namespace formats
