// designer_command_test: fir design and fir analyse as a user runs them: the errors of the
// command line and of files as one table, the formats read back by analyse (converting between
// them), two C headers included together and compiled, the response file's rows, and the plot's
// pixels where its geometry puts them.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "formats/coefficient_formats.h"
#include "app/report.h"
#include "app/designer_plot.h"
#include "picture/plot.h"
#include "methods/window_design.h"
#include "support/pty_session.h"
#include "support/waits.h"
#include "support/require_tool.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "support/affinity.h"
#include "support/picture_files.h"

namespace {

using fir_test::PipeResult;
using fir_test::TempDir;

PipeResult fir(const std::vector<std::string>& args, const std::string& input = "")
{
    return fir_test::run_fir(args, input);
}

std::string first_line(const std::string& s) { return s.substr(0, s.find('\n')); }

using fir_test::pdfinfo_field;

TEST(DesignerCommand, ErrorsAsOneTable)
{
    TempDir dir;
    dir.write("bad.txt", "0.5\n0.25\nabc\n");
    dir.write("bad.coe", "radix=10;\ncoefdata=\n1,\n2x,\n3;\n");
    const std::string missing = dir.file("missing.txt");
    const std::string unwritable = dir.file("no/such/dir/out.txt");
    const struct {
        std::vector<std::string> args;
        int status;
        std::string says;  // in the first line of standard error
        bool usage;        // the usage follows
    } cases[] = {
        {{"design"}, 2, "fir design: the type is missing", true},
        {{"design", "lowpas", "--taps=3", "--cutoff=0.5"}, 2, "the type is lowpass, highpass, bandpass, bandstop, multiband, differentiator, hilbert or arbitrary, not 'lowpas'", true},
        {{"design", "lowpass", "--cutoff=0.5"}, 2, "--taps is missing", true},
        {{"design", "lowpass", "--taps=21"}, 2, "--cutoff is missing", true},
        {{"design", "lowpass", "--taps=0", "--cutoff=0.5"}, 2, "--taps takes a whole number from 1 to 65535", true},
        {{"design", "lowpass", "--taps=65536", "--cutoff=0.5"}, 2, "--taps takes a whole number from 1 to 65535", true},
        {{"design", "lowpass", "--taps=2.5", "--cutoff=0.5"}, 2, "--taps takes a whole number", true},
        {{"design", "lowpass", "--taps"}, 2, "--taps needs a value", true},
        {{"design", "highpass", "--taps=20", "--cutoff=0.5"}, 2, "fir design: --taps: a highpass design needs an odd number of taps (an even one has a zero at Nyquist): try 21", true},
        {{"design", "bandstop", "--taps=64", "--cutoff=0.2,0.4"}, 2, "try 65", true},
        {{"design", "lowpass", "--taps=21", "--cutoff=1"}, 2, "--cutoff takes fractions of Nyquist above 0 and below 1", true},
        {{"design", "lowpass", "--taps=21", "--cutoff=0"}, 2, "--cutoff takes fractions of Nyquist", true},
        {{"design", "lowpass", "--taps=21", "--cutoff=24000", "--sample-rate=48000"}, 2, "below FS/2 = 24000 Hz", true},
        {{"design", "lowpass", "--taps=20", "--cutoff=0.2,0.4"}, 2, "fir design: --taps: a design that passes Nyquist needs an odd number of taps", true},
        {{"design", "bandpass", "--taps=21", "--cutoff=0.2"}, 2, "a bandpass design takes two cutoffs", true},
        {{"design", "bandpass", "--taps=21", "--cutoff=0.4,0.2"}, 2, "fir design: --cutoff: the two cutoffs must rise", true},
        {{"design", "bandpass", "--taps=21", "--cutoff=0.1,0.3,0.2"}, 2, "fir design: --cutoff: the cutoffs must rise", true},
        {{"design", "bandpass", "--taps=20", "--cutoff=0.1,0.2,0.3"}, 2, "needs an odd number of taps", true},
        {{"design", "lowpass", "--taps=21", "--cutoff=0.2,"}, 2, "--cutoff takes rising numbers separated by commas", true},
        {{"design", "lowpass", "--taps=21", "--cutoff=x"}, 2, "--cutoff takes rising numbers separated by commas", true},
        {{"design", "lowpass", "--taps=2", "--cutoff=0.5", "--window=hann"}, 2, "fir design: --window: a hann window of 2 taps is zero at both", true},
        {{"design", "lowpass", "--taps=21", "--cutoff=0.5", "--window=kaiser:-1"}, 2, "--window takes rectangular, hamming", true},
        {{"design", "lowpass", "--taps=21", "--cutoff=0.5", "--window=gauss"}, 2, "--window takes", true},
        {{"design", "lowpass", "--taps=21", "--cutoff=0.5", "--sample-rate=0"}, 2, "--sample-rate takes a frequency in Hz above 0", true},
        {{"design", "lowpass", "--taps=21", "--cutoff=0.5", "--format=xml"}, 2, "--format takes text, csv, c, coe, json, cmsis, intel, readmemh, vhdl or systemverilog", true},
        {{"design", "lowpass", "--taps=21", "--cutoff=0.5", "--name=9lives"}, 2, "--name takes a C identifier", true},
        {{"design", "lowpass", "--taps=21", "--cutoff=0.5", "--c-type=int"}, 2, "--c-type takes float or double", true},
        {{"design", "lowpass", "--taps=21", "--cutoff=0.5", "--points=1"}, 2, "--points takes a whole number from 2 to", true},
        {{"design", "lowpass", "--taps=21", "--cutoff=0.5", "--display=moon"}, 2, "--display takes auto, window, terminal or none", true},
        {{"design", "lowpass", "--taps=21", "--cutoff=0.5", "--no-scale=yes"}, 2, "--no-scale takes no value", true},
        {{"design", "lowpass", "--taps=21", "--cutoff=0.5", "--frobnicate"}, 2, "unknown option '--frobnicate'", true},
        {{"design", "lowpass", "extra", "--taps=21", "--cutoff=0.5"}, 2, "unexpected argument 'extra'", true},
        {{"analyse", "--taps=21"}, 2, "fir analyse: unknown option '--taps'", true},
        {{"analyse", "a.txt", "b.txt", "--output=c.txt"}, 2, "--output takes one input file", true},
        {{"analyse", "a.txt", "b.txt", "--response=r.csv"}, 2, "--response takes one input file", true},
        // the picture's options
        {{"design", "lowpass", "--taps=21", "--cutoff=0.5", "--plot=" + dir.file("p.jpg")}, 2,
         "--plot takes a file name ending in .png, .svg or .pdf", true},
        {{"design", "lowpass", "--taps=21", "--cutoff=0.5", "--plot=" + dir.file("p.svg.gz")}, 2, "--plot takes a file name", true},
        {{"design", "lowpass", "--taps=21", "--cutoff=0.5", "--plot-size=640"}, 2, "--plot-size takes WIDTHxHEIGHT", true},
        {{"design", "lowpass", "--taps=21", "--cutoff=0.5", "--plot-size=10x10"}, 2, "each from 64 to 8192", true},
        {{"design", "lowpass", "--taps=21", "--cutoff=0.5", "--view=magnitude,bode"}, 2,
         "--view takes panels separated by commas: magnitude, passband, phase, group-delay, impulse, step", true},
        {{"design", "lowpass", "--taps=21", "--cutoff=0.5", "--view=phase,"}, 2, "--view takes panels", true},
        {{"design", "lowpass", "--taps=21", "--cutoff=0.5", "--db-range=0,-80"}, 2, "--db-range takes LOW,HIGH in dB, LOW below HIGH", true},
        {{"design", "lowpass", "--taps=21", "--cutoff=0.5", "--db-range=-80"}, 2, "--db-range takes LOW,HIGH", true},
        {{"design", "lowpass", "--taps=21", "--cutoff=0.5", "--frequency-range=0.5,0.2"}, 2,
         "--frequency-range takes F1,F2 with 0 <= F1 < F2", true},
        {{"design", "lowpass", "--taps=21", "--cutoff=0.5", "--frequency-range=0,1.5"}, 2,
         "--frequency-range takes fractions of Nyquist up to 1", true},
        {{"design", "lowpass", "--taps=21", "--cutoff=1000", "--sample-rate=8000", "--frequency-range=0,5000"}, 2,
         "--frequency-range takes Hz up to FS/2 = 4000 Hz", true},
        {{"design", "lowpass", "--taps=21", "--cutoff=0.5", "--log-frequency=yes"}, 2, "--log-frequency takes no value", true},
        {{"design", "lowpass", "--taps=21", "--cutoff=0.5", "--stopband=0.7,0.6"}, 2, "--stopband takes rising edges", true},
        {{"design", "lowpass", "--taps=21", "--cutoff=0.5", "--stopband=1"}, 2, "--stopband takes rising edges above 0 and below Nyquist", true},
        {{"analyse", missing}, 1, "fir analyse: cannot read " + missing + ": No such file or directory", false},
        {{"analyse", dir.file("bad.txt")}, 1, "fir analyse: " + dir.file("bad.txt") + ":3: 'abc' is not a number", false},
        {{"analyse", dir.file("bad.coe")}, 1, dir.file("bad.coe") + ":4: '2x' is not a number", false},
        {{"analyse", dir.path()}, 1, "fir analyse: cannot read " + dir.path() + ": Is a directory", false},
        {{"design", "lowpass", "--taps=21", "--cutoff=0.5", "--output=" + unwritable}, 1,
         "fir: cannot write " + unwritable + ": No such file or directory", false},
        {{"design", "lowpass", "--taps=21", "--cutoff=0.5", "--response=" + unwritable}, 1,
         "fir: cannot write " + unwritable + ": No such file or directory", false},
        // a forced display that cannot open fails the run before any file is written
        {{"design", "lowpass", "--taps=21", "--cutoff=0.5", "--output=" + dir.file("never.txt"), "--show",
          "--display=window"}, 2, "fir: cannot open a window: no display server", false},
        {{"analyse", dir.file("bad.coe"), "--show", "--display=terminal"}, 1, "'2x' is not a number", false},
        {{"design", "lowpass", "--taps=21", "--cutoff=0.5", "--plot=" + dir.file("never.png"), "--show",
          "--display=terminal"}, 2, "fir: cannot show plots in the terminal: standard output is not a terminal", false},
    };
    for (const auto& c : cases) {
        std::string name;
        for (const auto& a : c.args) name += a + " ";
        SCOPED_TRACE(name);
        const std::vector<std::string> before = dir.entries();
        const PipeResult r = fir(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(first_line(r.err).find(c.says), std::string::npos) << r.err;
        const std::string second = r.err.substr(std::min(r.err.size(), r.err.find('\n') + 1));
        EXPECT_EQ(second.rfind("Usage: fir " + c.args[0], 0) == 0, c.usage) << r.err;
        if (c.status == 2) {
            EXPECT_EQ(r.out, "");
        }
        EXPECT_EQ(dir.entries(), before) << "a file was left behind";
    }
}

// Every format that analyse reads gives back the very doubles of the design; converting text
// to csv to coe to json to an Intel bank and back changes none of them.
TEST(DesignerCommand, FormatsReadBackExactly)
{
    TempDir dir;
    const std::vector<std::string> design = {"design", "bandpass", "--taps=63", "--cutoff=3000,6000",
                                             "--sample-rate=48000", "--window=kaiser:7.5"};
    std::vector<std::string> args = design;
    args.push_back("--output=" + dir.file("a.json"));
    ASSERT_EQ(fir(args).status, 0);
    std::vector<double> want;
    formats::ReadProblem problem;
    ASSERT_TRUE(formats::read_coefficients(dir.read("a.json"), want, problem)) << problem.message;
    ASSERT_EQ(want.size(), 63u);
    std::string from = dir.file("a.json");
    const std::pair<const char*, const char*> chain[] = {
        {"b.txt", ""}, {"c.csv", ""}, {"d.coe", ""}, {"e.json", ""}, {"f.fir", "--format=intel"}, {"g.txt", ""}};
    for (const auto& [to, format] : chain) {
        SCOPED_TRACE(to);
        std::vector<std::string> convert = {"analyse", from, "--output=" + dir.file(to)};
        if (*format) convert.push_back(format);
        const PipeResult r = fir(convert);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<double> got;
        ASSERT_TRUE(formats::read_coefficients(dir.read(to), got, problem)) << problem.message;
        EXPECT_EQ(got, want);
        from = dir.file(to);
    }
    // standard input, and the text form straight from design
    const PipeResult text = fir(design);
    ASSERT_EQ(text.status, 0);
    const PipeResult piped = fir({"analyse", "--format=csv"}, text.out);
    ASSERT_EQ(piped.status, 0) << piped.err;
    std::vector<double> got;
    ASSERT_TRUE(formats::read_coefficients(piped.out, got, problem));
    EXPECT_EQ(got, want);
}

// --show on no display: the files are written, the key is the end of the input.
TEST(DesignerCommand, ShowOnNoDisplayWritesAndEnds)
{
    TempDir dir;
    const PipeResult r = fir({"design", "bandpass", "--taps=31", "--cutoff=0.2,0.5", "--output=" + dir.file("bp.csv"),
                              "--plot=" + dir.file("bp.png"), "--show", "--display=none"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.read("bp.csv").rfind("index,coefficient\n0,", 0), 0u);
    EXPECT_EQ(dir.read("bp.png").substr(1, 3), "PNG");
}

// --show where no display can show the plot, standard output in a file and the keyboard a
// terminal that never types: it says why on the terminal at once and ends without a key; the
// file holds the taps only.
TEST(DesignerShow, WithoutADisplayItSaysWhyAndWaitsForNoKey)
{
    TempDir dir;
    const std::string file = dir.file("taps.txt");
    fir_test::PtySession s({"/bin/sh", "-c",
                            "exec \"$0\" design lowpass --taps=101 --cutoff=0.2 --window=hamming --show > \"$1\"",
                            FIR_BINARY, file});
    std::optional<int> status = s.wait_exit(fir_test::kHangMs);
    ASSERT_TRUE(status.has_value()) << "it waits: " << s.screen();
    EXPECT_EQ(*status, 0);
    EXPECT_NE(s.output().find("fir: the plot cannot be shown: cannot show plots in the terminal: standard output is "
                              "not a terminal; cannot open a window: no display server"),
              std::string::npos)
        << s.output();
    std::string taps = dir.read("taps.txt");
    EXPECT_EQ(taps.find("fir:"), std::string::npos) << taps;
    EXPECT_EQ(taps.rfind("# lowpass filter", 0), 0u) << taps;
}

// Every --show says what ends it: beside the plot on the terminal (its last row), in a window's
// title and on the terminal.
TEST(DesignerShow, TheTerminalPlotSaysAKeyClosesIt)
{
    TempDir dir;
    fir_test::PtySession s({FIR_BINARY, "design", "lowpass", "--taps=31", "--cutoff=0.3", "--output=" + dir.file("t.txt"),
                            "--show", "--display=terminal"});
    ASSERT_TRUE(s.wait_for_text("press any key to close the plot")) << s.screen();
    EXPECT_EQ(s.row(25).rfind("press any key to close the plot", 0), 0u) << s.screen();
    s.send("k");
    std::optional<int> status = s.wait_exit(fir_test::kHangMs);
    ASSERT_TRUE(status.has_value()) << s.screen();
    EXPECT_EQ(*status, 0);
}

TEST(DesignerCommand, ReportsTheFigures)
{
    const PipeResult r = fir({"design", "lowpass", "--taps=101", "--cutoff=4000", "--sample-rate=48000",
                              "--window=hamming", "--format=json"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* key : {"\"program\": \"fir ", "\"command\": \"design\"", "\"type\": \"lowpass\"", "\"taps\": 101",
                            "\"window\": \"hamming\"", "\"scale\": true", "\"cutoffs\": [", "\"sample_rate\": 48000.0",
                            "\"frequency_unit\": \"Hz\"", "\"linear_phase\": true", "\"symmetry\": \"symmetric\"",
                            "\"group_delay\": [", "\"dc_gain_db\": ", "\"nyquist_gain_db\": ", "\"minus_3db\": {",
                            "\"minus_6db\": {", "\"stopband_peak_db\": -5", "\"stopband_peak_frequency\": ",
                            "\"coefficients\": ["})
        EXPECT_NE(r.out.find(key), std::string::npos) << key;
    const PipeResult t = fir({"design", "highpass", "--taps=31", "--cutoff=0.5", "--window=blackman"});
    ASSERT_EQ(t.status, 0);
    for (const char* line : {"# highpass filter designed by fir ", "blackman window, scaled to unity gain at 1\n",
                             "# cutoff 0.5 (fractions of Nyquist)\n", "# linear phase (symmetric taps), group delay 15 samples\n",
                             "# passband 0.717059 to 1: 0.00 dB at 1, ripple 0.00 dB peak to peak, -3 dB at 0.534499, -6 dB at 0.500188\n",
                             "# transition 0.266515 to 0.717059, width 0.450543\n", "# peak stopband gain -75.87 dB at 0.233333\n"})
        EXPECT_NE(t.out.find(line), std::string::npos) << line << "\n" << t.out;
    // an analysed minimum-phase pair: not linear phase, a range of delays
    const PipeResult a = fir({"analyse"}, "1\n0.5\n");
    ASSERT_EQ(a.status, 0) << a.err;
    // (1/3 at DC to (0.5 c + 0.25) / (1.25 + c) = 0.167456 at the -3 dB point, where
    // |H|^2 = 1.25 + c = 2.25 10^-0.3)
    EXPECT_NE(a.out.find("# not linear phase: group delay 0.167456 to 0.333333 samples over the passbands (to their -3 dB "
                         "points)\n"),
              std::string::npos)
        << a.out;
    EXPECT_NE(a.out.find("to 0.333333 samples over the passbands"), std::string::npos) << a.out;
}

// Two headers from two runs go into one program: their names and guards differ, and the values
// are the taps (as floats by default, as doubles when asked).
TEST(DesignerCommand, TwoHeadersCompileTogether)
{
    FIR_REQUIRE_TOOL(FIR_TEST_CC);
    TempDir dir;
    ASSERT_EQ(fir({"design", "lowpass", "--taps=21", "--cutoff=0.25", "--output=" + dir.file("low-pass.h")}).status, 0);
    ASSERT_EQ(fir({"design", "highpass", "--taps=21", "--cutoff=0.25", "--c-type=double", "--name=hp",
                   "--output=" + dir.file("other.h")}).status, 0);
    const PipeResult json = fir({"design", "lowpass", "--taps=21", "--cutoff=0.25", "--format=json"});
    std::vector<double> low;
    formats::ReadProblem problem;
    ASSERT_TRUE(formats::read_coefficients(json.out, low, problem));
    dir.write("main.c",
              "#include <stdio.h>\n#include \"low-pass.h\"\n#include \"other.h\"\n"
              "int main(void) {\n"
              "  for (int i = 0; i < LOW_PASS_LENGTH; i++) printf(\"%a\\n\", (double)low_pass[i]);\n"
              "  printf(\"%d %d %d\\n\", LOW_PASS_LENGTH, HP_LENGTH, (int)sizeof hp[0]);\n  return 0;\n}\n");
    const std::string exe = dir.file("main");
    const PipeResult cc = fir_test::run_command(std::string("'") + FIR_TEST_CC + "' -std=c11 -Wall -Werror -o '" + exe +
                                                "' '" + dir.file("main.c") + "'");
    ASSERT_EQ(cc.status, 0) << cc.err;
    const PipeResult run = fir_test::run_command("'" + exe + "'");
    ASSERT_EQ(run.status, 0);
    std::istringstream in(run.out);
    for (double v : low) {
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(std::strtod(line.c_str(), nullptr), static_cast<double>(static_cast<float>(v)));
    }
    std::string last;
    std::getline(in, last);
    EXPECT_EQ(last, "21 21 8");
}

TEST(DesignerCommand, ResponseFileRows)
{
    TempDir dir;
    ASSERT_EQ(fir({"design", "lowpass", "--taps=64", "--cutoff=1000", "--sample-rate=8000", "--points=5",
                   "--response=" + dir.file("r.csv")}).status, 0);
    std::istringstream in(dir.read("r.csv"));
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], "frequency,magnitude,gain_db,phase_rad,group_delay");
    // a linear-phase design's delay is (n - 1) / 2 wherever the response is not zero
    EXPECT_NEAR(std::strtod(rows[2].substr(rows[2].rfind(',') + 1).c_str(), nullptr), 31.5, 1e-6) << rows[2];
    EXPECT_EQ(rows[1].rfind("0,", 0), 0u) << rows[1];
    EXPECT_NEAR(std::strtod(rows[1].c_str() + 2, nullptr), 1.0, 1e-12) << "unity at DC, as scaled";
    EXPECT_EQ(rows[3].rfind("2000,", 0), 0u);
    EXPECT_EQ(rows[5].rfind("4000,", 0), 0u);
}

// The work the helper threads share (the two transforms of the figures and of the response side
// by side, the rows in pieces) gives the same files and words on one processor as on all of them,
// for a design long enough to be transformed rather than summed, quantised and not.
TEST(DesignerCommand, OneProcessorGivesWhatAllGive)
{
    TempDir dir;
    for (const std::string quantise : {"", "--quantize=16"}) {
        std::vector<std::string> args = {"design", "lowpass", "--taps=2001", "--cutoff=0.2", "--window=kaiser:8",
                                         "--points=70001"};
        if (!quantise.empty()) args.push_back(quantise);
        args.push_back("--response=" + dir.file("r.csv"));  // one name: the command is in the files
        const PipeResult all = fir(args);
        const std::string all_rows = dir.read("r.csv");
        PipeResult one;
        {
            fir_test::Affinity single(1);
            ASSERT_TRUE(single.ok());
            one = fir(args);
        }
        ASSERT_EQ(all.status, 0) << all.err;
        EXPECT_EQ(one.status, 0) << quantise << ": " << one.err;
        EXPECT_EQ(one.out, all.out) << quantise;
        EXPECT_TRUE(dir.read("r.csv") == all_rows) << quantise << ": the response files differ";
    }
}

// A large response written a piece at a time on the helper threads fails as a whole when the
// file system refuses it part way: the reason on standard error, status 1, and no file (nor a
// temporary) left behind; on a full standard output, the same reason.
TEST(DesignerCommand, ALargeResponseThatCannotBeWrittenFailsAndLeavesNoFile)
{
    TempDir dir;
    const std::string command = "exec \"" FIR_BINARY "\" design lowpass --taps=101 --cutoff=0.3 --points=1048577 ";
    struct Case {
        const char* name;
        std::string script, err;
    } cases[] = {
        {"a file over the size limit", "ulimit -f 1024; " + command + "--response='" + dir.file("r.csv") + "' >/dev/null",
         "fir: cannot write " + dir.file("r.csv") + ": File too large\n"},
        {"a full standard output", command + "--response=- --output='" + dir.file("taps.txt") + "' >/dev/full",
         "fir: cannot write standard output: No space left on device\n"},
    };
    for (const Case& c : cases) {
        const PipeResult r = fir_test::run_command(c.script);
        EXPECT_EQ(r.status, 1) << c.name << ": " << r.err;
        EXPECT_EQ(r.err, c.err) << c.name;
    }
    // neither the response nor its temporary, nor the second case's coefficients: the run's
    // files are one set, replaced only when every one of them is written
    EXPECT_EQ(dir.entries(), std::vector<std::string>{});
}

// The picture as each kind of file, read by the tool that loads it, at three sizes: an SVG
// xmllint parses, a PDF of one page of the size asked for by pdfinfo, a PNG netpbm reads.
TEST(DesignerPicture, EveryKindOfFileReadByItsToolAtThreeSizes)
{
    FIR_REQUIRE_TOOL("/usr/bin/xmllint");
    FIR_REQUIRE_TOOL("/usr/bin/pdfinfo");
    FIR_REQUIRE_TOOL("/usr/bin/pngtopnm");
    TempDir dir;
    for (const char* size : {"640x480", "200x150", "1600x1200"}) {
        const std::string w = std::string(size).substr(0, std::string(size).find('x')),
                          h = std::string(size).substr(std::string(size).find('x') + 1);
        for (const char* ext : {"svg", "pdf", "png"}) {
            SCOPED_TRACE(std::string(size) + " " + ext);
            const std::string path = dir.file(std::string("p-") + size + "." + ext);
            const PipeResult r = fir({"design", "bandpass", "--taps=101", "--cutoff=3000,6000", "--sample-rate=48000",
                                      "--output=" + dir.file("t.txt"), "--plot=" + path, std::string("--plot-size=") + size,
                                      "--view=magnitude,passband,group-delay,impulse"});
            ASSERT_EQ(r.status, 0) << r.err;
            if (std::string(ext) == "svg") {
                const PipeResult x = fir_test::run_command("/usr/bin/xmllint --noout '" + path + "'");
                EXPECT_EQ(x.status, 0) << x.err;
                EXPECT_NE(dir.read(std::string("p-") + size + ".svg").find("width=\"" + w + "pt\" height=\"" + h + "pt\""),
                          std::string::npos);
            } else if (std::string(ext) == "pdf") {
                const PipeResult x = fir_test::run_command("/usr/bin/pdfinfo '" + path + "'");
                EXPECT_EQ(x.status, 0) << x.err;
                EXPECT_EQ(pdfinfo_field(x.out, "Pages"), "1") << x.out;
                EXPECT_EQ(pdfinfo_field(x.out, "Page size"), w + " x " + h + " pts") << x.out;
            } else {
                const PipeResult x = fir_test::run_command("/usr/bin/pngtopnm '" + path + "' | head -c 20");
                EXPECT_EQ(x.status, 0) << x.err;
                EXPECT_EQ(x.out.rfind("P6\n" + w + " " + h + "\n", 0), 0u) << x.out;
            }
        }
    }
}

// fir analyse of three files: each file's figures, one after the other, and one picture with a
// curve in each file's colour.
TEST(DesignerPicture, ThreeFilesOverlaidEachWithItsFigures)
{
    FIR_REQUIRE_TOOL("/usr/bin/pngtopnm");
    TempDir dir;
    const char* windows[] = {"rectangular", "hann", "kaiser:8"};
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(fir({"design", "lowpass", "--taps=" + std::to_string(31 + 32 * i), "--cutoff=0.3",
                       std::string("--window=") + windows[i], "--output=" + dir.file(std::to_string(i) + ".txt")})
                      .status,
                  0);
    const PipeResult r = fir({"analyse", dir.file("0.txt"), dir.file("1.txt"), dir.file("2.txt"),
                              "--plot=" + dir.file("three.png")});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* taps : {"# 31 taps read from ", "# 63 taps read from ", "# 95 taps read from "})
        EXPECT_NE(r.out.find(taps), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\n0."), std::string::npos) << "no coefficients with several files";
    // the filters' colours: blue, red and green (the palette's 0000AA, AA0000, 00AA00)
    const PipeResult p = fir_test::run_command("/usr/bin/pngtopnm '" + dir.file("three.png") + "'");
    ASSERT_EQ(p.status, 0) << p.err;
    std::istringstream in(p.out);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    int seen[3] = {0, 0, 0};
    for (long k = 0; k < static_cast<long>(w) * h; k++) {
        const int red = in.get(), green = in.get(), blue = in.get();
        seen[0] += red == 0 && green == 0 && blue == 0xAA;
        seen[1] += red == 0xAA && green == 0 && blue == 0;
        seen[2] += red == 0 && green == 0xAA && blue == 0;
    }
    for (int i = 0; i < 3; i++) EXPECT_GT(seen[i], 100) << "file " << i;
}

// A cutoff the taps cannot realise: a warning on standard error and in the report, the run
// done; one they realise, none.
TEST(DesignerCommand, ACutoffTheTapsCannotRealiseIsWarnedAbout)
{
    const PipeResult few = fir({"design", "lowpass", "--taps=11", "--cutoff=4000", "--sample-rate=48000",
                                "--window=kaiser:8"});
    ASSERT_EQ(few.status, 0) << few.err;
    const std::string warning = "warning: the taps cannot realise the cutoff 4000 Hz: the gain there is -2.66 dB from "
                                "the passband's reference, its -6 dB point lies at 5948.44 Hz";
    EXPECT_EQ(few.err, "fir design: " + warning + "\n");
    EXPECT_NE(few.out.find("# " + warning + "\n"), std::string::npos) << few.out;
    const PipeResult enough = fir({"design", "lowpass", "--taps=101", "--cutoff=4000", "--sample-rate=48000",
                                   "--window=kaiser:8"});
    ASSERT_EQ(enough.status, 0);
    EXPECT_EQ(enough.err, "");
    EXPECT_EQ(enough.out.find("warning"), std::string::npos);
}

// --stopband: the least attenuation from the edge given, in the report and its JSON.
TEST(DesignerCommand, LeastAttenuationFromTheStopbandEdgeGiven)
{
    const PipeResult r = fir({"design", "lowpass", "--taps=101", "--cutoff=4000", "--sample-rate=48000",
                              "--window=hamming", "--stopband=5000"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("# from the stopband edge 5000 Hz (5000 Hz to 24000 Hz): peak gain -5"), std::string::npos)
        << r.out;
    const PipeResult j = fir({"design", "lowpass", "--taps=101", "--cutoff=4000", "--sample-rate=48000",
                              "--window=hamming", "--stopband=5000", "--format=json"});
    ASSERT_EQ(j.status, 0) << j.err;
    EXPECT_NE(j.out.find("\"from_stopband_edges\": ["), std::string::npos) << j.out;
    EXPECT_NE(j.out.find("\"edge\": 5000.0"), std::string::npos) << j.out;
}

// The plot: the passband's trace on the 0 dB row, the cutoff's dashed line, the frame, where
// the panel's geometry puts them.
TEST(DesignerPlot, TraceAndCutoffWhereTheGeometryPutsThem)
{
    app::RunReport report;
    report.program = "fir";
    report.request.type = methods::FilterType::lowpass;
    report.request.taps = 101;
    report.request.cutoffs = {0.5};
    ASSERT_TRUE(methods::parse_window("hamming", report.request.window));
    const std::vector<double> taps = methods::design_taps(report.request);
    report.figures = analysis::figures_of(taps, {});
    app::SubcommandRequest request;
    app::PlottedFilter filter;
    filter.taps = &taps;
    filter.report = &report;
    const picture::PlotRequest plot = app::plot_request(request, {filter});
    platform::Canvas c;
    std::string why;
    ASSERT_TRUE(picture::plot_canvas(plot, c, why)) << why;
    const std::vector<picture::PanelGeometry> panels = picture::panel_geometry(plot);
    ASSERT_EQ(panels.size(), 1u);
    const picture::PanelGeometry& g = panels[0];
    // from the peak (0 dB, the top at +10) to 20 dB below the stopband's -53 dB, in tens
    EXPECT_EQ(g.y_high, 10);
    EXPECT_EQ(g.y_low, -80);
    // the display's colours: the filter yellow, the cutoff light cyan, the frame white on black
    const int trace = 14, cutoff = 11, frame = 15;
    const int zero_db = static_cast<int>(std::floor(g.y_at(0)));
    const int x_quarter = static_cast<int>(g.x_at(0.25));
    int near = 0;
    for (int y = zero_db - 1; y <= zero_db + 1; y++) near += c.at(x_quarter, y) == trace;
    EXPECT_GT(near, 0) << "the passband's trace at 0 dB";
    EXPECT_NE(c.at(x_quarter, zero_db - 4), trace);
    const int x_cut = static_cast<int>(std::floor(g.x_at(0.5)));
    int dashes = 0;
    for (int y = static_cast<int>(g.top); y <= static_cast<int>(g.bottom); y++) dashes += c.at(x_cut, y) == cutoff;
    EXPECT_GT(dashes, static_cast<int>(g.bottom - g.top) / 4) << "the cutoff's dashed line";
    EXPECT_EQ(c.at(static_cast<int>(g.left), static_cast<int>(g.top) + 5), frame) << "the frame";
    EXPECT_EQ(c.at(static_cast<int>(g.right), static_cast<int>(g.bottom) - 5), frame);
    // the stopband, below -50 dB, has no trace above -45 dB
    const int x_stop = static_cast<int>(g.x_at(0.75));
    for (int y = static_cast<int>(g.top) + 1; y < static_cast<int>(g.y_at(-45)); y++) EXPECT_NE(c.at(x_stop, y), trace) << y;
}

}  // namespace
