// coefficient_writers: the writers of the text formats (text, csv, json, coe, the float C
// header) here; the tool chains' files (cmsis, intel, readmemh, the integer C and COE files)
// are made by hardware_formats, called with the same input.
#include "formats/coefficient_writers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "formats/c_names.h"
#include "formats/hardware_formats.h"
#include "formats/text_pieces.h"
#include "platform/encode/number_text.h"

namespace formats {

namespace {

// Room for the longest fixed form of a double (about 330 characters).
constexpr std::size_t fixed_room = 400;

// Plain decimal: a point and never an exponent, the shortest such form that reads back.
void append_plain(std::string& out, double v, bool single)
{
    if (single) {
        char buf[platform::number_room];
        out.append(buf, platform::put_plain_decimal(buf, static_cast<float>(v)));
        return;
    }
    char buf[fixed_room];
    // Two bytes are held back for the ".0" added below. A whole number comes out of to_chars with
    // no point, so 3 gives "3" and becomes "3.0", while 0.5 already has its point and is left
    // alone.
    char* end = std::to_chars(buf, buf + sizeof buf - 2, v, std::chars_format::fixed).ptr;
    if (std::find(buf, end, '.') == end) {
        *end++ = '.';
        *end++ = '0';
    }
    out.append(buf, end);
}

}  // namespace

std::string text_real(const CoefficientFile& f)
{
    std::string out;
    // The 25 is those 24 characters and the line feed; the 1024 is for the comment lines. It only
    // saves reallocations, as the string still grows if the description is longer.
    out.reserve(f.taps.size() * 25 + 1024);  // a shortest double is at most 24 characters
    // The "# " mark matters for reading back: read_lines drops everything from '#' on, so these
    // lines leave only the taps.
    out += commented(f.description, "# ");
    if (!f.values_line.empty()) out += "# " + f.values_line + "\n";
    for (double v : f.taps) {
        append_shortest(out, v, f.single);
        out += '\n';
    }
    return out;
}

// Dereferences f.integers without a test, as the other integer writers here do, so it must be set.
// file_text sees to that by quantising first when a format has no real writer.
std::string text_integer(const CoefficientFile& f)
{
    std::string out;
    out += commented(f.description, "# ");
    out += commented(quantisation_description(*f.integers), "# ");
    if (!f.values_line.empty()) out += "# " + f.values_line + "\n";
    for (std::int64_t t : f.integers->taps) out += std::to_string(t) + "\n";
    return out;
}

std::string csv_real(const CoefficientFile& f)
{
    // The heading starts with a letter and the indices count up from 0, which is what read_lines
    // expects of such rows. The description is not written to this format.
    std::string out = "index,coefficient\n";
    for (std::size_t i = 0; i < f.taps.size(); i++) {
        out += std::to_string(i) + ',';
        append_shortest(out, f.taps[i], f.single);
        out += '\n';
    }
    return out;
}

std::string csv_integer(const CoefficientFile& f)
{
    const Quantised& q = *f.integers;
    std::string out = "index,quantized\n";
    for (std::size_t i = 0; i < q.taps.size(); i++) out += std::to_string(i) + "," + std::to_string(q.taps[i]) + "\n";
    return out;
}

std::string c_real(const CoefficientFile& f)
{
    const std::size_t n = f.taps.size();
    const std::string& array = f.name;
    const std::string macro = macro_case(array);
    bool non_finite = false;
    // The test is on the value as the array will hold it: 1e39 is finite as a double but beyond
    // the range of a float, about 3.4e38. The result decides whether math.h is included for
    // INFINITY and NAN.
    for (double v : f.taps)
        non_finite = non_finite || !std::isfinite(f.c_type == CType::float_type ? static_cast<float>(v) : v);
    std::string out = "/*\n";
    out += commented(f.description, " * ");
    out += " * " + macro + "_LENGTH is the number of coefficients, " + array + " the coefficients" +
           (f.c_type == CType::double_type ? " (double)" : "") + ".\n";
    for (std::size_t i = 0; i < f.aliases.size(); i++) {
        const std::string& alias = f.aliases[i];
        out += " * " + macro_case(alias) + "_LENGTH and " + alias + " name them too, unless a header included\n";
        out += " * before this one took those names.\n";
    }
    if (n == 0) out += " * There are none: C has no empty arrays, so the array holds a single 0.\n";
    out += " */\n";
    // The include guard is made from the array's name, so headers for differently named filters
    // can be included together, while two whose names differ only in case share a guard.
    out += "#ifndef " + macro + "_H\n#define " + macro + "_H\n\n";
    if (non_finite) out += "#include <math.h>\n\n";
    out += "#define " + macro + "_LENGTH " + std::to_string(n) + "\n\n";
    // For an empty filter the array has size 1 but the _LENGTH macro stays 0, so a loop that runs
    // up to the macro never touches the placeholder.
    out += std::string("static const ") + (f.c_type == CType::float_type ? "float " : "double ") + array + "[" +
           (n == 0 ? std::string("1") : macro + "_LENGTH") + "] = {\n";
    if (n == 0) out += f.c_type == CType::float_type ? "    0.0f\n" : "    0.0\n";
    for (std::size_t i = 0; i < n; i++) {
        out += "    ";
        out += c_constant(f.taps[i], f.c_type == CType::float_type);
        out += i + 1 < n ? ",\n" : "\n";
    }
    out += "};\n\n";
    for (const std::string& alias : f.aliases) {
        const std::string alias_macro = macro_case(alias);
        // The preprocessor can't see whether an array exists, so the alias's _LENGTH macro stands
        // for both names. The alias itself is a macro for the array, which means no second copy of
        // the coefficients.
        out += "#ifndef " + alias_macro + "_LENGTH\n";
        out += "#define " + alias_macro + "_LENGTH " + std::to_string(n) + "\n";
        out += "#define " + alias + " " + array + "\n";
        out += "#endif\n\n";
    }
    out += "#endif\n";
    return out;
}

std::string c_integer_file(const CoefficientFile& f) { return c_integer_header(*f.integers, f.name, f.description); }

std::string coe_real(const CoefficientFile& f)
{
    std::string out;
    out += commented(f.description, "; ");
    out += "radix=10;\ncoefdata=";
    // Ends the empty list at once as "coefdata=;". Otherwise each value goes on its own line,
    // followed by a comma, and the last by the ';' that read_coe needs to accept the data as
    // finished.
    if (f.taps.empty()) out += ";";
    for (std::size_t i = 0; i < f.taps.size(); i++) {
        out += '\n';
        append_plain(out, f.taps[i], f.single);
        out += i + 1 < f.taps.size() ? ',' : ';';
    }
    out += '\n';
    return out;
}

// The radix applies to integers only; coe_real writes radix=10 whatever coe_radix says.
std::string coe_integer(const CoefficientFile& f)
{
    return coe_integer_file(*f.integers, f.coe_radix, f.description);
}

std::string json_file(const CoefficientFile& f)
{
    std::string out = "{\n";
    // The comma after the members is safe to add because "coefficients" always follows; with no
    // members it must be left out.
    if (!f.json_members.empty()) out += f.json_members + ",\n";
    out += "  \"coefficients\": [";
    for (std::size_t i = 0; i < f.taps.size(); i++) {
        out += i ? ",\n    " : "\n    ";
        // Narrowed before the finite test, so that a double too large for a float is judged as the
        // float it is written as. A null keeps the place of its tap in the array, but read_json
        // refuses it as not a number.
        const double v = f.single ? static_cast<double>(static_cast<float>(f.taps[i])) : f.taps[i];
        if (std::isfinite(v)) append_shortest(out, v, f.single);
        else out += "null";  // JSON has no infinity and no nan
    }
    out += f.taps.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

// The null pointer is what marks the real form; cmsis_integer passes the same taps along with the
// integers.
std::string cmsis_real(const CoefficientFile& f)
{
    return cmsis_header(f.taps, nullptr, {f.name, f.block_size}, f.description);
}

std::string cmsis_integer(const CoefficientFile& f)
{
    return cmsis_header(f.taps, f.integers, {f.name, f.block_size}, f.description);
}

std::string intel_real(const CoefficientFile& f) { return intel_real_file(f.taps, f.single, f.description); }

std::string intel_integer(const CoefficientFile& f) { return intel_integer_file(*f.integers, f.description); }

// The table gives this format no real writer, so real taps reach it only after file_text has
// quantised them.
std::string readmemh_integer(const CoefficientFile& f) { return readmemh_file(*f.integers, f.description); }

}  // namespace formats
