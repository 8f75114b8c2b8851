// integer_reader_test: files of integers as other tools write them (no comments of ours), read
// with the Q format the command line gives: the word's width from its digits or the options,
// two's complement sign-extended to the top digit, and the refusals that name the line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/coefficient_formats.h"

namespace {

// Feeds small coefficient files, held as strings, to formats::read_coefficient_file and checks
// either the integers and Q format it returns or the line and message of its refusal. Each test
// walks its own table, and each row carries the text, the options that would come from the command
// line and the expected outcome. In the first table, a row whose integers flag is false expects
// real taps, and its want fields are not compared.
struct IntegerCase {
    const char* what;
    std::string text;
    // Fraction bits need -1 for none because 0 is a real choice: Q16.0 has no fraction bits.
    int bits, fraction_bits;  // the options: 0 and -1 for none
    // Nothing is opened at this path; it only lets the reader see a name such as t.mem beside the
    // text.
    std::string path;
    bool integers;
    std::vector<std::int64_t> want;
    int want_bits, want_fraction_bits;
};

TEST(IntegerReader, TakesTheQFormatFromTheFileElseTheOptions)
{
    // Worked row: 3fff9 is 262137, and with bit 17 set in an 18-bit word it stands for 262137 -
    // 262144 = -7. Likewise 40000 is above 32767, the largest 16-bit signed value, so that row
    // expects 17 bits.
    const IntegerCase table[] = {
        {"plain text, F alone: Q1.F", "884\n-1169\n434\n", 0, 15, "", true, {884, -1169, 434}, 16, 15},
        {"plain text, F alone, wider values", "40000\n1\n", 0, 15, "", true, {40000, 1}, 17, 15},
        {"plain text, no F: real taps", "884\n1169\n", 0, -1, "", false, {}, 0, 0},
        {"plain text of reals with F: real taps", "0.5\n1\n", 0, 15, "", false, {}, 0, 0},
        {"hex COE, no comments: the digits' width", "radix=16;\ncoefdata=ff9,007,800;\n", 0, -1, "", true, {-7, 7, -2048}, 32, 31},
        {"hex COE with B and F", "radix=16;\ncoefdata=ff9,007;\n", 12, 11, "", true, {-7, 7}, 12, 11},
        {"binary COE: B digits", "radix=2;\ncoefdata=1001,0111;\n", 0, -1, "", true, {-7, 7}, 4, 3},
        {".mem, sign-extended top digit (-7 at 18 bits)", "3fff9\n00007\n", 18, 17, "t.mem", true, {-7, 7}, 18, 17},
        {".mem by its $readmemh comment", "// $readmemh words\nfff9\n", 16, 15, "", true, {-7}, 16, 15},
        {"C header of int16_t with its macros",
         "#define X_BITS 16\n#define X_FRACTION_BITS 14\nstatic const int16_t x[2] = {\n    (-32767 - 1),\n    5\n};\n", 0, -1, "",
         true, {-32768, 5}, 16, 14},
        {"file's own comment wins over the options",
         "# fixed point: 8-bit signed integers (two's complement), Q2.6: each integer is the coefficient times 2^6, "
         "truncated toward zero\n3\n-4\n",
         16, 15, "", true, {3, -4}, 8, 6},
    };
    for (const IntegerCase& c : table) {
        SCOPED_TRACE(c.what);
        formats::ReadOptions o;
        o.bits = c.bits;
        o.fraction_bits = c.fraction_bits;
        o.path = c.path;
        formats::ReadTaps out;
        formats::ReadProblem p;
        // A row that cannot be read ends the whole test here, since out would hold nothing worth
        // comparing.
        ASSERT_TRUE(formats::read_coefficient_file(c.text, o, out, p)) << p.line << ": " << p.message;
        EXPECT_EQ(out.integers, c.integers);
        if (!c.integers) continue;
        EXPECT_EQ(out.q.taps, c.want);
        EXPECT_EQ(out.q.bits, c.want_bits);
        EXPECT_EQ(out.q.fraction_bits, c.want_fraction_bits);
        // Exact equality is right: scaling by a power of two loses nothing in a double, so 5 with
        // 14 fraction bits must be exactly 5/16384.
        for (std::size_t i = 0; i < c.want.size(); i++)
            EXPECT_EQ(out.taps[i], std::ldexp(static_cast<double>(c.want[i]), -c.want_fraction_bits));
    }
}

TEST(IntegerReader, RefusalsNameTheLine)
{
    // In bfff9 at 18 bits the top digit b is 1011: its two spare bits are 10, neither zeros nor
    // copies of the sign bit, so the word is refused.
    const struct {
        const char* what;
        std::string text;
        int bits;
        std::string path;
        // 0 where the refusal concerns the file's format as a whole and not one word in it.
        int line;
        const char* says;
    } table[] = {
        {"a word that is not hex", "0007\nzz\n", 16, "t.mem", 2, "'zz' is not a hex word"},
        {"an address", "@10\n0007\n", 16, "t.mem", 1, "an address"},
        {"a word beyond the width", "3ffff\n", 16, "t.mem", 1, "'3ffff' is not a hex word of 16 bits"},
        {"spare bits that are no sign extension", "bfff9\n", 18, "t.mem", 1, "is not a hex word of 18 bits"},
        {"an integer CSV without its format", "index,quantized\n0,5\n", 0, "", 0, "give --fraction-bits"},
        {"a word length no word has (found by the fuzzer: a shift by it)",
         "# fixed point: 99-bit signed integers (two's complement), Q1.98: each integer is the coefficient times 2^98\n1\n",
         0, "", 0, "integers of 99 bits: fir takes 2 to 32"},
        {"a SystemVerilog word of no width", "package p;\n  function f;\n      0: return 0'sh1;\nendpackage\n", 0, "", 3,
         "a word of 0 bits"},
        {"a C header of integers without its format", "static const int16_t x[1] = {\n    5\n};\n", 0, "", 0,
         "give --fraction-bits"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.what);
        // fraction_bits keeps its default in every row, which the rows expecting "give
        // --fraction-bits" depend on.
        formats::ReadOptions o;
        o.bits = c.bits;
        o.path = c.path;
        formats::ReadTaps out;
        formats::ReadProblem p;
        EXPECT_FALSE(formats::read_coefficient_file(c.text, o, out, p));
        EXPECT_EQ(p.line, c.line) << p.message;
        // Only a part of the message is matched, so the wording around it may change.
        EXPECT_NE(p.message.find(c.says), std::string::npos) << p.message;
    }
}

}  // namespace
