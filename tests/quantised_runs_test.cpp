// quantised_runs_test: the classic dialogue's files with --quantize in real runs of the program:
// the overflowing band-pass 0.2-2.6 and band-reject 1/0.5 in every format, their clipped taps on
// standard error once each and status 1 (none, and status 0, with --scale=max), and a bad
// quantisation refused before the menu with status 2.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/help_text.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

namespace {

using fir_test::TempDir;

using fir_test::lines_of;

using FirRun = fir_test::PipeResult;

FirRun run_fir(const TempDir& dir, const std::string& args, const std::string& input)
{
    dir.write("input", input);
    return fir_test::run_command(std::string(FIR_BINARY) + " " + args + " < '" + dir.file("input") + "'");
}

// The band-pass 0.2-2.6 of length 31 (centre tap 3.82) and the band-reject 1/0.5 of length 21
// (centre tap 1.159): both overflow Q1.15.
// (The input's end ends the dialogue.)
const char* const overflowing = "3\n31\n0.2\n2.6\nkk4\n21\n1\n0.5\nkk";

TEST(QuantisedFilesRun, ClippedTapsAreReportedForEveryFormatAndTheStatusIs1UnlessTheScaleMadeRoom)
{
    TempDir dir;
    const FirRun plain = run_fir(dir, "--display=none", overflowing);
    ASSERT_EQ(plain.status, 0);
    const struct {
        const char* format;
        const char* extension;
    } formats[] = {{"text", "txt"}, {"csv", "csv"},     {"c", "h"},           {"coe", "coe"},
                   {"cmsis", "h"},  {"intel", "txt"}, {"readmemh", "mem"}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.format);
        const std::string c = dir.path() + "/" + f.format, r = dir.path() + "/r-" + f.format;
        const FirRun run = run_fir(dir,
                                   std::string("--display=none --quantize=16 --coefficient-format=") + f.format +
                                       " --save-coefficients=" + c + " --save-response=" + r,
                                   overflowing);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, plain.out);
        const std::string first = c + "/coefficients-001." + f.extension, second = c + "/coefficients-002." + f.extension;
        // once per tap: by the coefficient files, not again by the response files
        EXPECT_EQ(run.err, "fir: " + first + ": tap 15 (3.8197184) does not fit Q1.15: saturated to 32767\n" +
                               "fir: " + second + ": tap 10 (1.1591549) does not fit Q1.15: saturated to 32767\n");
        const bool commented = std::string(f.format) != "csv";  // a CSV file has no comments
        if (commented) {
            EXPECT_NE(fir_test::read_file(first).find("warning: 1 tap did not fit and was saturated: 15 (3.8197184)"),
                      std::string::npos)
                << fir_test::read_file(first);
        }
        EXPECT_EQ(lines_of(fir_test::read_file(r + "/response-001.csv"))[0],
                  "normalized_frequency,actual_frequency,amplitude,gain_db,magnitude,quantized_magnitude,"
                  "quantized_gain_db");

        const std::string s = dir.path() + "/s-" + f.format;
        const FirRun scaled = run_fir(dir,
                                      std::string("--display=none --quantize=16 --scale=max --coefficient-format=") +
                                          f.format + " --save-coefficients=" + s,
                                      overflowing);
        EXPECT_EQ(scaled.status, 0);
        EXPECT_EQ(scaled.err, "");
        if (commented) {
            EXPECT_NE(fir_test::read_file(s + "/coefficients-001." + f.extension).find("scale max: the coefficients"),
                      std::string::npos);
        }
    }
    // only a response file: it reports the taps itself
    const FirRun response_only =
        run_fir(dir, "--display=none --quantize=16 --rounding=truncate --save-response=" + dir.path() + "/ro", overflowing);
    EXPECT_EQ(response_only.status, 1);
    EXPECT_EQ(response_only.err, "fir: " + dir.path() + "/ro/response-001.csv: tap 15 (3.8197184) does not fit Q1.15: "
                                 "saturated to 32767\nfir: " + dir.path() + "/ro/response-002.csv: tap 10 (1.1591549) "
                                 "does not fit Q1.15: saturated to 32767\n");
}

TEST(QuantisedFilesRun, ABadQuantisationEndsTheRunWithStatus2BeforeTheMenu)
{
    TempDir dir;
    for (const char* args : {"--quantize=40", "--coefficient-format=readmemh", "--quantize=16 --rounding=up"}) {
        SCOPED_TRACE(args);
        const FirRun run = run_fir(dir, std::string("--display=none --save-coefficients=") + dir.path() + " " + args,
                                   overflowing);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        ASSERT_EQ(lines_of(run.err).size(), 1u + lines_of(app::usage_of(app::Face::classic)).size()) << run.err;
        EXPECT_EQ(run.err.rfind("fir: --", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(app::usage_of(app::Face::classic)), std::string::npos);
    }
}

}  // namespace
