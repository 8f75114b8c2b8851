// c_names: the one rule for the names the C headers give their arrays and macros, for both
// faces and every C format (c, cmsis): a C and C++ identifier of at most max_c_name characters
// that is no keyword of either language, none of the names the implementation keeps (a leading
// underscore, a double underscore, POSIX's _t types) and no name the headers' own includes
// define (math.h's INFINITY and NAN, stdint.h's types, errno, assert...).  Outside input must not
// make broken or injected C: a name given is refused when it breaks the rule, a name made from
// a file's name is mended until it keeps it.
#pragma once

#include <cstddef>
#include <string>

namespace formats {

constexpr std::size_t max_c_name = 48;

bool is_c_name(const std::string& name);
// What a name must be, for a message after the option's name: "takes a C identifier ...".
extern const char* const c_name_rule;

// The C name of a file: its base name without the extension, every character that cannot be in
// an identifier made '_' (runs of them one), and "fir_" in front when that is not yet a C name
// ("lp-48k.h": lp_48k; "int.h": fir_int; "48k.h": fir_48k); fir_coefficients when nothing is
// left.  Always a C name.
std::string c_name_of_path(const std::string& path);

// The upper case of a C name, for its macros.
std::string macro_case(const std::string& name);

}  // namespace formats
