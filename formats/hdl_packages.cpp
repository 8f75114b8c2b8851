// hdl_packages: the VHDL and SystemVerilog packages of the integers.
#include "formats/hdl_packages.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "formats/c_names.h"
#include "formats/hardware_formats.h"

namespace formats {

namespace {

// Reserved words of VHDL-2008 and SystemVerilog-2017 that a C identifier can be; both compare
// the VHDL ones without case.
const char* const reserved[] = {
    // VHDL
    "abs", "access", "after", "alias", "all", "and", "architecture", "array", "assert", "assume", "attribute",
    "begin", "block", "body", "buffer", "bus", "case", "component", "configuration", "constant", "context",
    "cover", "default", "disconnect", "downto", "else", "elsif", "end", "entity", "exit", "fairness", "file",
    "for", "force", "function", "generate", "generic", "group", "guarded", "if", "impure", "in", "inertial",
    "inout", "is", "label", "library", "linkage", "literal", "loop", "map", "mod", "nand", "new", "next", "nor",
    "not", "null", "of", "on", "open", "or", "others", "out", "package", "parameter", "port", "postponed",
    "procedure", "process", "property", "protected", "pure", "range", "record", "register", "reject",
    "release", "rem", "report", "restrict", "return", "rol", "ror", "select", "sequence", "severity",
    "shared", "signal", "sla", "sll", "sra", "srl", "strong", "subtype", "then", "to", "transport", "type",
    "unaffected", "units", "until", "use", "variable", "vmode", "vprop", "vunit", "wait", "when", "while",
    "with", "xnor", "xor",
    // SystemVerilog beyond those
    "always", "always_comb", "always_ff", "always_latch", "assign", "automatic", "bit", "break", "byte",
    "casex", "casez", "class", "const", "continue", "do", "edge", "endcase", "endfunction", "endmodule",
    "endpackage", "enum", "event", "export", "extern", "final", "forever", "genvar", "import", "initial",
    "input", "int", "integer", "interface", "localparam", "logic", "longint", "module", "negedge", "output",
    "packed", "posedge", "real", "reg", "repeat", "shortint", "signed", "static", "string", "struct", "super",
    "supply0", "supply1", "task", "this", "time", "tri", "typedef", "union", "unique", "unsigned", "virtual",
    "void", "wire",
};

// The table is spelt in lower case, so the name is folded first and "Signal" is caught as well as
// "signal". A word added to the table must be lower case too, or it never matches.
bool is_reserved(const std::string& name)
{
    std::string lower = name;
    // The cast matters because tolower is undefined for a negative char other than EOF, which a
    // byte above 0x7f is where char is signed.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A linear search, since the table is two groups one after the other and not sorted as a
    // whole; the comparison is of text, not of pointers.
    return std::find_if(std::begin(reserved), std::end(reserved), [&](const char* w) { return lower == w; }) !=
           std::end(reserved);
}

// A comment line as both languages take it: no line breaks or other control characters.
std::string comment_text(const std::string& line)
{
    std::string out = line;
    // Without the cast, bytes above 0x7f would be negative where char is signed and would be
    // replaced too; with it, UTF-8 text passes unchanged. A line "a\nb" becomes "a?b", so its
    // second half cannot land outside the comment as code.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}

// Gathers the comment block both packages open with: the caller's lines, then the quantisation's,
// then the figures of the taps. It works on a copy, to which each writer adds its own closing
// lines before marked() puts the marks on.
std::vector<std::string> all_lines(const Quantised& q, const std::vector<std::string>& comments)
{
    std::vector<std::string> lines = comments;
    for (const std::string& line : quantisation_description(q)) lines.push_back(line);
    for (const std::string& line : tap_figure_lines(q.taps, q.bits)) lines.push_back(line);
    return lines;
}

std::string marked(const std::vector<std::string>& lines, const char* mark)
{
    std::string out;
    for (const std::string& line : lines) out += std::string(mark) + comment_text(line) + "\n";
    return out;
}

// The word's B bits, most significant first.
std::string binary_word(std::int64_t v, int bits)
{
    std::string out;
    // Shifting the unsigned form gives the two's-complement bits of a negative value: -7 at 4 bits
    // is 1001. Exactly `bits` characters come out, which the VHDL words rely on to match their
    // signed(B-1 downto 0) type.
    for (int b = bits - 1; b >= 0; b--) out += ((static_cast<std::uint64_t>(v) >> b) & 1) ? '1' : '0';
    return out;
}

// B'shD...: the hex digits of the word's B bits (the top digit holds only what is left of B).
std::string sv_word(std::int64_t v, int bits)
{
    // The mask drops the sign bits above B, so that the literal is no wider than its stated size:
    // -7 at 10 bits is 3f9 and gives 10'sh3f9, where sign extension to whole hex digits would give
    // ff9. The shift needs bits below 64.
    const std::uint64_t word = static_cast<std::uint64_t>(v) & ((std::uint64_t{1} << bits) - 1);
    std::string digits;
    // Rounds up to whole digits, top digit first: 18 bits take 5 digits, and the first holds the 2
    // bits left over.
    for (int d = (bits + 3) / 4 - 1; d >= 0; d--) digits += "0123456789abcdef"[(word >> (4 * d)) & 15];
    return std::to_string(bits) + "'sh" + digits;
}

// An integer of VHDL: -2^31 as an expression, as VHDL guarantees only -(2^31 - 1) as a literal.
std::string vhdl_integer(std::int64_t v)
{
    if (v == -(std::int64_t{1} << 31)) return "(-2147483647 - 1)";
    return std::to_string(v);
}

}  // namespace

// Keeps letters and digits and turns each run of other characters into one underscore, dropping
// runs at either end: "_my--filter__2_" becomes "my_filter_2". Different C names can therefore
// give the same result.
std::string hdl_identifier(const std::string& c_name)
{
    std::string out;
    for (char c : c_name) {
        const bool letter_or_digit = std::isalnum(static_cast<unsigned char>(c)) != 0;
        if (letter_or_digit)
            out += c;
        else if (!out.empty() && out.back() != '_')
            out += '_';
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    // A name may not start with a digit, so "2band" becomes "fir_2band". A name with nothing left
    // becomes "fir_", whose underscore the next loop takes off again, leaving "fir".
    if (out.empty() || std::isdigit(static_cast<unsigned char>(out[0]))) out = "fir_" + out;
    while (!out.empty() && out.back() == '_') out.pop_back();
    // Tested last, on the finished name, because trimming can expose a reserved word: "_signal_"
    // is harmless until it has become "signal", which then gives "signal_c".
    if (is_reserved(out)) out += "_c";
    return out;
}

std::string vhdl_package(const Quantised& q, const std::string& c_name, const std::vector<std::string>& comments)
{
    const std::string id = hdl_identifier(c_name), macro = macro_case(id);
    // The arrays keep one element when there are no taps, as room - 1 would otherwise wrap round
    // to a huge upper bound.
    const std::size_t n = q.taps.size(), room = std::max<std::size_t>(1, n);
    std::vector<std::string> lines = all_lines(q, comments);
    lines.push_back(id + "(i) is h[i] times 2^" + std::to_string(q.fraction_bits) + ", h[0] first; " + id +
                    "_signed(i) is the same as a " + std::to_string(q.bits) + "-bit signed word.");
    if (n == 0) lines.push_back("There are none: the arrays hold a single 0, and " + macro + "_LENGTH is 0.");
    std::string out = marked(lines, "-- ");
    out += "\nlibrary ieee;\nuse ieee.std_logic_1164.all;\nuse ieee.numeric_std.all;\n\npackage " + id + "_pkg is\n";
    out += "    constant " + macro + "_LENGTH : natural := " + std::to_string(n) + ";\n";
    out += "    constant " + macro + "_BITS : positive := " + std::to_string(q.bits) + "; -- " +
           q_format(q.bits, q.fraction_bits) + "\n";
    out += "    constant " + macro + "_FRACTION_BITS : natural := " + std::to_string(q.fraction_bits) + ";\n";
    out += "    constant " + macro + "_FULL_PRECISION_BITS : positive := " +
           std::to_string(full_precision_bits(q.taps, q.bits)) + "; -- every sum of products of " +
           std::to_string(q.bits) + "-bit inputs\n";
    // The array types are declared ahead of their constants because a VHDL constant needs a named
    // array type.
    out += "    type " + id + "_integers is array (0 to " + std::to_string(room - 1) + ") of integer;\n";
    out += "    constant " + id + " : " + id + "_integers := (\n";
    // Each element is given by index because VHDL reads a single value in parentheses as a plain
    // expression, not as an array of one. The test of n keeps the loop from reading q.taps when it
    // is empty.
    for (std::size_t i = 0; i < room; i++)
        out += "        " + std::to_string(i) + " => " + (n ? vhdl_integer(q.taps[i]) : std::string("0")) +
               (i + 1 < room ? ",\n" : "\n");
    out += "    );\n";
    out += "    type " + id + "_words is array (0 to " + std::to_string(room - 1) + ") of signed(" + std::to_string(q.bits - 1) +
           " downto 0);\n";
    // The same taps as bit strings; the qualification signed'(...) fixes the type of each literal.
    out += "    constant " + id + "_signed : " + id + "_words := (\n";
    for (std::size_t i = 0; i < room; i++)
        out += "        " + std::to_string(i) + " => signed'(\"" + binary_word(n ? q.taps[i] : 0, q.bits) + "\")" +
               (i + 1 < room ? ",\n" : "\n");
    out += "    );\nend package " + id + "_pkg;\n";
    return out;
}

std::string systemverilog_package(const Quantised& q, const std::string& c_name,
                                  const std::vector<std::string>& comments)
{
    const std::string id = hdl_identifier(c_name), macro = macro_case(id);
    const std::size_t n = q.taps.size(), room = std::max<std::size_t>(1, n);
    // Used for both the array and the function's result, so that the two have the same width and
    // sign.
    const std::string word = "logic signed [" + std::to_string(q.bits - 1) + ":0]";
    std::vector<std::string> lines = all_lines(q, comments);
    lines.push_back(id + "[i] and " + id + "_at(i) are h[i] times 2^" + std::to_string(q.fraction_bits) +
                    ", h[0] first, as " + std::to_string(q.bits) + "-bit signed words.");
    if (n == 0) lines.push_back("There are none: the array holds a single 0, and " + macro + "_LENGTH is 0.");
    std::string out = marked(lines, "// ");
    out += "\npackage " + id + "_pkg;\n";
    out += "  localparam int " + macro + "_LENGTH = " + std::to_string(n) + ";\n";
    out += "  localparam int " + macro + "_BITS = " + std::to_string(q.bits) + "; // " + q_format(q.bits, q.fraction_bits) + "\n";
    out += "  localparam int " + macro + "_FRACTION_BITS = " + std::to_string(q.fraction_bits) + ";\n";
    out += "  localparam int " + macro + "_FULL_PRECISION_BITS = " + std::to_string(full_precision_bits(q.taps, q.bits)) +
           "; // every sum of products of " + std::to_string(q.bits) + "-bit inputs\n";
    // Only the array sits inside the guard; the widths and the function stay available to every
    // tool.
    out += "`ifndef __ICARUS__\n";
    out += "  localparam " + word + " " + id + " [0:" + std::to_string(room - 1) + "] = '{\n";
    for (std::size_t i = 0; i < room; i++)
        out += "    " + sv_word(n ? q.taps[i] : 0, q.bits) + (i + 1 < room ? ",\n" : "\n");
    out += "  };\n`endif\n";
    out += "  function automatic " + word + " " + id + "_at(input int i);\n    case (i)\n";
    // Runs to n, not room, so without taps the case has only its default branch.
    for (std::size_t i = 0; i < n; i++) out += "      " + std::to_string(i) + ": return " + sv_word(q.taps[i], q.bits) + ";\n";
    // An index outside 0 to n - 1, negative ones included, returns a zero word of the same width.
    out += "      default: return " + sv_word(0, q.bits) + ";\n    endcase\n  endfunction\nendpackage\n";
    return out;
}

}  // namespace formats
