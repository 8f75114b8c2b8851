// coefficient_formats: the table itself, and what is looked up in it.
#include "formats/coefficient_formats.h"

namespace formats {

namespace {

// The order counts beyond the help text: format_of_path takes the first row that matches, so text
// must stay above intel and c above cmsis. The rows with a null reader are not reached from
// read_coefficients, because coefficient_form returns none of their words.
const std::vector<FormatRow> rows = {
    {Format::text, "text", "txt", text_real, text_integer, read_lines, true, false, {0, 0}, ""},
    {Format::csv, "csv", "csv", csv_real, csv_integer, read_lines, true, false, {0, 0}, ""},
    {Format::c, "c", "h", c_real, c_integer_file, nullptr, true, true, {0, 0}, ""},
    {Format::coe, "coe", "coe", coe_real, coe_integer, read_coe, true, false, {0, 0}, ""},
    {Format::json, "json", "json", json_file, json_file, read_json, false, false, {0, 0}, ""},
    {Format::cmsis, "cmsis", "h", cmsis_real, cmsis_integer, nullptr, true, true, {16, 32},
     "--quantize=16 (q15) or --quantize=32 (q31), or no --quantize (f32)"},
    {Format::intel, "intel", "txt", intel_real, intel_integer, read_intel, true, false, {0, 0}, ""},
    {Format::readmemh, "readmemh", "mem", nullptr, readmemh_integer, nullptr, true, false, {0, 0}, ""},
};

}  // namespace

const std::vector<FormatRow>& format_rows() { return rows; }

const FormatRow& row_of(Format format)
{
    // A Format that has no row gets the first one, text, so a row left out of the table shows up
    // as text output and not as an error.
    for (const FormatRow& r : rows)
        if (r.format == format) return r;
    return rows.front();
}

bool format_named(const std::string& word, Format& format)
{
    for (const FormatRow& r : rows)
        if (word == r.word) {
            format = r.format;
            return true;
        }
    return false;
}

bool format_of_path(const std::string& path, Format& format)
{
    for (const FormatRow& r : rows) {
        const std::string ending = std::string(".") + r.extension;
        // The path must be longer than the ending, so a bare ".txt" names no format. Case counts:
        // "a.TXT" matches no row.
        if (path.size() > ending.size() && path.compare(path.size() - ending.size(), ending.size(), ending) == 0) {
            format = r.format;
            return true;
        }
    }
    return false;
}

const char* extension_of(Format format) { return row_of(format).extension; }

std::string format_words(const std::string& separator, bool classic)
{
    std::vector<const char*> words;
    for (const FormatRow& r : rows)
        if (!classic || r.classic) words.push_back(r.word);
    std::string out;
    for (std::size_t i = 0; i < words.size(); i++) {
        if (i) out += separator == ", " && i + 1 == words.size() ? " or " : separator;
        out += words[i];
    }
    return out;
}

std::string file_text(Format format, const CoefficientFile& f)
{
    const FormatRow& row = row_of(format);
    if (f.integers) return row.integer(f);
    if (row.real) return row.real(f);
    // Reached when f has no integers and the row has no real writer. The copy of f points at this
    // local result, which is enough because the writer returns its text before the result goes
    // away.
    const Quantised fallback = quantise(f.taps, FixedPointFormat{});
    CoefficientFile quantised = f;
    quantised.integers = &fallback;
    return row.integer(quantised);
}

bool read_coefficients(const std::string& text, std::vector<double>& taps, ReadProblem& problem)
{
    taps.clear();
    Format form = Format::text;
    const std::string word = coefficient_form(text);
    // "lines" is not a word of the table, so form keeps Format::text, whose reader is read_lines.
    // The other answers, json, coe and intel, are words of rows that have a reader.
    if (word != "lines") format_named(word, form);
    return row_of(form).read(text, taps, problem);
}

}  // namespace formats
