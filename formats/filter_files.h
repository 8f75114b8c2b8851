// filter_files: the files of fir design and fir analyse, whose taps are doubles: the
// coefficients in each format (text, csv, c, coe, json) and the true response as CSV.  Every
// value is written in the shortest form that reads back to the same double (the C header's
// floats: to the same float), and the files go out through the safe-file path (whole or not at
// all).  One table maps a format's name to its writer: a new format is one row and one function.
#pragma once

#include <string>
#include <vector>

namespace formats {

// C's element type in a header.
enum class CType { float_type, double_type };

// What a coefficient file holds besides the taps.
struct FilterFile {
    std::vector<double> taps;
    std::vector<std::string> description;  // lines on the filter, without comment marks
    std::string json_members;              // for json: the members before "coefficients",
                                           // each `"key": value` on a line of its own, comma-separated
    std::string c_name;                    // for c: the array's name (a C identifier)
    CType c_type = CType::float_type;
};

// The formats' names, for messages: "text, csv, c, coe or json".
std::string filter_format_names();
// Whether `word` names a format.
bool is_filter_format(const std::string& word);
// The contents of the file in format `word` (which must name one).
std::string filter_file_text(const FilterFile& file, const std::string& word);

// A C identifier from a file's name: its base name without the extension, every character that
// cannot be in an identifier made '_', and '_' in front of a leading digit ("lp-48k.h": lp_48k).
std::string c_name_of_path(const std::string& path);
bool is_c_identifier(const std::string& name);

// The response file: a header row "frequency,magnitude,gain_db,phase_rad", then one row per point.
std::string response_csv(const std::vector<double>& frequency, const std::vector<double>& magnitude,
                         const std::vector<double>& gain_db, const std::vector<double>& phase);
// The same text written to `path` (safely), or to standard output when it is empty or "-", a
// part at a time (a response of a million points is never a string of its own).
bool write_response_csv(const std::string& path, const std::vector<double>& frequency,
                        const std::vector<double>& magnitude, const std::vector<double>& gain_db,
                        const std::vector<double>& phase, std::string& error);

// Writes `contents` to `path` (safely), or to standard output when `path` is empty or "-".
// False with the system's reason.
bool write_or_print(const std::string& path, const std::string& contents, std::string& error);

}  // namespace formats
