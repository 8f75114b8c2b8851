// filter_files: the five writers and the response rows.
#include "formats/filter_files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/encode/number_text.h"
#include "platform/files/safe_file.h"

namespace formats {

namespace {

// Room for the longest fixed form of a double (about 330 characters).
constexpr std::size_t fixed_room = 400;

void append_shortest(std::string& out, double v)
{
    // The number is formatted on the stack, so a value costs no temporary string; the response
    // rows call this four times for each point.
    char buf[platform::number_room];
    out.append(buf, platform::put_shortest(buf, v));
}

// Plain decimal: a point and never an exponent, the shortest such form that reads back.
void append_plain(std::string& out, double v)
{
    char buf[fixed_room];
    // Two characters are held back from to_chars so that the ".0" below still has room after the
    // longest number. The error code can go unread because the 398 characters left exceed that
    // longest form.
    char* end = std::to_chars(buf, buf + sizeof buf - 2, v, std::chars_format::fixed).ptr;
    // A whole number comes out of to_chars without a point: 3 becomes "3.0", while 0.25 stays as
    // it is.
    if (std::find(buf, end, '.') == end) {
        *end++ = '.';
        *end++ = '0';
    }
    out.append(buf, end);
}

// A constant of C: a point or an exponent, and f for a float.
void append_c(std::string& out, double v, CType type)
{
    // For a float the value is narrowed before it is formatted, so the digits are the float's own:
    // a third is written 0.33333334f and not with the sixteen digits of the double.
    std::string text = type == CType::float_type ? platform::shortest_text(static_cast<float>(v))
                                                 : platform::shortest_text(v);
    // "1f" is not a valid C constant, so a text with neither point nor exponent gets ".0" before
    // the suffix: 1 becomes 1.0f. A text such as 1e-05 needs nothing.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    out += text;
    if (type == CType::float_type) out += 'f';
}

std::string upper(std::string s)
{
    // toupper is defined only for EOF and the values of unsigned char, hence the cast before the
    // call.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string text_file(const FilterFile& f)
{
    std::string out;
    // The 25 is those 24 characters and the line end; the 1024 is an allowance for the
    // description, and the string still grows if that is longer.
    out.reserve(f.taps.size() * 25 + 1024);  // a shortest double is at most 24 characters
    // Only the mark is added here. A description line must arrive without a line break, or its
    // rest would stand unmarked among the coefficients.
    for (const std::string& line : f.description) out += "# " + line + "\n";
    for (double v : f.taps) {
        append_shortest(out, v);
        out += '\n';
    }
    return out;
}

std::string csv_file(const FilterFile& f)
{
    // The description is left out, since a "#" line would be read as a row by a plain CSV reader;
    // the header row comes first in its place.
    std::string out = "index,coefficient\n";
    for (std::size_t i = 0; i < f.taps.size(); i++) {
        out += std::to_string(i) + ',';
        append_shortest(out, f.taps[i]);
        out += '\n';
    }
    return out;
}

std::string c_file(const FilterFile& f)
{
    // The include guard and the length macro both derive from the array's name: lp_48k gives
    // LP_48K_H and LP_48K_LENGTH. Two headers with the same c_name therefore exclude each other
    // when included together.
    const std::string macro = upper(f.c_name);
    const char* type = f.c_type == CType::float_type ? "float" : "double";
    std::string out = "/*\n";
    for (const std::string& line : f.description) out += " * " + line + "\n";
    out += " * " + macro + "_LENGTH is the number of taps, " + f.c_name + " the taps (" + type + ").\n */\n";
    out += "#ifndef " + macro + "_H\n#define " + macro + "_H\n\n";
    out += "#define " + macro + "_LENGTH " + std::to_string(f.taps.size()) + "\n\n";
    // The array is sized by the macro, and the macro and the loop below both take their count from
    // taps.size(), so the three agree.
    out += std::string("static const ") + type + " " + f.c_name + "[" + macro + "_LENGTH] = {\n";
    for (std::size_t i = 0; i < f.taps.size(); i++) {
        out += "    ";
        append_c(out, f.taps[i], f.c_type);
        out += i + 1 < f.taps.size() ? ",\n" : "\n";
    }
    out += "};\n\n#endif\n";
    return out;
}

std::string coe_file(const FilterFile& f)
{
    std::string out;
    for (const std::string& line : f.description) out += "; " + line + "\n";
    out += "radix=10;\ncoefdata=";
    for (std::size_t i = 0; i < f.taps.size(); i++) {
        // The line end goes before each value and the separator after it, so the taps 0.5 and -1
        // give "coefdata=", then "0.5," and "-1.0;" on lines of their own.
        out += '\n';
        // This is the one writer that avoids exponents: 1e-7 is written 0.0000001.
        append_plain(out, f.taps[i]);
        out += i + 1 < f.taps.size() ? ',' : ';';
    }
    out += '\n';
    return out;
}

std::string json_file(const FilterFile& f)
{
    std::string out = "{\n";
    // The members are inserted as they stand and the comma after them is added here, so
    // json_members must not end in one. With no members the comma is left out too, as JSON allows
    // none before the first member.
    if (!f.json_members.empty()) out += f.json_members + ",\n";
    out += "  \"coefficients\": [";
    for (std::size_t i = 0; i < f.taps.size(); i++) {
        // The comma goes in front of each value but the first, so there is no trailing comma, and
        // an empty list still gives a valid empty array.
        out += i ? ",\n    " : "\n    ";
        append_shortest(out, f.taps[i]);
    }
    out += "\n  ]\n}\n";
    return out;
}

// The order of the rows is the order in which filter_format_names lists them. The names offered,
// the names accepted and the writer chosen all come from here, so they cannot drift apart.
const struct {
    const char* word;
    std::string (*write)(const FilterFile&);
} writers[] = {{"text", text_file}, {"csv", csv_file}, {"c", c_file}, {"coe", coe_file}, {"json", json_file}};

}  // namespace

std::string filter_format_names()
{
    std::string names;
    const std::size_t count = sizeof writers / sizeof writers[0];
    for (std::size_t i = 0; i < count; i++) {
        // The last row is joined with " or " and the rows between with a comma: of the five, i = 1
        // to 3 get ", " and i = 4 gets " or ".
        if (i) names += i + 1 < count ? ", " : " or ";
        names += writers[i].word;
    }
    return names;
}

bool is_filter_format(const std::string& word)
{
    // The match is exact and case counts: "csv" is a format, "CSV" is not.
    for (const auto& w : writers)
        if (word == w.word) return true;
    return false;
}

std::string filter_file_text(const FilterFile& file, const std::string& word)
{
    for (const auto& w : writers)
        if (word == w.word) return w.write(file);
    // An unknown word is not reported but falls back to the text format, so a caller that wants an
    // error must ask is_filter_format first.
    return text_file(file);
}

bool is_c_identifier(const std::string& name)
{
    // The empty test must come first, as there is no first character to look at otherwise.
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    // isalnum follows the current locale, which may count bytes above 0x7F as letters; the second
    // test refuses those whatever the locale.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_') || static_cast<unsigned char>(c) > 0x7F)
            return false;
    return true;
}

std::string c_name_of_path(const std::string& path)
{
    std::string base = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    // The name is cut at its first dot, not its last: "lp.48k.h" gives lp. A dot in first place is
    // no extension, so ".taps" keeps its name and becomes _taps.
    const std::size_t dot = base.find('.');
    if (dot != std::string::npos && dot > 0) base.erase(dot);
    // The replacement works on bytes, so a two-byte UTF-8 letter becomes two underscores.
    for (char& c : base)
        if (!(std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80)) c = '_';
    // The base name is empty when the path is empty or ends in '/'.
    if (base.empty()) return "fir_coefficients";
    if (std::isdigit(static_cast<unsigned char>(base[0]))) base = "_" + base;
    return base;
}

namespace {

// Rows first to last - 1 of the response, appended to `out`.
void response_rows(std::string& out, const std::vector<double>& frequency, const std::vector<double>& magnitude,
                   const std::vector<double>& gain_db, const std::vector<double>& phase, std::size_t first,
                   std::size_t last)
{
    // All four vectors must hold at least `last` values, as nothing is checked here. The order of
    // the columns must stay that of response_header.
    for (std::size_t k = first; k < last; k++) {
        append_shortest(out, frequency[k]);
        out += ',';
        append_shortest(out, magnitude[k]);
        out += ',';
        append_shortest(out, gain_db[k]);
        out += ',';
        append_shortest(out, phase[k]);
        out += '\n';
    }
}

const char* const response_header = "frequency,magnitude,gain_db,phase_rad\n";

}  // namespace

std::string response_csv(const std::vector<double>& frequency, const std::vector<double>& magnitude,
                         const std::vector<double>& gain_db, const std::vector<double>& phase)
{
    std::string out = response_header;
    response_rows(out, frequency, magnitude, gain_db, phase, 0, frequency.size());
    return out;
}

bool write_response_csv(const std::string& path, const std::vector<double>& frequency,
                        const std::vector<double>& magnitude, const std::vector<double>& gain_db,
                        const std::vector<double>& phase, std::string& error)
{
    // One writer serves both targets: write_file_safely calls it with its file, and the branch for
    // standard output calls it directly.
    auto write = [&](std::FILE* file, std::string& why) {
        constexpr std::size_t rows_per_part = 512;
        // The header starts the first part, so it goes out in the same write as the first rows,
        // and the clear() after that write keeps it from appearing again.
        std::string part = response_header;
        part.reserve(rows_per_part * 4 * platform::number_room);
        bool ok = true;
        // Stops at the first short write. For 1000 points the parts are rows 0 to 511 and 512 to
        // 999, the min cutting the last one short.
        for (std::size_t k = 0; ok && k < frequency.size(); k += rows_per_part) {
            response_rows(part, frequency, magnitude, gain_db, phase, k, std::min(frequency.size(), k + rows_per_part));
            ok = std::fwrite(part.data(), 1, part.size(), file) == part.size();
            part.clear();
        }
        // With no points the loop never runs and the header is still unwritten in `part`.
        if (ok && frequency.empty()) ok = std::fwrite(part.data(), 1, part.size(), file) == part.size();
        // A short write need not set errno, so EIO stands in for 0 and the caller gets a reason
        // rather than "Success".
        if (!ok) why = std::strerror(errno ? errno : EIO);
        return ok;
    };
    if (!path.empty() && path != "-") return platform::write_file_safely(path, write, error);
    // Cleared so that a value left by some earlier call is not reported as the reason for this
    // failure.
    errno = 0;
    // stdout is buffered, so a full disk or a closed pipe may show only at the flush; without it
    // the function could return true for output that never arrived.
    const bool ok = write(stdout, error) && std::fflush(stdout) == 0;
    // A short write has already put its reason in `error`; only a failed flush still needs one.
    if (!ok && error.empty()) error = std::strerror(errno ? errno : EIO);
    return ok;
}

bool write_or_print(const std::string& path, const std::string& contents, std::string& error)
{
    if (!path.empty() && path != "-") return platform::write_text_file(path, contents, error);
    errno = 0;
    // The flush is tried only after a complete write, so errno still belongs to the step that
    // failed.
    const bool ok = std::fwrite(contents.data(), 1, contents.size(), stdout) == contents.size() && std::fflush(stdout) == 0;
    if (!ok) error = std::strerror(errno ? errno : EIO);
    return ok;
}

}  // namespace formats
