// hostile_test: hostile names and values through both faces (the classic's --save-coefficients
// and fir design / fir analyse) in every coefficient format.  Each run either writes a file that
// the tool that loads it takes (C and C++ compilers for the headers, iverilog's $readmemh, the
// program's own reader for the formats it reads), or refuses with one line (and its usage) and
// writes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/coefficient_formats.h"
#include "support/require_tool.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace {

using fir_test::PipeResult;
using fir_test::TempDir;

enum class Expect {
    refused,  // status 2 (the command line) or 1 (the input), one line, nothing written
    written,  // a file that loads; with --quantize a tap that does not fit is reported (status 1)
};

struct Hostile {
    const char* name;
    bool classic;                   // through the dialogue and --save-coefficients
    std::vector<std::string> args;  // fir design / analyse: after the command; the classic: options
    std::string input;              // standard input: the dialogue, or the taps fir analyse reads
    Expect expect;
    std::string says;               // refused: in the first line of standard error
    std::size_t taps = 0;           // written: the coefficients the file holds
    std::string output = "out";     // fir design / analyse: the output's file name
};

// A failing case prints its name.
void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }

const std::vector<std::string> lowpass = {"design", "lowpass", "--taps=5", "--cutoff=0.5"};

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& more)
{
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

const Hostile cases[] = {
    // C keywords and reserved names, given as the name
    {"name_int", false, with(lowpass, {"--name=int"}), "", Expect::refused, "--name takes a C identifier"},
    {"name_long", false, with(lowpass, {"--name=long"}), "", Expect::refused, "--name takes a C identifier"},
    {"name_for", false, with(lowpass, {"--name=for"}), "", Expect::refused, "--name takes a C identifier"},
    {"name_new", false, with(lowpass, {"--name=new"}), "", Expect::refused, "--name takes a C identifier"},
    {"name_underscore_capital", false, with(lowpass, {"--name=_Bad"}), "", Expect::refused, "--name takes a C identifier"},
    {"name_with_a_newline", false, with(lowpass, {"--name=a\nb"}), "", Expect::refused, "--name takes a C identifier"},
    // ... and as the output's base name, which the C name is made from
    {"output_int_h", false, lowpass, "", Expect::written, "", 5, "int.h"},
    {"output_long_h", false, lowpass, "", Expect::written, "", 5, "long.h"},
    {"output_for_h", false, lowpass, "", Expect::written, "", 5, "for.h"},
    {"output_new_h", false, lowpass, "", Expect::written, "", 5, "new.h"},
    {"output_with_a_newline", false, lowpass, "", Expect::written, "", 5, "lp\nx.h"},
    // values
    {"tap_inf", false, {"analyse"}, "0.5\ninf\n0.5\n", Expect::refused, "'inf' is not a number"},
    {"tap_nan", false, {"analyse"}, "0.5\nnan\n0.5\n", Expect::refused, "'nan' is not a number"},
    {"tap_1e39", false, {"analyse"}, "0.5\n1e39\n0.5\n", Expect::written, "", 3},
    {"taps_0_designed", false, {"design", "lowpass", "--taps=0", "--cutoff=0.5"}, "", Expect::refused,
     "--taps takes a whole number from 1 to 65535"},
    {"taps_0_read", false, {"analyse"}, "# nothing\n", Expect::refused, "no coefficients"},
    {"taps_65535", false, {"design", "lowpass", "--taps=65535", "--cutoff=0.5"}, "", Expect::written, "", 65535},
    // the classic
    {"classic_name_int", true, {"--coefficient-name=int"}, "0\n", Expect::refused, "--coefficient-name takes a C identifier"},
    {"classic_name_underscore_capital", true, {"--coefficient-name=_Bad"}, "0\n", Expect::refused,
     "--coefficient-name takes a C identifier"},
    {"classic_name_with_a_newline", true, {"--coefficient-name=a\nb"}, "0\n", Expect::refused,
     "--coefficient-name takes a C identifier"},
    {"classic_length_0", true, {}, "1\n0\n1\nkk0\n", Expect::written, "", 0},
    {"classic_length_200", true, {"--coefficient-name=taps"}, "1\n200\n2.6\nkk0\n", Expect::written, "", 200},
    // a cutoff that is no float, then inf and nan: each entry refused by the dialogue, then 1
    {"classic_cutoff_1e39_inf_nan", true, {}, "2\n5\n1e39\ninf\nnan\n1\nkk0\n", Expect::written, "", 5},
};

class HostileInput : public ::testing::TestWithParam<Hostile> {};

// The file compiles as C and as C++ (pedantic: no empty array, no keyword, no stray character).
void compiles(const TempDir& dir, const std::string& text)
{
    dir.write("check.h", text);
    for (const char* compiler : {"cc -std=c99", "c++ -std=c++17"}) {
        const PipeResult r =
            fir_test::run_command(std::string(compiler) + " -pedantic-errors -fsyntax-only -x " +
                                  (compiler[0] == 'c' && compiler[1] == 'c' ? "c" : "c++") + " " + dir.file("check.h"));
        EXPECT_EQ(r.status, 0) << compiler << "\n" << r.err << text.substr(0, 2000);
    }
}

// $readmemh takes the file: every word of the memory is set, with no warning.
void loads_in_iverilog(const TempDir& dir, const std::string& text, std::size_t words)
{
    if (words == 0) {  // no memory of no words: the file holds comments only
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t end = text.find('\n', at);
            const std::string line = text.substr(at, end - at);
            EXPECT_TRUE(line.empty() || line.rfind("//", 0) == 0) << line;
            at = end == std::string::npos ? text.size() : end + 1;
        }
        return;
    }
    dir.write("taps.mem", text);
    dir.write("read.v", "module read; reg [15:0] m [0:" + std::to_string(words - 1) +
                            "]; integer i, unset; initial begin $readmemh(\"" + dir.file("taps.mem") +
                            "\", m); unset = 0; for (i = 0; i < " + std::to_string(words) +
                            "; i = i + 1) if (^m[i] === 1'bx) unset = unset + 1; $display(\"unset %0d\", unset); end "
                            "endmodule\n");
    const PipeResult built = fir_test::run_command("iverilog -o " + dir.file("read.vvp") + " " + dir.file("read.v"));
    ASSERT_EQ(built.status, 0) << built.err;
    const PipeResult ran = fir_test::run_command("vvp -n " + dir.file("read.vvp"));
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.out.find("unset 0"), std::string::npos) << ran.out;
    EXPECT_EQ(ran.out.find("WARNING"), std::string::npos) << ran.out;
}

TEST_P(HostileInput, LoadsOrIsRefusedWithOneLineInEveryFormat)
{
    FIR_REQUIRE_TOOL("/usr/bin/iverilog");
    const Hostile& h = GetParam();
    for (const formats::FormatRow& row : formats::format_rows()) {
        if (h.classic && !row.classic) continue;
        SCOPED_TRACE(row.word);
        TempDir dir;
        std::vector<std::string> args;
        std::string file;  // what the run writes
        if (h.classic) {
            args = with({"--display=none", "--save-coefficients=" + dir.file("out"), std::string("--coefficient-format=") + row.word},
                        h.args);
            file = dir.file("out/coefficients-001." + std::string(row.extension));
        } else {
            file = dir.file(h.output);
            args = h.args;
            if (args[0] == "analyse") {
                dir.write("in.txt", h.input);
                args.push_back(dir.file("in.txt"));
            }
            args = with(args, {std::string("--format=") + row.word, "-o", file});
        }
        if (!row.real) args.push_back("--quantize=16");  // a format of integers only
        const std::vector<std::string> before = dir.entries();
        const PipeResult r = fir_test::run_fir(args, h.classic ? h.input : "");
        if (h.expect == Expect::refused) {
            EXPECT_NE(r.status, 0);
            const std::size_t end = r.err.find('\n');
            EXPECT_NE(r.err.substr(0, end).find(h.says), std::string::npos) << r.err;
            const std::string rest = r.err.substr(end + 1);
            EXPECT_TRUE(rest.empty() || rest.rfind("Usage: fir", 0) == 0) << "more than one line:\n" << r.err;
            EXPECT_EQ(dir.entries(), before) << "a refused run wrote a file";
            continue;
        }
        // A tap beyond the word is saturated and said on standard error (status 1), one line each.
        const bool clipped = r.err.find("does not fit") != std::string::npos;
        EXPECT_EQ(r.status, clipped ? 1 : 0) << r.err;
        if (!clipped) {
            EXPECT_EQ(r.err, "");
        }
        const std::string text = fir_test::read_file(file);
        ASSERT_FALSE(text.empty()) << file << " was not written";
        if (row.c_names) compiles(dir, text);
        if (row.format == formats::Format::readmemh) loads_in_iverilog(dir, text, h.taps);
        if (row.read) {
            std::vector<double> taps;
            formats::ReadProblem problem;
            const bool read = formats::read_coefficients(text, taps, problem);
            if (h.taps == 0) {
                EXPECT_FALSE(read);
                EXPECT_EQ(problem.message, "no coefficients") << "an empty filter reads as empty";
            } else {
                EXPECT_TRUE(read) << problem.line << ": " << problem.message;
                EXPECT_EQ(taps.size(), h.taps);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HostileInput, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Hostile>& i) { return std::string(i.param.name); });

}  // namespace
