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
    const int digit_bits = radix == 16 ? 4 : 1;
    const int digits = (bits + digit_bits - 1) / digit_bits;
    // The word in digits * digit_bits bits: the sign extends into the top digit's spare bits.
    const std::uint64_t word = static_cast<std::uint64_t>(q) & ((std::uint64_t{1} << (digits * digit_bits)) - 1);
    std::string out(static_cast<std::size_t>(digits), '0');
    for (int d = 0; d < digits; d++) {
        const unsigned digit = static_cast<unsigned>(word >> ((digits - 1 - d) * digit_bits)) & ((1u << digit_bits) - 1);
        out[static_cast<std::size_t>(d)] = "0123456789abcdef"[digit];
    }
    return out;
}

std::string coe_integer_file(const Quantised& q, int radix, const std::vector<std::string>& comments)
{
    std::vector<std::string> lines = all_comments(comments, &q);
    lines.push_back(radix == 10 ? "radix 10: signed decimal integers"
                                : std::string("radix ") + std::to_string(radix) + ": two's complement, " +
                                      std::to_string(radix == 16 ? (q.bits + 3) / 4 : q.bits) +
                                      " digits, negative values sign-extended to the top digit");
    std::string out = commented(lines, "; ");
    out += "radix=" + std::to_string(radix) + ";\ncoefdata=";
    if (q.taps.empty()) out += ";";
    for (std::size_t i = 0; i < q.taps.size(); i++) {
        out += '\n';
        out += radix == 10 ? std::to_string(q.taps[i]) : twos_complement(q.taps[i], q.bits, radix);
        out += i + 1 < q.taps.size() ? ',' : ';';
    }
    out += '\n';
    return out;
}

std::size_t q15_taps(std::size_t n) { return std::max<std::size_t>(4, n + n % 2); }

namespace {

std::size_t round_up(std::size_t n, std::size_t multiple) { return (n + multiple - 1) / multiple * multiple; }

const char* type_word(CmsisType t) { return t == CmsisType::f32 ? "f32" : t == CmsisType::q15 ? "q15" : "q31"; }

}  // namespace

CmsisLayout cmsis_layout(std::size_t n, CmsisType type, std::size_t block_size)
{
    CmsisLayout l;
    const std::size_t b = block_size, groups = (block_size + 3) / 4;
    l.num_taps = type == CmsisType::q15 ? q15_taps(n) : std::max<std::size_t>(1, n);
    l.leading_zeros = l.num_taps - n;
    l.array_length = round_up(l.num_taps, type == CmsisType::q15 ? 8 : 4);
    const std::size_t t = l.num_taps;
    std::size_t state = t + b - 1;  // the plain C build of every type
    switch (type) {
    case CmsisType::q15:
        state = std::max({state, t + b, t - 1 + 8 * groups, 4 * (b / 4) + round_up(t, 8) + 4});
        break;
    case CmsisType::q31: state = std::max({state, t + 8 * groups + b - 1, t - 1 + 12 * groups}); break;
    case CmsisType::f32: state = std::max(state, t + 2 * b - 1); break;
    }
    l.state_size = state;
    return l;
}

std::string cmsis_problem(std::size_t n, CmsisType type)
{
    const std::size_t taps = cmsis_layout(n, type, 1).num_taps;
    if (taps <= 65535) return "";
    return "the cmsis format holds at most 65535 taps (arm_fir_init_" + std::string(type_word(type)) +
           "'s numTaps is a uint16_t" + (type == CmsisType::q15 ? ", and q15's is even: 65534 taps" : "") + "); this design has " +
           std::to_string(n);
}

std::vector<std::string> cmsis_warnings(std::size_t n, CmsisType type, std::size_t block_size)
{
    std::vector<std::string> lines;
    const std::size_t taps = cmsis_layout(n, type, block_size).num_taps;
    if (type == CmsisType::q15 && taps > 32 && (block_size == 6 || block_size == 7))
        lines.push_back("warning: arm_fir_q15 on Helium (Cortex-M55, M85) is known to give wrong outputs above 32 taps "
                        "at block size " + std::to_string(block_size) + ", with this header as with any; choose another "
                        "--block-size for those cores");
    if (type == CmsisType::q31 && taps == 31 && (block_size == 33 || block_size == 34))
        lines.push_back("warning: arm_fir_q31 is known to give wrong outputs with 31 taps at block size " +
                        std::to_string(block_size) + ", with this header as with any; choose another --block-size");
    return lines;
}

std::vector<std::int64_t> cmsis_order(const std::vector<std::int64_t>& taps, int bits)
{
    const CmsisLayout l = cmsis_layout(taps.size(), bits == 16 ? CmsisType::q15 : CmsisType::q31, 1);
    std::vector<std::int64_t> out(l.leading_zeros, 0);
    out.insert(out.end(), taps.rbegin(), taps.rend());
    out.resize(l.array_length, 0);
    return out;
}

std::string cmsis_header(const std::vector<double>& x, const Quantised* q, const CmsisHeader& names,
                         const std::vector<std::string>& comments)
{
    const std::string id = names.identifier, macro = macro_case(id);
    const CmsisType ctype = !q ? CmsisType::f32 : q->bits == 16 ? CmsisType::q15 : CmsisType::q31;
    const std::string kind = type_word(ctype);
    const std::string type = !q ? "float32_t" : q->bits == 16 ? "q15_t" : "q31_t";
    const std::size_t n = x.size();
    const std::size_t block = static_cast<std::size_t>(names.block_size);
    const CmsisLayout l = cmsis_layout(n, ctype, block);
    const std::size_t lead = l.leading_zeros, tail = l.array_length - l.num_taps;
    auto zeros = [](std::size_t k) { return std::to_string(k) + (k == 1 ? " zero" : " zeros"); };

    std::vector<std::string> lines = all_comments(comments, q);
    if (!q) {
        lines.push_back("float32_t: the coefficients rounded to single precision (no fixed point)");
    } else {
        const int f = q->fraction_bits, b = q->bits;
        for (const std::string& line : tap_figure_lines(q->taps, b)) lines.push_back(line);
        if (ctype == CmsisType::q31) {
            int log2_taps = 0;
            while ((std::size_t{1} << log2_taps) < std::max<std::size_t>(1, n)) log2_taps++;
            lines.push_back("input headroom: arm_fir_q31's 2.62 accumulator has a single guard bit and wraps; CMSIS-DSP "
                            "asks for inputs scaled down by log2(numTaps) bits, here " + std::to_string(log2_taps) +
                            (log2_taps == 1 ? " bit" : " bits") + " (inputs within +-2^" + std::to_string(31 - log2_taps) + ")");
        }
        if (f != b - 1)
            lines.push_back("arm_fir_" + kind + " reads every word as " + q_format(b, b - 1) + ", so its output is the " +
                            q_format(b, f) + " filter's times 2^" + std::to_string(f - (b - 1)) +
                            "; shift it back where the headroom allows");
        lines.push_back("(CMSIS-DSP's own arm_float_to_" + kind +
                        " truncates unless the library is built with ARM_MATH_ROUNDING: these integers are made "
                        "here, as said above)");
    }
    lines.push_back("The taps are in time-reversed order, b[" + std::to_string(n == 0 ? 0 : n - 1) +
                    "] first down to b[0], as arm_fir_init_" + kind + " takes them.");
    if (n == 0)
        lines.push_back("The design has no taps; " + zeros(lead) + " stand in for numTaps" +
                        (kind == "q15" ? " (q15 needs 4)" : "") + ".");
    else if (lead > 0)
        lines.push_back(macro + "_NUM_TAPS is " + std::to_string(l.num_taps) + ": arm_fir_init_q15 takes an even numTaps of "
                        "at least 4, so " + zeros(lead) + (lead == 1 ? " stands" : " stand") + " before b[" + std::to_string(n - 1) +
                        "] as the filter's last taps: no delay, the same response.");
    if (tail > 0)
        lines.push_back("The array holds " + std::to_string(l.array_length) + " values: " + zeros(tail) + " after b[0], as "
                        "CMSIS-DSP's Helium code (Cortex-M55, M85) reads the coefficients in blocks of " +
                        (kind == "q15" ? "8" : "4") + " (arm_fir_init_" + kind + ".c: \"the additional coefficients "
                        "must be set to 0\"); numTaps stays " + std::to_string(l.num_taps) + ".");
    lines.push_back(macro + "_STATE_SIZE is the largest state buffer any build of CMSIS-DSP clears, reads or writes at "
                    "this block size:");
    const std::size_t t = l.num_taps, b = block, groups = (block + 3) / 4;
    if (ctype == CmsisType::q15) {
        lines.push_back("  numTaps + blockSize - 1 = " + std::to_string(t + b - 1) + " plain C, numTaps + blockSize = " +
                        std::to_string(t + b) + " with ARM_MATH_DSP or ARM_MATH_LOOPUNROLL (arm_fir_init_q15.c),");
        lines.push_back("  numTaps - 1 + 8 ceil(blockSize/4) = " + std::to_string(t - 1 + 8 * groups) +
                        " written and 4 floor(blockSize/4) + 8 ceil(numTaps/8) + 4 = " +
                        std::to_string(4 * (b / 4) + round_up(t, 8) + 4) + " read on Helium (arm_fir_q15.c).");
    } else if (ctype == CmsisType::q31) {
        lines.push_back("  numTaps + blockSize - 1 = " + std::to_string(t + b - 1) + " plain C, numTaps + 8 ceil(blockSize/4) "
                        "+ blockSize - 1 = " + std::to_string(t + 8 * groups + b - 1) + " on Helium (arm_fir_init_q31.c),");
        lines.push_back("  numTaps - 1 + 12 ceil(blockSize/4) = " + std::to_string(t - 1 + 12 * groups) +
                        " measured written by Helium's arm_fir_q31 (beyond the documented size at small block sizes).");
    } else {
        lines.push_back("  numTaps + blockSize - 1 = " + std::to_string(t + b - 1) + " plain C, numTaps + 2 blockSize - 1 = " +
                        std::to_string(t + 2 * b - 1) + " on Helium (arm_fir_init_f32.c).");
    }
    const std::vector<std::string> warnings = cmsis_warnings(n, ctype, block);
    for (const std::string& w : warnings) lines.push_back(w);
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
    for (double v : x) non_finite = non_finite || !std::isfinite(static_cast<float>(v));
    if (!q && non_finite) out += "#include <math.h>\n\n";
    const std::string taps_comment = n == 0      ? "zeros only: the design has none"
                                     : lead == 0 ? "the design's taps"
                                                 : "the design's " + std::to_string(n) + " taps and " + zeros(lead) +
                                                       " as its last taps";
    out += "#define " + macro + "_NUM_TAPS " + std::to_string(l.num_taps) + " /* " + taps_comment + " */\n";
    out += "#define " + macro + "_COEFFS_SIZE " + std::to_string(l.array_length) + " /* the array: numTaps and " +
           zeros(tail) + " for Helium's blocks of " + (kind == "q15" ? "8" : "4") + " */\n";
    out += "#define " + macro + "_BLOCK_SIZE " + std::to_string(names.block_size) + " /* samples per call of arm_fir_" +
           kind + " */\n";
    out += "#define " + macro + "_STATE_SIZE " + std::to_string(l.state_size) + " /* the state buffer's length, in " +
           type + ", for this block size on every build */\n\n";
    out += "static const " + type + " " + id + "[" + macro + "_COEFFS_SIZE] = {\n";
    std::vector<std::string> values;
    if (q) {
        for (std::int64_t v : cmsis_order(q->taps, q->bits)) values.push_back(c_integer(v, q->bits));
    } else {
        for (std::size_t i = 0; i < lead; i++) values.push_back("0.0f");
        for (std::size_t i = n; i-- > 0;) values.push_back(c_constant(x[i], true));
        while (values.size() < l.array_length) values.push_back("0.0f");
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
    for (std::size_t i = 0; i < q.taps.size(); i++) out += (i ? "," : "") + std::to_string(q.taps[i]);
    return out + "\n";
}

std::string readmemh_file(const Quantised& q, const std::vector<std::string>& comments)
{
    std::vector<std::string> lines = all_comments(comments, &q);
    lines.push_back(std::to_string(q.taps.size()) + " words of " + std::to_string((q.bits + 3) / 4) +
                    " hex digits, two's complement, x[0] first: $readmemh(\"file\", memory)");
    std::string out = commented(lines, "// ");
    for (std::int64_t t : q.taps) out += twos_complement(t, q.bits, 16) + "\n";
    return out;
}

std::string c_integer_header(const Quantised& q, const std::string& identifier,
                             const std::vector<std::string>& comments)
{
    const std::string macro = macro_case(identifier);
    const std::size_t n = q.taps.size();
    std::vector<std::string> lines = all_comments(comments, &q);
    lines.push_back(macro + "_LENGTH is the number of coefficients, " + identifier + " the integers; the value of " +
                    identifier + "[i] is " + identifier + "[i] / 2^" + macro + "_FRACTION_BITS.");
    if (n == 0) lines.push_back("There are none: C has no empty arrays, so the array holds a single 0.");
    std::string out = "/*\n" + commented(lines, " * ") + " */\n";
    out += "#ifndef " + macro + "_H\n#define " + macro + "_H\n\n#include <stdint.h>\n\n";
    out += "#define " + macro + "_LENGTH " + std::to_string(n) + "\n";
    out += "#define " + macro + "_BITS " + std::to_string(q.bits) + " /* " + q_format(q.bits, q.fraction_bits) + " */\n";
    out += "#define " + macro + "_FRACTION_BITS " + std::to_string(q.fraction_bits) + "\n\n";
    out += std::string("static const ") + c_integer_type(q.bits) + " " + identifier + "[" +
           (n == 0 ? std::string("1") : macro + "_LENGTH") + "] = {\n";
    if (n == 0) out += "    0\n";
    for (std::size_t i = 0; i < n; i++) out += "    " + c_integer(q.taps[i], q.bits) + (i + 1 < n ? ",\n" : "\n");
    out += "};\n\n#endif\n";
    return out;
}

}  // namespace formats
