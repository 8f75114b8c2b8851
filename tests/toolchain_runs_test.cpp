// toolchain_runs_test: the tool-chain files through the program itself.  Every format fir design
// writes, at B = 8, 12, 16, 18, 24 and 32 bits (the CMSIS header at 16 and 32) and each rounding,
// read back by fir analyse: the same integers, Q format, rounding and scale as the design's own
// JSON, and the same figures as every other format of the same integers; fir verify passes on
// every file and fails, naming the tap, on each with one tap changed by one LSB (CSV records no
// design: status 2).  And --vectors: its options reach the files, its refusals are one line.
#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <cstring>
#include <string>
#include <vector>

#include "support/run_command.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

namespace {

using fir_test::PipeResult;
using fir_test::TempDir;
using nlohmann::json;

// The name is more than a label: spot_of picks its search by it, the test treats "csv" apart by
// it, and it becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
struct FormatCase {
    const char* name;
    std::vector<std::string> args;  // --format and its companions
    const char* extension;
    bool cmsis;
};

// coe appears three times because its radix changes how the integers are written, and so how
// spot_of and changed must treat them.
const FormatCase format_cases[] = {
    {"text", {"--format=text"}, "txt", false},
    {"csv", {"--format=csv"}, "csv", false},
    {"c", {"--format=c"}, "h", false},
    {"coe10", {"--format=coe"}, "coe", false},
    {"coe16", {"--format=coe", "--coe-radix=16"}, "coe", false},
    {"coe2", {"--format=coe", "--coe-radix=2"}, "coe", false},
    {"json", {"--format=json"}, "json", false},
    {"cmsis", {"--format=cmsis"}, "h", true},
    {"intel", {"--format=intel"}, "txt", false},
    {"readmemh", {"--format=readmemh"}, "mem", false},
    {"vhdl", {"--format=vhdl"}, "vhd", false},
    {"systemverilog", {"--format=systemverilog"}, "sv", false},
};

// The names are passed to --rounding as they stand. The round trip adds --scale=max to "nearest"
// alone.
const char* const roundings[] = {"nearest", "truncate", "floor", "convergent"};

// The design shared by the JSON record and the file under test. Both must come from the same
// arguments, or their integers could not be compared; callers add just the format and the output.
std::vector<std::string> design_args(int bits, const char* rounding, bool scaled)
{
    std::vector<std::string> a = {"design", "bandpass", "--taps=31", "--cutoff=0.2,0.55",
                                  "--quantize=" + std::to_string(bits), std::string("--rounding=") + rounding};
    if (scaled) a.push_back("--scale=max");
    return a;
}

// Where the first tap's integer is written in the file, as each format writes it, and its radix:
// the word there is changed by one LSB in its own radix.
struct Spot {
    // The defaults mean "not found". The caller must check at and length before it cuts the word
    // out of the text.
    std::size_t at = std::string::npos, length = 0;
    int radix = 10;
};

// Finds the text that comes right before the first integer, then measures the run of digits after
// it. The keys repeat each writer's layout down to line breaks and indentation, so a change of
// layout there needs a change here. q15_odd matters to the cmsis branch alone.
Spot spot_of(const std::string& text, const std::string& name, bool q15_odd)
{
    Spot s;
    std::size_t at = std::string::npos;
    // The offset just past the key, or npos unchanged, so that a missing key is not turned into a
    // small valid-looking offset.
    auto after = [&](const std::string& key) {
        const std::size_t k = text.find(key);
        return k == std::string::npos ? k : k + key.size();
    };
    // The offset of the first line that is neither blank nor starts with the comment mark; in
    // these formats the first integer stands at its beginning.
    auto first_line_not = [&](const char* comment) {
        std::size_t line = 0;
        while (line < text.size() && (text.compare(line, std::strlen(comment), comment) == 0 || text[line] == '\n'))
            line = text.find('\n', line) + 1;
        return line;
    };
    if (name == "text" || name == "intel") at = first_line_not("#");
    else if (name == "readmemh") at = first_line_not("//");
    else if (name == "c") at = after("= {\n    ");
    else if (name.rfind("coe", 0) == 0) at = after("coefdata=\n");
    else if (name == "json") at = after("\"integers\": [\n    ");
    // q15 of an odd design: the zero in front is the filter's last tap, not one of its taps
    else if (name == "cmsis") at = after(q15_odd ? "= {\n    0,\n    " : "= {\n    ");
    else if (name == "vhdl") at = after("_integers := (\n        0 => ");
    else if (name == "systemverilog") {
        // Two steps, because the literal's width stands between the return and the 'sh: the word
        // starts three characters after the quote, past 's and h.
        at = after("0: return ");
        if (at != std::string::npos) at = text.find("'sh", at) + 3;
    }
    // The radix has to agree with the format's arguments in format_cases. Everything not named
    // here is decimal.
    s.radix = name == "coe16" || name == "readmemh" || name == "systemverilog" ? 16 : name == "coe2" ? 2 : 10;
    if (at == std::string::npos || at >= text.size()) return s;
    // strchr also finds the zero that ends its own string, so a zero byte in the text would count
    // as a digit without the last test. The minus sign belongs to the word, as the decimal formats
    // write negative taps with it.
    std::size_t end = at;
    while (end < text.size() && std::strchr("-0123456789abcdef", text[end]) && text[end] != '\0') end++;
    s.at = at;
    s.length = end - at;
    return s;
}

// v + 1 (or - 1 at the top of the word) in the same digits
std::string changed(const std::string& word, int radix, int bits)
{
    // Decimal words may change length, as 9 to 10 or -10 to -9, so the caller replaces by the old
    // length. At 16 bits the top is 32767, which becomes 32766, since 32768 would not fit the
    // word.
    if (radix == 10) {
        const long long v = std::stoll(word);
        const long long top = (1LL << (bits - 1)) - 1;
        return std::to_string(v == top ? v - 1 : v + 1);
    }
    const int digit_bits = radix == 16 ? 4 : 1;
    // The width of the written digits, which can exceed bits: 18 bits take five hex digits, 20
    // bits wide.
    const int width = static_cast<int>(word.size()) * digit_bits;
    // Shifting a 64-bit value by 64 is undefined, hence the separate case.
    const unsigned long long mask = width >= 64 ? ~0ULL : (1ULL << width) - 1;
    unsigned long long w = std::stoull(word, nullptr, radix);
    // The top of the word has a clear sign bit and ones everywhere below it. At 12 bits 7ff is the
    // top and becomes 7fe, while fff is -1, has its sign bit set, and becomes 000 once the carry
    // is masked off.
    const bool at_top = (w & ((1ULL << (bits - 1)) - 1)) == ((1ULL << (bits - 1)) - 1) && !((w >> (bits - 1)) & 1);
    w = (at_top ? w - 1 : w + 1) & mask;
    std::string out(word.size(), '0');
    for (std::size_t i = 0; i < word.size(); i++) {
        // Digits are written from the most significant down, keeping the word's length and leading
        // zeros: for the three digits of 7fe the shifts are 8, 4 and 0.
        const unsigned d = static_cast<unsigned>((w >> ((word.size() - 1 - i) * digit_bits)) & ((1u << digit_bits) - 1));
        out[i] = "0123456789abcdef"[d];
    }
    return out;
}

class ToolchainRoundTrip : public testing::TestWithParam<FormatCase> {};

// The JSON design gives the expected integers and the file under test must lead back to them. The
// file is then verified as made, and again after one digit run is altered. The steps share one
// directory and file name, so each round overwrites the last.
TEST_P(ToolchainRoundTrip, AnalyseGivesBackTheIntegersAndVerifyCatchesOneLsb)
{
    const FormatCase& f = GetParam();
    TempDir dir;
    // The CMSIS header is made at 16 and 32 bits, the widths of q15 and q31.
    std::vector<int> widths = {8, 12, 16, 18, 24, 32};
    if (f.cmsis) widths = {16, 32};
    for (int bits : widths)
        for (const char* rounding : roundings)
            for (bool scaled : {false, true}) {
                // Scaling is tried with one rounding, so each width has five rounds: four
                // roundings unscaled, and nearest scaled.
                if (scaled && std::string(rounding) != "nearest") continue;
                SCOPED_TRACE(std::to_string(bits) + " bits, " + rounding + (scaled ? ", --scale=max" : ""));
                // the design's own record of its integers
                std::vector<std::string> json_args = design_args(bits, rounding, scaled);
                json_args.push_back("--format=json");
                const PipeResult made_json = fir_test::run_fir(json_args);
                ASSERT_EQ(made_json.status, 0) << made_json.err;
                const json want = json::parse(made_json.out);
                dir.write("design.json", made_json.out);
                // The figures to compare with come from analysing the JSON, not from the design's
                // output, so both sides go through fir analyse and can be compared for exact
                // equality.
                const PipeResult reference = fir_test::run_fir({"analyse", dir.file("design.json"), "--format=json"});
                ASSERT_EQ(reference.status, 0) << reference.err;
                const json reference_json = json::parse(reference.out);

                // the format's file
                const std::string file = dir.file(std::string("f.") + f.extension);
                std::vector<std::string> args = design_args(bits, rounding, scaled);
                args.insert(args.end(), f.args.begin(), f.args.end());
                args.push_back("--output=" + file);
                const PipeResult made = fir_test::run_fir(args);
                ASSERT_EQ(made.status, 0) << made.err;

                // fir analyse gives back the integers (CSV holds no Q format: it is given)
                std::vector<std::string> analyse = {"analyse", file, "--format=json"};
                // Bits and fraction bits are supplied here, with bits - 1 matching what the design
                // is expected to have used, so the two checks on them below hold for CSV too.
                if (std::string(f.name) == "csv") {
                    analyse.push_back("--quantize=" + std::to_string(bits));
                    analyse.push_back("--fraction-bits=" + std::to_string(bits - 1));
                }
                const PipeResult read = fir_test::run_fir(analyse);
                ASSERT_EQ(read.status, 0) << read.err;
                const json got = json::parse(read.out);
                EXPECT_EQ(got["integers"], want["integers"]);
                EXPECT_EQ(got["quantization"]["bits"], want["quantization"]["bits"]);
                EXPECT_EQ(got["quantization"]["fraction_bits"], want["quantization"]["fraction_bits"]);
                // Rounding, scale and gain were not given on the command line for CSV, so there is
                // nothing to compare for it.
                if (std::string(f.name) != "csv") {
                    EXPECT_EQ(got["quantization"]["rounding"], want["quantization"]["rounding"]);
                    EXPECT_EQ(got["quantization"]["scale"], want["quantization"]["scale"]);
                    EXPECT_EQ(got["quantization"]["gain"], want["quantization"]["gain"]);
                    // the same integers, the same figures, exactly
                    EXPECT_EQ(got["figures"], reference_json["figures"]);
                    EXPECT_EQ(got["quantization"]["stopband_peak_db_after"],
                              reference_json["quantization"]["stopband_peak_db_after"]);
                }

                // fir verify: the file as made, then with one tap changed by one LSB
                const PipeResult verified = fir_test::run_fir({"verify", file});
                // Status 2 means there is no design to check against, and not that a tap differs.
                // The continue skips the changed-tap part, which needs a recorded design.
                if (std::string(f.name) == "csv") {
                    EXPECT_EQ(verified.status, 2) << verified.out << verified.err;
                    continue;
                }
                EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
                EXPECT_NE(verified.out.find(": verified: 31 taps"), std::string::npos) << verified.out;
                std::string text = dir.read(std::string("f.") + f.extension);
                // The design has 31 taps, an odd number, so 16 bits by itself decides whether the
                // CMSIS header has the leading zero.
                const Spot spot = spot_of(text, f.name, bits == 16);
                // Stops here when the layout was not recognised: substr with npos would throw
                // instead of showing the text.
                ASSERT_TRUE(spot.at != std::string::npos && spot.length > 0) << text;
                const std::string before = text.substr(spot.at, spot.length);
                text.replace(spot.at, spot.length, changed(before, spot.radix, bits));
                dir.write(std::string("f.") + f.extension, text);
                const PipeResult caught = fir_test::run_fir({"verify", file});
                // Status 1 is a difference found, as against 2 for a file that cannot be checked.
                EXPECT_EQ(caught.status, 1) << caught.out << caught.err;
                // the CMSIS header stores b[30] first
                const std::string tap = f.cmsis ? "30" : "0";
                // The ": " after the number, and the line end in the next check, keep tap 3 from
                // passing for tap 30. With one tap changed, the first difference and the largest
                // must name the same one.
                EXPECT_NE(caught.out.find("differs at tap " + tap + ": "), std::string::npos) << caught.out << caught.err;
                EXPECT_NE(caught.out.find("the largest difference 1 LSB at tap " + tap + "\n"), std::string::npos) << caught.out;
            }
}

INSTANTIATE_TEST_SUITE_P(Formats, ToolchainRoundTrip, testing::ValuesIn(format_cases),
                         [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// Without --quantize the taps are real numbers, so verifying has to compare doubles that have been
// through text.
TEST(ToolchainVerify, RealFilesVerifyBitForBitAndCatchTheLastBit)
{
    TempDir dir;
    // The extension is the format's own name, so files such as r.text and r.cmsis must verify
    // under endings the round trip above does not use.
    for (const char* format : {"text", "c", "coe", "json", "cmsis", "intel"}) {
        SCOPED_TRACE(format);
        const std::string file = dir.file(std::string("r.") + format);
        const PipeResult made = fir_test::run_fir({"design", "lowpass", "--taps=21", "--cutoff=0.3", "--window=hamming",
                                                   std::string("--format=") + format, "--output=" + file});
        ASSERT_EQ(made.status, 0) << made.err;
        const PipeResult verified = fir_test::run_fir({"verify", file});
        EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
    }
    // a double's last bit: 0.1 is 0x3fb999999999999a, 0.10000000000000002 the next double
    dir.write("plain.txt", "# made by: fir design lowpass --taps=1 --cutoff=0.5\n0.5000000000000001\n");
    // The recorded command makes a single tap of 1, and the message must quote the file's value
    // down to its last digit.
    const PipeResult off = fir_test::run_fir({"verify", dir.file("plain.txt")});
    EXPECT_EQ(off.status, 1) << off.out << off.err;
    EXPECT_NE(off.out.find("differs at tap 0: 0.5000000000000001 in the file, 1 from its command"), std::string::npos)
        << off.out;
    // no record, a record of no design, a directory of both
    dir.write("bare.txt", "0.5\n0.5\n");
    // This one has a "made by" line, but the command in it is analyse, which designs nothing, so
    // it must be treated like the file with no line at all.
    dir.write("analysed.txt", "# made by: fir analyse x.txt\n0.5\n");
    for (const char* name : {"bare.txt", "analysed.txt"}) {
        const PipeResult none = fir_test::run_fir({"verify", dir.file(name)});
        EXPECT_EQ(none.status, 2) << name;
        EXPECT_NE(none.err.find("records no design"), std::string::npos) << none.err;
    }
    // The directory now holds verified files, plain.txt, which differs, and two files without a
    // design. This call depends on all the writes above.
    const PipeResult all = fir_test::run_fir({"verify", dir.path()});
    EXPECT_EQ(all.status, 1) << "a differing file outweighs files of no design";
    // No file at all and an unknown option are both usage errors, with the same status as a file
    // that cannot be checked.
    EXPECT_EQ(fir_test::run_fir({"verify"}).status, 2);
    EXPECT_EQ(fir_test::run_fir({"verify", "--bogus"}).status, 2);
}

TEST(ToolchainVectors, TheOptionsReachTheFilesAndTheirRefusalsAreOneLine)
{
    TempDir dir;
    const PipeResult made = fir_test::run_fir({"design", "lowpass", "--taps=15", "--cutoff=0.3", "--quantize=12",
                                               "--vectors=" + dir.file("v"), "--stimulus=step,random:5",
                                               "--input-bits=10", "--accumulator-bits=20", "--output-bits=12",
                                               "--output-rounding=convergent", "--saturate", "--output=" + dir.file("c.mem"),
                                               "--format=readmemh"});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string head = dir.read("v/random-5-expected.mem");
    // OUTPUT_SHIFT was not asked for: it follows as 20 accumulator bits less 12 output bits. The
    // line ends keep TAPS=15 from matching a longer number; the last entry has none, because the
    // rest of the command follows it.
    for (const char* line : {"// TAPS=15\n", "// INPUT_BITS=10\n", "// ACCUMULATOR_BITS=20\n", "// OUTPUT_BITS=12\n",
                             "// OUTPUT_SHIFT=8\n", "// OUTPUT_ROUNDING=convergent\n", "// OUTPUT_SATURATE=1\n",
                             "// SAMPLES=62\n", "// STIMULUS=random:5\n", "// made by: fir design lowpass"})
        EXPECT_NE(head.find(line), std::string::npos) << line;
    // 62 samples and the heading.
    EXPECT_EQ(fir_test::lines_of(dir.read("v/step.csv")).size(), 63u);
    // Position 0 means the parameters open the file, not merely that they occur in it.
    EXPECT_EQ(dir.read("v/coefficients.mem").find("// TAPS=15\n"), 0u);

    // The arguments are added to a plain design command, and says is the beginning of the expected
    // error, which may go on after it.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } refusals[] = {
        {{"--stimulus=step"}, "fir design: --stimulus needs --vectors=DIR"},
        {{"--saturate"}, "fir design: --saturate needs --vectors=DIR"},
        {{"--vectors=" + dir.file("w")}, "fir design: --vectors needs --quantize=B"},
        {{"--vectors=" + dir.file("w"), "--quantize=16", "--stimulus=pulse"}, "fir design: --stimulus takes impulse"},
        {{"--vectors=" + dir.file("w"), "--quantize=16", "--accumulator-bits=20", "--output-bits=24"},
         "fir design: --output-bits (24) must not exceed the accumulator's 20 bits"},
    };
    for (const auto& t : refusals) {
        std::vector<std::string> args = {"design", "lowpass", "--taps=15", "--cutoff=0.3"};
        args.insert(args.end(), t.args.begin(), t.args.end());
        const PipeResult r = fir_test::run_fir(args);
        EXPECT_EQ(r.status, 2) << t.says;
        // rfind from position 0 matches at the start or nowhere, so nothing may be printed before
        // the refusal.
        EXPECT_EQ(r.err.rfind(t.says, 0), 0u) << r.err;
        // A design without --output prints its taps on standard output, so an empty one shows that
        // the refusal came before any result.
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
