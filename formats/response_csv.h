// response_csv: the response file of fir design and fir analyse (the true response as CSV, every
// value in the shortest form that reads back to the same double), and the writing of a whole
// file to a path (safely: whole or not at all) or to standard output.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace formats {

// The columns of the response file, one row per point: frequency,magnitude,gain_db,phase_rad,
// and with quantised taps quantized_magnitude,quantized_gain_db, the second
// 20 log10(quantized_magnitude / quantized_gain) (the gain of --scale, 1 without it); then, when
// given, group_delay in samples (empty where the response is 0).  The group delay comes last so
// that the columns before it stay where they were.
struct ResponseColumns {
    const std::vector<double>* frequency = nullptr;
    const std::vector<double>* magnitude = nullptr;
    const std::vector<double>* gain_db = nullptr;
    const std::vector<double>* phase = nullptr;
    const std::vector<double>* quantized_magnitude = nullptr;  // none: the four columns only
    double quantized_gain = 1;
    const std::vector<double>* group_delay = nullptr;  // none: no group_delay column
};

// A block of rows of the response file as columns, each with room for the block's rows.
struct ResponseBlock {
    std::vector<double> frequency, magnitude, gain_db, phase, quantized_magnitude, group_delay;
};

// A response whose rows are made a block at a time as they are written (a large response is never
// held as columns): fill(first, last, block) sets the first last - first values of the block's
// columns to rows first .. last - 1, the quantised columns only when `quantized`, the group
// delay only when `group_delay`.  fill runs on several threads at once, each with its own block.
struct ResponseSource {
    std::size_t rows = 0;
    bool quantized = false;
    double quantized_gain = 1;
    bool group_delay = false;
    std::function<void(std::size_t first, std::size_t last, ResponseBlock& block)> fill;
};

// The response file: its header row, then one row per point.
std::string response_csv(const ResponseColumns& columns);
// The same text written to `path` (safely), or to standard output when it is empty or "-", a
// part at a time (a response of a million points is never a string of its own).
bool write_response_csv(const std::string& path, const ResponseColumns& columns, std::string& error);
// The same text written to `file`, a part at a time.
bool write_response_csv(std::FILE* file, const ResponseColumns& columns, std::string& error);
// The rows of `source` written to `file`, each piece made on the helper threads as the writing goes.
bool write_response_csv(std::FILE* file, const ResponseSource& source, std::string& error);

// Writes `contents` to `path` (safely), or to standard output when `path` is empty or "-".
// False with the system's reason.
bool write_or_print(const std::string& path, const std::string& contents, std::string& error);

}  // namespace formats
