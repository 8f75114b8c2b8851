// command_line_test: the one command line of both faces, run as users type it: the short forms,
// `--` ending the options in every face, the synonym analyze, and each refusal naming the option
// as it was typed, with status 2 and the face's usage.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/run_command.h"
#include "support/temp_dir.h"

namespace {

using fir_test::PipeResult;
using fir_test::TempDir;

const std::string taps = "0.25\n0.5\n0.25\n";

TEST(CommandLine, ShortFormsTheEndOfOptionsAndTheSynonym)
{
    TempDir dir;
    dir.write("--", taps);  // a file named like the end of the options
    const struct {
        std::string what;
        std::vector<std::string> args;
        std::string written;  // the file the run must write ("" none)
    } runs[] = {
        {"-o FILE", {"design", "lowpass", "--taps=5", "--cutoff=0.5", "-o", dir.file("a.txt")}, "a.txt"},
        {"-oFILE", {"design", "lowpass", "--taps=5", "--cutoff=0.5", "-o" + dir.file("b.csv")}, "b.csv"},
        {"-- then standard input", {"analyse", "--", "-o", }, ""},
        {"-- then a file named --", {"analyse", "--format=csv", "--", dir.file("--")}, ""},
        {"analyze", {"analyze", "-o", dir.file("c.json")}, "c.json"},
        {"--plot=FILE.PNG", {"design", "lowpass", "--taps=5", "--cutoff=0.5", "-o", "-", "--plot=" + dir.file("p.PNG")}, "p.PNG"},
        {"--plot without an extension", {"design", "lowpass", "--taps=5", "--cutoff=0.5", "--plot=" + dir.file("plot")}, "plot"},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.what);
        const PipeResult p = fir_test::run_fir(r.args, taps);
        if (r.what == "-- then standard input") {
            // after --, "-o" is the file to read, not an option
            EXPECT_EQ(p.status, 1) << p.err;
            EXPECT_NE(p.err.find("cannot read -o: No such file or directory"), std::string::npos) << p.err;
            continue;
        }
        EXPECT_EQ(p.status, 0) << p.err;
        if (!r.written.empty()) {
            EXPECT_TRUE(std::ifstream(dir.file(r.written)).good()) << r.written;
        }
    }
    const PipeResult stdin_run = fir_test::run_fir({"analyse", "--"}, taps);
    EXPECT_EQ(stdin_run.status, 0) << stdin_run.err;
    EXPECT_NE(stdin_run.out.find("3 taps read from standard input"), std::string::npos) << stdin_run.out;

    for (const std::vector<std::string>& v : {std::vector<std::string>{"-V"}, {"design", "-V"}, {"analyse", "--version"}}) {
        const PipeResult p = fir_test::run_fir(v);
        EXPECT_EQ(p.status, 0);
        EXPECT_EQ(p.out.rfind("fir ", 0), 0u) << p.out;
    }
    for (const std::vector<std::string>& h : {std::vector<std::string>{"-h"}, {"design", "-h"}, {"analyze", "--help"}}) {
        const PipeResult p = fir_test::run_fir(h);
        EXPECT_EQ(p.status, 0);
        EXPECT_EQ(p.out.rfind("Usage: fir", 0), 0u) << p.out;
    }
}

TEST(CommandLine, EveryRefusalNamesTheOptionAsTyped)
{
    const struct {
        std::vector<std::string> args;
        std::string first_line;  // the whole first line of standard error
        std::string usage;       // how the usage after it starts
    } refusals[] = {
        {{"design", "lowpass", "--taps=5", "--cutoff=0.5", "-o"}, "fir design: -o needs a value", "Usage: fir design"},
        {{"design", "lowpass", "--taps=5", "--cutoff=0.5", "-o", ""}, "fir design: -o takes a file name", "Usage: fir design"},
        {{"design", "lowpass", "--taps=5", "--cutoff=0.5", "--quantize"}, "fir design: --quantize needs a value",
         "Usage: fir design"},
        {{"--quantize"}, "fir: --quantize needs a value", "Usage: fir "},
        {{"analyze", "--quantize"}, "fir analyse: --quantize needs a value", "Usage: fir analyse"},
        {{"design", "lowpass", "--taps=5", "--cutoff=0.5", "--format=readmemh"},
         "fir design: --format=readmemh holds integers: it needs --quantize=B", "Usage: fir design"},
        {{"--coefficient-format=readmemh"}, "fir: --coefficient-format=readmemh holds integers: it needs --quantize=B",
         "Usage: fir "},
        {{"--coefficient-format=json"},
         "fir: --coefficient-format takes text, csv, c, coe, cmsis, intel, readmemh, vhdl or systemverilog", "Usage: fir "},
        {{"-x"}, "fir: unknown option '-x'", "Usage: fir "},
        {{"-display=none"}, "fir: unknown option '-display=none'", "Usage: fir "},
        {{"analyse", "-Z3"}, "fir analyse: unknown option '-Z3'", "Usage: fir analyse"},
        {{"design", "lowpass", "--taps=5", "--cutoff=0.5", "--save-plots=d"}, "fir design: unknown option '--save-plots'",
         "Usage: fir design"},
        {{"--", "design"}, "fir: unexpected argument 'design'", "Usage: fir "},
        {{"design", "lowpass", "--taps=5", "--cutoff=0.5", "--show=yes"}, "fir design: --show takes no value",
         "Usage: fir design"},
        {{"design", "lowpass", "--taps=5", "--cutoff=0.5", "--plot=lp.jpg"},
         "fir design: --plot takes a file name ending in .png, .svg or .pdf (or without an extension, for PNG)",
         "Usage: fir design"},
    };
    for (const auto& r : refusals) {
        std::string trace;
        for (const std::string& a : r.args) trace += a + " ";
        SCOPED_TRACE(trace);
        const PipeResult p = fir_test::run_fir(r.args);
        EXPECT_EQ(p.status, 2);
        EXPECT_EQ(p.out, "");
        const std::size_t end = p.err.find('\n');
        EXPECT_EQ(p.err.substr(0, end), r.first_line);
        EXPECT_EQ(p.err.compare(end + 1, r.usage.size(), r.usage), 0) << p.err;
    }
}

}  // namespace
