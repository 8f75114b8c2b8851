// hardware_formats_test: every hardware coefficient file read back as its tool chain reads it
// (a COE reader of radix 10, 16 and 2 that takes the words as two's complement at their digits,
// a $readmemh reader, an Intel FIR II bank reader) and compared with the integers; the CMSIS-DSP
// header and the C header of integers compiled as C99 and C++11, with and without an
// arm_math.h, each included twice beside the others; and the q15 header of odd-length designs
// run through arm_fir_q15 as CMSIS-DSP documents it (a stand-in arm_math.h written here from that
// description), its output held against the float filter within the bound the quantisation
// allows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/fixed_point.h"
#include "formats/c_names.h"
#include "formats/hardware_formats.h"
#include "support/design_model.h"
#include "support/require_tool.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

namespace {

using formats::FixedPointFormat;
using formats::Quantised;
using formats::Rounding;
using formats::Scaling;
using fir_test::Kind;

using fir_test::lines_of;

std::vector<std::string> split(const std::string& s, char by)
{
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(s);
    while (std::getline(in, field, by)) out.push_back(field);
    if (!s.empty() && s.back() == by) out.push_back("");
    return out;
}

// A word of `digits` digits of radix 16 or 2, taken as two's complement at its digits (as
// FIR Compiler infers the sign of a sign-extended word); false when it is not such a word or
// its value does not fit `bits`.
bool read_word(const std::string& text, int radix, int bits, std::int64_t& value)
{
    const int digit_bits = radix == 16 ? 4 : 1;
    const std::size_t digits = static_cast<std::size_t>((bits + digit_bits - 1) / digit_bits);
    if (text.size() != digits) return false;
    std::uint64_t word = 0;
    for (char c : text) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : 99;
        if (d >= radix) return false;
        word = word * static_cast<unsigned>(radix) + static_cast<unsigned>(d);
    }
    const int width = static_cast<int>(digits) * digit_bits;
    value = static_cast<std::int64_t>(word);
    if (word >> (width - 1)) value -= static_cast<std::int64_t>(std::uint64_t{1} << width) ;
    return value >= -(std::int64_t{1} << (bits - 1)) && value < (std::int64_t{1} << (bits - 1));
}

bool read_decimal(const std::string& text, std::int64_t& value)
{
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return *end == 0;
}

// A COE file by its rules: ';' starts a comment to the end of the line, blanks do not count,
// "radix=R;" then "coefdata=" with values separated by commas and ended by the only ';' after
// it, coefdata the last keyword.
bool read_coe(const std::string& text, int bits, int& radix, std::vector<std::int64_t>& values, std::string& why)
{
    std::string body;
    for (const std::string& line : lines_of(text)) {
        const std::string code = line.substr(0, line.find(';') == 0 ? 0 : std::string::npos);
        for (char c : code)
            if (c != ' ' && c != '\t' && c != '\r') body += c;
    }
    for (int r : {10, 16, 2}) {
        const std::string head = "radix=" + std::to_string(r) + ";coefdata=";
        if (body.compare(0, head.size(), head) != 0) continue;
        radix = r;
        std::string data = body.substr(head.size());
        if (data.empty() || data.back() != ';' || data.find(';') != data.size() - 1) {
            why = "the values do not end with their only ';'";
            return false;
        }
        data.pop_back();
        values.clear();
        for (const std::string& v : data.empty() ? std::vector<std::string>{} : split(data, ',')) {
            std::int64_t q;
            if (!(r == 10 ? read_decimal(v, q) : read_word(v, r, bits, q))) {
                why = "not a word of radix " + std::to_string(r) + ": " + v;
                return false;
            }
            values.push_back(q);
        }
        return true;
    }
    why = "no radix=R;coefdata= in: " + body.substr(0, 40);
    return false;
}

// $readmemh: "//" comment lines, then one hex word per line.
bool read_readmemh(const std::string& text, int bits, std::vector<std::int64_t>& values, std::string& why)
{
    bool words = false;
    for (const std::string& line : lines_of(text)) {
        if (line.rfind("//", 0) == 0) {
            if (words) {
                why = "a comment among the words";
                return false;
            }
            continue;
        }
        words = true;
        std::int64_t q;
        if (!read_word(line, 16, bits, q)) {
            why = "not a word: " + line;
            return false;
        }
        values.push_back(q);
    }
    return true;
}

// Intel FIR II: '#' comment lines and blank lines ignored, every other line one bank of values
// separated by commas.
std::vector<std::vector<std::string>> read_intel_banks(const std::string& text)
{
    std::vector<std::vector<std::string>> banks;
    for (const std::string& line : lines_of(text))
        if (!line.empty() && line[0] != '#') banks.push_back(split(line, ','));
    return banks;
}

const std::vector<std::string> some_comments = {"a test design", "of a few taps"};

struct TapsCase {
    const char* name;
    std::vector<double> x;
};

// Designs of the classic (the band-pass 0.2-2.6 and the band-reject 1/0.5 overflow Q1.x) and
// values at the edges.
std::vector<TapsCase> taps_cases()
{
    auto design = [](Kind k, short n, float u, float l) {
        std::vector<double> x;
        for (float v : fir_test::model_coefficients({k, n, u, l})) x.push_back(v);
        return x;
    };
    return {
        {"lowpass_21", design(Kind::lowpass, 21, 1.0f, 0)},
        {"bandpass_0.2_2.6_31", design(Kind::bandpass, 31, 0.2f, 2.6f)},
        {"bandreject_1_0.5_21", design(Kind::bandreject, 21, 1.0f, 0.5f)},
        {"edges", {-1.0, 1.0, -0.0, 0.5, -0.5, 1e-300, -1e-300, 0.999, -0.999}},
        {"empty", {}},
    };
}

TEST(HardwareFormats, EveryFormatReadsBackAsItsToolReadsItAtEveryWidthAndRounding)
{
    for (const TapsCase& c : taps_cases())
        for (int bits : {2, 8, 12, 16, 18, 24, 32})
            for (Rounding r : {Rounding::nearest, Rounding::truncate, Rounding::floor})
                for (Scaling s : {Scaling::none, Scaling::max}) {
                    SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(bits) + " bits, " +
                                 formats::rounding_word(r) + (s == Scaling::max ? ", scale max" : ""));
                    const Quantised q = formats::quantise(c.x, {bits, -1, r, s});
                    std::string why;
                    for (int radix : {10, 16, 2}) {
                        const std::string text = formats::coe_integer_file(q, radix, some_comments);
                        int read_radix = 0;
                        std::vector<std::int64_t> values;
                        ASSERT_TRUE(read_coe(text, bits, read_radix, values, why)) << why << "\n" << text;
                        EXPECT_EQ(read_radix, radix);
                        EXPECT_EQ(values, q.taps);
                    }
                    std::vector<std::int64_t> words;
                    ASSERT_TRUE(read_readmemh(formats::readmemh_file(q, some_comments), bits, words, why)) << why;
                    EXPECT_EQ(words, q.taps);
                    const auto banks = read_intel_banks(formats::intel_integer_file(q, some_comments));
                    if (q.taps.empty()) {
                        EXPECT_TRUE(banks.empty());
                        continue;
                    }
                    ASSERT_EQ(banks.size(), 1u) << "one line: one coefficient bank";
                    std::vector<std::int64_t> intel;
                    for (const std::string& v : banks[0]) {
                        std::int64_t t;
                        ASSERT_TRUE(read_decimal(v, t)) << v;
                        intel.push_back(t);
                    }
                    EXPECT_EQ(intel, q.taps);
                }
}

TEST(HardwareFormats, TwosComplementWordsAreSignExtendedToTheTopDigit)
{
    const struct {
        std::int64_t q;
        int bits, radix;
        const char* word;
    } table[] = {
        {-7, 12, 16, "ff9"},      {-7, 10, 16, "ff9"},        {7, 12, 16, "007"},
        {-1, 32, 16, "ffffffff"}, {-2147483648LL, 32, 16, "80000000"}, {2147483647, 32, 16, "7fffffff"},
        {-2, 2, 16, "e"},         {1, 2, 16, "1"},            {-32768, 16, 16, "8000"},
        {-131072, 18, 16, "e0000"}, {131071, 18, 16, "1ffff"},
        {-7, 12, 2, "111111111001"}, {-2, 2, 2, "10"},        {5, 4, 2, "0101"},
    };
    for (const auto& t : table) EXPECT_EQ(formats::twos_complement(t.q, t.bits, t.radix), t.word) << t.q;
}

TEST(HardwareFormats, CoeSaysItsRadixWidthRoundingAndScaleInComments)
{
    const Quantised q = formats::quantise({0.5, -0.25, 0.001}, {12, -1, Rounding::nearest, Scaling::max});
    const std::string text = formats::coe_integer_file(q, 16, {"coefficients-001.coe: a low-pass filter"});
    EXPECT_EQ(text,
              "; coefficients-001.coe: a low-pass filter\n"
              "; fixed point: 12-bit signed integers (two's complement), Q1.11: each integer is the coefficient times "
              "2^11, rounded to nearest, halves away from zero, saturated to -2048 .. 2047\n"
              "; scale max: the coefficients were multiplied by 1.9990234375 (6.0163577204538745 dB) so that the "
              "largest magnitude is 2047; divide the filter's output by that factor to undo it\n"
              "; radix 16: two's complement, 3 digits, negative values sign-extended to the top digit\n"
              "radix=16;\ncoefdata=\n7ff,\nc00,\n004;\n");
}

TEST(HardwareFormats, IntelRealValuesAreOneBankReadingBackToTheValues)
{
    const std::vector<double> x = {0.1, -0.25, 1e-20};
    const auto banks = read_intel_banks(formats::intel_real_file(x, false, some_comments));
    ASSERT_EQ(banks.size(), 1u);
    ASSERT_EQ(banks[0].size(), 3u);
    for (std::size_t i = 0; i < x.size(); i++) EXPECT_EQ(std::strtod(banks[0][i].c_str(), nullptr), x[i]);
    // single precision: the float's shortest form
    EXPECT_NE(formats::intel_real_file({static_cast<double>(0.1f)}, true, {}).find("\n0.1\n"), std::string::npos);
}

TEST(CmsisOrder, ReversedAndQ15PaddedToAnEvenLengthOfAtLeastFour)
{
    EXPECT_EQ(formats::cmsis_order({1, 2, 3, 4, 5}, 16), (std::vector<std::int64_t>{5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(formats::cmsis_order({1, 2, 3, 4, 5}, 32), (std::vector<std::int64_t>{5, 4, 3, 2, 1}));
    EXPECT_EQ(formats::cmsis_order({1, 2}, 16), (std::vector<std::int64_t>{2, 1, 0, 0}));
    EXPECT_EQ(formats::cmsis_order({1}, 16), (std::vector<std::int64_t>{1, 0, 0, 0}));
    EXPECT_EQ(formats::cmsis_order({}, 16), (std::vector<std::int64_t>{0, 0, 0, 0}));
    EXPECT_EQ(formats::cmsis_order({}, 32), (std::vector<std::int64_t>{0}));
    EXPECT_EQ(formats::cmsis_order({1, 2, 3, 4, 5, 6}, 16), (std::vector<std::int64_t>{6, 5, 4, 3, 2, 1}));
    for (std::size_t n : {0u, 1u, 2u, 3u, 4u, 5u, 21u, 200u}) {
        EXPECT_EQ(formats::q15_taps(n) % 2, 0u);
        EXPECT_GE(formats::q15_taps(n), std::max<std::size_t>(4, n));
        EXPECT_LE(formats::q15_taps(n), std::max<std::size_t>(4, n + 1));
    }
}

// ---- the CMSIS header in C and C++, and arm_fir_q15 as CMSIS-DSP documents it ----

// A minimal arm_math.h: the types, the instances of f32, q15 and q31, arm_fir_init_q15 and
// arm_fir_q15 written from CMSIS-DSP's description of it: the coefficients in time-reversed
// order; a state of numTaps - 1 earlier samples followed by the block; each output the sum of
// the 1.15 x 1.15 products in a 64-bit accumulator (34.30), truncated to 34.15 by dropping the
// low 15 bits (an arithmetic shift) and saturated to 1.15; the last numTaps - 1 samples kept
// for the next call.  arm_fir_init_q15 refuses an odd numTaps or one below 4.
const char* const arm_math_stand_in = R"(#ifndef ARM_MATH_STAND_IN_H
#define ARM_MATH_STAND_IN_H
#include <stdint.h>
#include <string.h>
typedef int16_t q15_t;
typedef int32_t q31_t;
typedef int64_t q63_t;
typedef float float32_t;
typedef enum { ARM_MATH_SUCCESS = 0, ARM_MATH_ARGUMENT_ERROR = -1 } arm_status;
typedef struct { uint16_t numTaps; q15_t *pState; const q15_t *pCoeffs; } arm_fir_instance_q15;
typedef struct { uint16_t numTaps; q31_t *pState; const q31_t *pCoeffs; } arm_fir_instance_q31;
typedef struct { uint16_t numTaps; float32_t *pState; const float32_t *pCoeffs; } arm_fir_instance_f32;
static arm_status arm_fir_init_q15(arm_fir_instance_q15 *S, uint16_t numTaps, const q15_t *pCoeffs,
                                   q15_t *pState, uint32_t blockSize)
{
    if (numTaps < 4 || numTaps % 2 != 0) return ARM_MATH_ARGUMENT_ERROR;
    S->numTaps = numTaps;
    S->pCoeffs = pCoeffs;
    S->pState = pState;
    memset(pState, 0, (numTaps + blockSize - 1u) * sizeof(q15_t));
    return ARM_MATH_SUCCESS;
}
static void arm_fir_q15(const arm_fir_instance_q15 *S, const q15_t *pSrc, q15_t *pDst, uint32_t blockSize)
{
    uint32_t n, k, numTaps = S->numTaps;
    q15_t *state = S->pState;
    memcpy(state + numTaps - 1u, pSrc, blockSize * sizeof(q15_t));
    for (n = 0; n < blockSize; n++) {
        q63_t acc = 0;
        for (k = 0; k < numTaps; k++) acc += (q31_t)state[n + k] * S->pCoeffs[k];
        /* >> of a negative value: arithmetic on every compiler this runs on, as CMSIS relies */
        acc = acc >> 15;
        pDst[n] = (q15_t)(acc > 32767 ? 32767 : acc < -32768 ? -32768 : acc);
    }
    memmove(state, state + blockSize, (numTaps - 1u) * sizeof(q15_t));
}
#endif
)";

struct FilterCase {
    const char* identifier;
    fir_test::Design design;
};

const FilterCase filter_cases[] = {
    {"lowpass21_q15", {Kind::lowpass, 21, 1.0f, 0}},       // odd: one trailing zero
    {"bandpass31_q15", {Kind::bandpass, 31, 0.8f, 1.6f}},  // odd
    {"highpass3_q15", {Kind::highpass, 3, 1.0f, 0}},       // three taps: padded to four
    {"highpass20_q15", {Kind::highpass, 20, 1.2f, 0}},     // even and not symmetric: the order shows
};

constexpr int block = 32, blocks = 8;

std::vector<int> test_input()
{
    // A chirp-like sum of two tones, up to half of full scale, and a few steps: exactly known
    // integers, so the C program and this test see the same samples.
    std::vector<int> x(block * blocks);
    for (std::size_t n = 0; n < x.size(); n++)
        x[n] = static_cast<int>(std::lround(9000 * std::sin(0.05 * n + 0.001 * n * n) + 6000 * std::sin(2.5 * n))) +
               (n % 61 < 5 ? 1000 : 0);
    return x;
}

std::string c_list(const std::vector<int>& v)
{
    std::string out;
    for (std::size_t i = 0; i < v.size(); i++) out += (i ? ", " : "") + std::to_string(v[i]);
    return out;
}

// The C program: the headers included twice each, the values and macros printed, and the q15
// designs run through arm_init/arm_fir_q15 block by block when `filter` (the stand-in is found).
std::string c_program(const std::vector<std::string>& headers, bool filter)
{
    std::string p = "#include <stdio.h>\n";
    for (const std::string& h : headers) p += "#include \"" + h + "\"\n#include \"" + h + "\"\n";
    if (filter)
        p += "static const q15_t input[" + std::to_string(block * blocks) + "] = {" + c_list(test_input()) + "};\n";
    p += "int main(void)\n{\n    int i;\n";
    p += "    printf(\"%d %d %d\\n\", (int)sizeof(q15_t), (int)sizeof(q31_t), (int)sizeof(float32_t));\n";
    for (const FilterCase& c : filter_cases) {
        const std::string id = c.identifier, m = formats::macro_case(id);
        p += "    printf(\"" + id + " %d %d %d\", " + m + "_NUM_TAPS, " + m + "_BLOCK_SIZE, " + m + "_STATE_SIZE);\n";
        p += "    for (i = 0; i < " + m + "_NUM_TAPS; i++) printf(\" %d\", " + id + "[i]);\n";
        p += "    printf(\"\\n\");\n";
        if (!filter) continue;
        p += "    {\n        static q15_t state[" + m + "_STATE_SIZE];\n        q15_t out[" + m + "_BLOCK_SIZE];\n";
        p += "        arm_fir_instance_q15 fir;\n        int b;\n";
        p += "        if (arm_fir_init_q15(&fir, " + m + "_NUM_TAPS, " + id + ", state, " + m +
             "_BLOCK_SIZE) != ARM_MATH_SUCCESS) return 1;\n";
        p += "        printf(\"out\");\n";
        p += "        for (b = 0; b < " + std::to_string(blocks) + "; b++) {\n";
        p += "            arm_fir_q15(&fir, input + b * " + m + "_BLOCK_SIZE, out, " + m + "_BLOCK_SIZE);\n";
        p += "            for (i = 0; i < " + m + "_BLOCK_SIZE; i++) printf(\" %d\", out[i]);\n        }\n";
        p += "        printf(\"\\n\");\n    }\n";
    }
    p += "    printf(\"f32 %d %.9g %.9g\\n\", F32_NUM_TAPS, (double)f32[0], (double)f32[F32_NUM_TAPS - 1]);\n";
    p += "    printf(\"q31 %d %ld %ld\\n\", Q31_NUM_TAPS, (long)q31[0], (long)q31[1]);\n";
    p += "    printf(\"ints %d %d %d %d %d\\n\", INTS_LENGTH, INTS_BITS, INTS_FRACTION_BITS, ints[0], ints[1]);\n";
    p += "    printf(\"wide %ld %ld\\n\", (long)wide[0], (long)wide[2]);\n";
    p += "    return 0;\n}\n";
    return p;
}

TEST(CmsisHeader, CompilesAsC99AndCpp11AndArmFirQ15MatchesTheFloatFilterWithinTheBound)
{
    FIR_REQUIRE_TOOL(FIR_TEST_CC);
    FIR_REQUIRE_TOOL(FIR_TEST_CXX);
    fir_test::TempDir dir;
    ASSERT_EQ(fir_test::run_command("mkdir '" + dir.file("cmsis") + "'").status, 0);
    dir.write("cmsis/arm_math.h", arm_math_stand_in);
    std::vector<std::string> headers;
    std::vector<std::vector<double>> designs_x;
    std::vector<Quantised> quantised;
    for (const FilterCase& c : filter_cases) {
        std::vector<double> x;
        for (float v : fir_test::model_coefficients(c.design)) x.push_back(v);
        const Quantised q = formats::quantise(x, {16, -1, Rounding::nearest, Scaling::none});
        ASSERT_TRUE(q.clipped.empty()) << c.identifier;
        dir.write(std::string(c.identifier) + ".h", formats::cmsis_header(x, &q, {c.identifier, block}, some_comments));
        headers.push_back(std::string(c.identifier) + ".h");
        designs_x.push_back(x);
        quantised.push_back(q);
    }
    // a float and a q31 header beside them: the typedef block and the includes go together
    const std::vector<double> few = {0.1, -0.5, 1.5, -1.0};
    const Quantised q31 = formats::quantise(few, {32, -1, Rounding::nearest, Scaling::none});
    dir.write("f32.h", formats::cmsis_header(few, nullptr, {"f32", 16}, some_comments));
    dir.write("q31.h", formats::cmsis_header(few, &q31, {"q31", 64}, some_comments));
    headers.push_back("f32.h");
    headers.push_back("q31.h");
    // the C headers of integers: int8_t, and int32_t with its most negative value
    dir.write("ints.h", formats::c_integer_header(formats::quantise({-1.0, 0.5}, {8, -1, Rounding::nearest,
                                                                                 Scaling::none}),
                                                  "ints", some_comments));
    dir.write("wide.h", formats::c_integer_header(q31, "wide", some_comments));
    headers.push_back("ints.h");
    headers.push_back("wide.h");
    dir.write("with.c", c_program(headers, true));
    dir.write("without.c", c_program(headers, false));

    const struct {
        const char* compiler;
        const char* language;
        const char* source;
        const char* flags;
        bool filters;
    } builds[] = {
        // arm_math.h found by __has_include on the include path
        {FIR_TEST_CC, "", "with.c", "-std=c99 -I cmsis", true},
        {FIR_TEST_CXX, "-x c++", "with.c", "-std=c++11 -I cmsis", true},
        // no arm_math.h anywhere: the typedef block
        {FIR_TEST_CC, "", "without.c", "-std=c99", false},
        {FIR_TEST_CXX, "-x c++", "without.c", "-std=c++11", false},
        // an arm_math.h there, but FIR_NO_ARM_MATH: the typedef block all the same
        {FIR_TEST_CC, "", "without.c", "-std=c99 -I cmsis -DFIR_NO_ARM_MATH", false},
    };
    std::string first_values;
    for (const auto& b : builds) {
        SCOPED_TRACE(std::string(b.compiler) + " " + b.flags + " " + b.source);
        const std::string cmd = "cd '" + dir.path() + "' && '" + b.compiler + "' " + b.language + " " + b.flags +
                                " -Wall -Wextra -Werror -pedantic " + b.source + " -o prog && ./prog";
        const fir_test::PipeResult run = fir_test::run_command(cmd);
        ASSERT_EQ(run.status, 0) << cmd << "\n" << run.err;
        const std::vector<std::string> lines = lines_of(run.out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "2 4 4");
        std::size_t at = 1;
        for (std::size_t c = 0; c < std::size(filter_cases); c++) {
            const Quantised& q = quantised[c];
            const std::vector<std::int64_t> order = formats::cmsis_order(q.taps, 16);
            std::string expected = std::string(filter_cases[c].identifier) + " " + std::to_string(order.size()) + " " +
                                   std::to_string(block) + " " + std::to_string(order.size() + block - 1);
            for (std::int64_t t : order) expected += " " + std::to_string(t);
            ASSERT_LT(at, lines.size());
            EXPECT_EQ(lines[at++], expected);
            if (!b.filters) continue;
            // The float filter of the design's own coefficients on the same integers, delayed by
            // the padding; the q15 output may differ from it by the coefficients' rounding errors
            // times the samples, plus the one unit the truncating shift can take away.
            ASSERT_LT(at, lines.size());
            const std::vector<std::string> out = split(lines[at++], ' ');
            const std::vector<int> in = test_input();
            ASSERT_EQ(out.size(), in.size() + 1);
            const std::vector<double>& x = designs_x[c];
            const std::size_t delay = order.size() - x.size();
            double worst = 0, worst_bound = 0, worst_ratio = 0;
            for (std::size_t n = 0; n < in.size(); n++) {
                double exact = 0, bound = 1;
                for (std::size_t j = 0; j < x.size(); j++) {
                    if (n < j + delay) break;
                    const int sample = in[n - j - delay];
                    exact += x[j] * sample;
                    bound += std::fabs(q.value_of(q.taps[j]) - x[j]) * std::abs(sample);
                }
                ASSERT_LT(std::fabs(exact), 32767) << "the test input must not saturate";
                const double got = std::atof(out[n + 1].c_str());
                const double error = std::fabs(got - exact);
                EXPECT_LE(error, bound) << "n " << n;
                worst = std::max(worst, error);
                worst_bound = std::max(worst_bound, bound);
                worst_ratio = std::max(worst_ratio, error / bound);
            }
            if (b.compiler == std::string(FIR_TEST_CC))
                std::cout << filter_cases[c].identifier << ": " << in.size() << " samples in blocks of " << block
                          << ", largest |q15 - float| " << worst << " LSB, largest bound " << worst_bound
                          << " LSB (error/bound at most " << worst_ratio << ")\n";
        }
        ASSERT_EQ(at + 4, lines.size());
        EXPECT_EQ(lines[at], "f32 4 -1 0.100000001");
        EXPECT_EQ(lines[at + 1], "q31 4 -2147483648 2147483647");  // -1.0, and 1.5 saturated
        EXPECT_EQ(lines[at + 2], "ints 2 8 7 -128 64");
        EXPECT_EQ(lines[at + 3], "wide 214748365 2147483647");
        if (first_values.empty()) first_values = lines[1];
    }
}

TEST(CmsisHeader, SaysTheOrderThePaddingTheFormatAndHowToUseIt)
{
    const std::vector<double> x = {0.25, 0.5, 0.25};
    const Quantised q = formats::quantise(x, {16, 14, Rounding::truncate, Scaling::none});
    const std::string h = formats::cmsis_header(x, &q, {"half_band", 48}, {"coefficients-001.h: a test"});
    for (const char* part : {
             " * coefficients-001.h: a test\n",
             "Q2.14: each integer is the coefficient times 2^14, truncated toward zero",
             "arm_fir_q15 reads every word as Q1.15, so its output is the Q2.14 filter's times 2^-1",
             "arm_float_to_q15 truncates unless the library is built with ARM_MATH_ROUNDING",
             "b[2] first down to b[0]",
             "HALF_BAND_NUM_TAPS is 4: the 3 taps and 1 trailing zero",
             "delays the output by 1 sample",
             "  arm_fir_init_q15(&fir, HALF_BAND_NUM_TAPS, half_band, state, HALF_BAND_BLOCK_SIZE);\n",
             "#define HALF_BAND_NUM_TAPS 4 /* the design's 3 taps and 1 trailing zero */\n",
             "#define HALF_BAND_BLOCK_SIZE 48 ",
             "#define HALF_BAND_STATE_SIZE (HALF_BAND_NUM_TAPS + HALF_BAND_BLOCK_SIZE - 1)",
             "static const q15_t half_band[HALF_BAND_NUM_TAPS] = {\n    4096,\n    8192,\n    4096,\n    0\n};\n",
         })
        EXPECT_NE(h.find(part), std::string::npos) << part << "\n" << h;
}

TEST(CIntegerHeader, HoldsTheIntegersInTheSmallestTypeWithItsQFormat)
{
    const Quantised q = formats::quantise({-1.0, 0.5}, {8, -1, Rounding::nearest, Scaling::none});
    const std::string h = formats::c_integer_header(q, "fir_coefficients_001", {"a test"});
    for (const char* part : {"#include <stdint.h>\n", "#define FIR_COEFFICIENTS_001_LENGTH 2\n",
                             "#define FIR_COEFFICIENTS_001_BITS 8 /* Q1.7 */\n",
                             "#define FIR_COEFFICIENTS_001_FRACTION_BITS 7\n",
                             "static const int8_t fir_coefficients_001[FIR_COEFFICIENTS_001_LENGTH] = {\n    (-127 - "
                             "1),\n    64\n};\n"})
        EXPECT_NE(h.find(part), std::string::npos) << part << "\n" << h;
}

}  // namespace
