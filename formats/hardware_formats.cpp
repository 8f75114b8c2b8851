// hardware_formats: the text of each tool chain's coefficient file.
#include "formats/hardware_formats.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "formats/c_names.h"
#include "formats/text_pieces.h"
#include "platform/encode/number_text.h"

namespace formats {

namespace {

// q is null for files of real values, which then get no lines on quantisation. The result is a
// copy, so callers can append their own lines without changing the comments they were given.
std::vector<std::string> all_comments(const std::vector<std::string>& comments, const Quantised* q)
{
    std::vector<std::string> lines = comments;
    if (q)
        for (const std::string& line : quantisation_description(*q)) lines.push_back(line);
    return lines;
}

}  // namespace

std::string twos_complement(std::int64_t q, int bits, int radix)
{
    // Every radix other than 16 is treated as binary, so the caller must pass 16 or 2.
    const int digit_bits = radix == 16 ? 4 : 1;
    // Rounds up to whole digits: 10 bits in hex take 3 digits, which is 12 bits, so -512 is
    // written e00. For words of up to 32 bits the shift in the mask below stays well under 64.
    const int digits = (bits + digit_bits - 1) / digit_bits;
    // The word in digits * digit_bits bits: the sign extends into the top digit's spare bits.
    const std::uint64_t word = static_cast<std::uint64_t>(q) & ((std::uint64_t{1} << (digits * digit_bits)) - 1);
    std::string out(static_cast<std::size_t>(digits), '0');
    // The top digit is written first: with 3 hex digits the shifts are 8, 4 and 0, and the mask
    // keeps one digit of what is left.
    for (int d = 0; d < digits; d++) {
        const unsigned digit = static_cast<unsigned>(word >> ((digits - 1 - d) * digit_bits)) & ((1u << digit_bits) - 1);
        out[static_cast<std::size_t>(d)] = "0123456789abcdef"[digit];
    }
    return out;
}

std::string coe_integer_file(const Quantised& q, int radix, const std::vector<std::string>& comments)
{
    std::vector<std::string> lines = all_comments(comments, &q);
    // This line must be added before commented() is called, so that it gets its mark with the
    // others. (q.bits + 3) / 4 is the digit count twos_complement uses, and the two must stay
    // equal.
    lines.push_back(radix == 10 ? "radix 10: signed decimal integers"
                                : std::string("radix ") + std::to_string(radix) + ": two's complement, " +
                                      std::to_string(radix == 16 ? (q.bits + 3) / 4 : q.bits) +
                                      " digits, negative values sign-extended to the top digit");
    std::string out = commented(lines, "; ");
    out += "radix=" + std::to_string(radix) + ";\ncoefdata=";
    // The ';' normally follows the last value, so without taps it is written here to end the
    // statement.
    if (q.taps.empty()) out += ";";
    for (std::size_t i = 0; i < q.taps.size(); i++) {
        out += '\n';
        // The 8-bit taps -1 and 2 come out as "ff," and "02;" in radix 16, and as "-1," and "2;"
        // in radix 10.
        out += radix == 10 ? std::to_string(q.taps[i]) : twos_complement(q.taps[i], q.bits, radix);
        out += i + 1 < q.taps.size() ? ',' : ';';
    }
    out += '\n';
    return out;
}

// Rounds up to an even number of at least 4: 1 and 3 give 4, 5 gives 6, and 0 gives 4.
std::size_t q15_taps(std::size_t n) { return std::max<std::size_t>(4, n + n % 2); }

std::vector<std::int64_t> cmsis_order(const std::vector<std::int64_t>& taps, int bits)
{
    // The order is reversed before the padding, so the zeros follow b[0]: three 16-bit taps become
    // b[2], b[1], b[0], 0. Read in reversed time, that zero is the new first tap, which is why the
    // padding only delays the output.
    std::vector<std::int64_t> out(taps.rbegin(), taps.rend());
    // Words of other lengths are padded only when there are no taps, to a single 0 that keeps the
    // C array from being empty.
    const std::size_t length = bits == 16 ? q15_taps(taps.size()) : std::max<std::size_t>(1, taps.size());
    out.resize(length, 0);
    return out;
}

std::string cmsis_header(const std::vector<double>& x, const Quantised* q, const CmsisHeader& names,
                         const std::vector<std::string>& comments)
{
    const std::string id = names.identifier, macro = macro_case(id);
    // Any word length other than 16 is labelled q31, so q must be null or hold 16-bit or 32-bit
    // words.
    const std::string kind = !q ? "f32" : q->bits == 16 ? "q15" : "q31";
    const std::string type = !q ? "float32_t" : q->bits == 16 ? "q15_t" : "q31_t";
    const std::size_t n = x.size();
    // The length comes from the same cmsis_order call that fills the array further down, so
    // _NUM_TAPS and the initialiser cannot disagree.
    const std::size_t taps = !q ? std::max<std::size_t>(1, n) : cmsis_order(q->taps, q->bits).size();
    // x must be the coefficients q was made from: n counts x while `taps` follows q, and this
    // unsigned difference would wrap if q held fewer.
    const std::size_t padding = taps - n;

    std::vector<std::string> lines = all_comments(comments, q);
    if (!q) {
        lines.push_back("float32_t: the coefficients rounded to single precision (no fixed point)");
    } else {
        const int f = q->fraction_bits, b = q->bits;
        // The library puts the binary point after the sign bit, so any other F changes the level
        // of the output. A Q3.13 word is x * 2^13 but is read as divided by 2^15, so the output is
        // 2^-2 times the filter's.
        if (f != b - 1)
            lines.push_back("arm_fir_" + kind + " reads every word as " + q_format(b, b - 1) + ", so its output is the " +
                            q_format(b, f) + " filter's times 2^" + std::to_string(f - (b - 1)) +
                            "; shift it back where the headroom allows");
        lines.push_back("(CMSIS-DSP's own arm_float_to_" + kind +
                        " truncates unless the library is built with ARM_MATH_ROUNDING: these integers are made "
                        "here, as said above)");
    }
    // n is unsigned, so n - 1 would wrap to a huge index for an empty design; 0 is printed
    // instead.
    lines.push_back("The taps are in time-reversed order, b[" + std::to_string(n == 0 ? 0 : n - 1) +
                    "] first down to b[0], as arm_fir_init_" + kind + " takes them.");
    // With taps present, only the 16-bit form is ever padded, which is why the second message can
    // name arm_fir_init_q15 outright. The first covers an empty design in all three kinds.
    if (padding > 0) {
        if (n == 0)
            lines.push_back("The design has no taps; " + std::to_string(padding) + " zero" + (padding == 1 ? "" : "s") +
                            " stand in, as C has no empty arrays" + (kind == "q15" ? " and q15 needs 4" : "") + ".");
        else
            lines.push_back(macro + "_NUM_TAPS is " + std::to_string(taps) + ": the " + std::to_string(n) + " taps and " +
                            std::to_string(padding) + " trailing zero" + (padding == 1 ? "" : "s") +
                            ", as arm_fir_init_q15 takes an even number of at least 4; the padding delays the output by " +
                            std::to_string(padding) + " sample" + (padding == 1 ? "" : "s") +
                            " and leaves the magnitude response as it is.");
    }
    lines.push_back("Use:");
    lines.push_back("  static " + type + " state[" + macro + "_STATE_SIZE];");
    lines.push_back("  arm_fir_instance_" + kind + " fir;");
    lines.push_back("  arm_fir_init_" + kind + "(&fir, " + macro + "_NUM_TAPS, " + id + ", state, " + macro +
                    "_BLOCK_SIZE);");
    lines.push_back("  then arm_fir_" + kind + "(&fir, in, out, " + macro + "_BLOCK_SIZE) for every block.");
    lines.push_back("The types q15_t, q31_t and float32_t come from arm_math.h when the compiler finds it");
    lines.push_back("(__has_include) or FIR_USE_ARM_MATH is defined; define FIR_NO_ARM_MATH to use the");
    lines.push_back("typedefs below instead (a host build or a test without CMSIS-DSP).");

    std::string out = "/*\n" + commented(lines, " * ") + " */\n";
    out += "#ifndef " + macro + "_H\n#define " + macro + "_H\n\n";
    // FIR_NO_ARM_MATH overrides the other two ways of choosing arm_math.h. The __has_include call
    // has an #if of its own, because a preprocessor without it could not parse the call even
    // behind a false &&. FIR_ARM_MATH_TYPES lets several of these headers share one source file
    // while the typedefs appear once.
    out += "#if !defined(FIR_NO_ARM_MATH) && !defined(FIR_USE_ARM_MATH) && defined(__has_include)\n"
           "#if __has_include(\"arm_math.h\")\n"
           "#define FIR_USE_ARM_MATH\n"
           "#endif\n"
           "#endif\n"
           "#if defined(FIR_USE_ARM_MATH) && !defined(FIR_NO_ARM_MATH)\n"
           "#include \"arm_math.h\"\n"
           "#elif !defined(FIR_ARM_MATH_TYPES)\n"
           "#define FIR_ARM_MATH_TYPES\n"
           "#include <stdint.h>\n"
           "typedef int16_t q15_t;\n"
           "typedef int32_t q31_t;\n"
           "typedef float float32_t;\n"
           "#endif\n\n";
    bool non_finite = false;
    // The test is made on the float, not the double: 1e39 is finite as a double but beyond the
    // range of float.
    for (double v : x) non_finite = non_finite || !std::isfinite(static_cast<float>(v));
    // <math.h> is where C defines INFINITY and NAN. Integer taps never need it, since quantise has
    // already replaced such values.
    if (!q && non_finite) out += "#include <math.h>\n\n";
    std::string taps_comment = padding == 0 ? "the design's taps"
                               : n == 0     ? "zeros only: the design has none"
                                            : "the design's " + std::to_string(n) + " taps and " +
                                              std::to_string(padding) + " trailing zero" + (padding == 1 ? "" : "s");
    out += "#define " + macro + "_NUM_TAPS " + std::to_string(taps) + " /* " + taps_comment + " */\n";
    out += "#define " + macro + "_BLOCK_SIZE " + std::to_string(names.block_size) + " /* samples per call of arm_fir_" +
           kind + " */\n";
    // The size is an expression on the other two macros, so it follows if either is edited: 32
    // taps and blocks of 32 give 63. The parentheses keep it whole inside a larger expression.
    out += "#define " + macro + "_STATE_SIZE (" + macro + "_NUM_TAPS + " + macro + "_BLOCK_SIZE - 1) /* the state buffer's length, in " +
           type + " */\n\n";
    out += "static const " + type + " " + id + "[" + macro + "_NUM_TAPS] = {\n";
    std::vector<std::string> values;
    if (q) {
        for (std::int64_t t : cmsis_order(q->taps, q->bits)) values.push_back(c_integer(t, q->bits));
    } else {
        // The index is unsigned, so the loop tests it before lowering it: it runs from n - 1 down
        // to 0, giving the same reversed order as cmsis_order, and does not run at all when n is
        // 0.
        for (std::size_t i = n; i-- > 0;) values.push_back(c_constant(x[i], true));
        // This one value matches the _NUM_TAPS of 1 that an empty design was given above.
        if (values.empty()) values.push_back("0.0f");
    }
    for (std::size_t i = 0; i < values.size(); i++) out += "    " + values[i] + (i + 1 < values.size() ? ",\n" : "\n");
    out += "};\n\n#endif\n";
    return out;
}

std::string intel_real_file(const std::vector<double>& x, bool single, const std::vector<std::string>& comments)
{
    std::vector<std::string> lines = comments;
    lines.push_back("one coefficient bank: every coefficient on the one line below, separated by commas");
    std::string out = commented(lines, "# ");
    // The commas go between the values and no line end is written until the last, because a line
    // is a bank: a break here would start a second one.
    for (std::size_t i = 0; i < x.size(); i++) {
        if (i) out += ',';
        append_shortest(out, x[i], single);
    }
    return out + "\n";
}

std::string intel_integer_file(const Quantised& q, const std::vector<std::string>& comments)
{
    std::vector<std::string> lines = all_comments(comments, &q);
    lines.push_back("one coefficient bank: every coefficient on the one line below, separated by commas");
    std::string out = commented(lines, "# ");
    // The taps stay in the design's order, as decimal integers with their sign: "3,-5,7".
    for (std::size_t i = 0; i < q.taps.size(); i++) out += (i ? "," : "") + std::to_string(q.taps[i]);
    return out + "\n";
}

std::string readmemh_file(const Quantised& q, const std::vector<std::string>& comments)
{
    std::vector<std::string> lines = all_comments(comments, &q);
    // The digit count stated must stay the one twos_complement produces: 4 for 16 bits, 3 for 10.
    lines.push_back(std::to_string(q.taps.size()) + " words of " + std::to_string((q.bits + 3) / 4) +
                    " hex digits, two's complement, x[0] first: $readmemh(\"file\", memory)");
    std::string out = commented(lines, "// ");
    // One word to a line in the design's own order, not reversed as in the CMSIS header, so line i
    // fills memory[i]. A 16-bit -2 is written fffe.
    for (std::int64_t t : q.taps) out += twos_complement(t, q.bits, 16) + "\n";
    return out;
}

std::string c_integer_header(const Quantised& q, const std::string& identifier,
                             const std::vector<std::string>& comments)
{
    const std::string macro = macro_case(identifier);
    const std::size_t n = q.taps.size();
    std::vector<std::string> lines = all_comments(comments, &q);
    // The reader gets the scale as a macro, so code that divides by 2^_FRACTION_BITS stays right
    // when the file is made again with another F. If a gain was applied, the values are those of
    // the scaled coefficients.
    lines.push_back(macro + "_LENGTH is the number of coefficients, " + identifier + " the integers; the value of " +
                    identifier + "[i] is " + identifier + "[i] / 2^" + macro + "_FRACTION_BITS.");
    if (n == 0) lines.push_back("There are none: C has no empty arrays, so the array holds a single 0.");
    std::string out = "/*\n" + commented(lines, " * ") + " */\n";
    out += "#ifndef " + macro + "_H\n#define " + macro + "_H\n\n#include <stdint.h>\n\n";
    out += "#define " + macro + "_LENGTH " + std::to_string(n) + "\n";
    out += "#define " + macro + "_BITS " + std::to_string(q.bits) + " /* " + q_format(q.bits, q.fraction_bits) + " */\n";
    out += "#define " + macro + "_FRACTION_BITS " + std::to_string(q.fraction_bits) + "\n\n";
    // Without taps the array is given the size 1 while _LENGTH stays 0, so a loop up to _LENGTH
    // reads nothing and the header still compiles.
    out += std::string("static const ") + c_integer_type(q.bits) + " " + identifier + "[" +
           (n == 0 ? std::string("1") : macro + "_LENGTH") + "] = {\n";
    if (n == 0) out += "    0\n";
    // c_integer gets the same q.bits as c_integer_type above, so the minimum it treats specially
    // is that of the array's own type.
    for (std::size_t i = 0; i < n; i++) out += "    " + c_integer(q.taps[i], q.bits) + (i + 1 < n ? ",\n" : "\n");
    out += "};\n\n#endif\n";
    return out;
}

}  // namespace formats
