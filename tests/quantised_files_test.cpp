// quantised_files_test: --quantize and its companions for the classic's --save-coefficients and
// --save-response, in the test process: the options parsed and refused (one line naming the
// option), the quantised response columns against a direct sum of the integers / 2^F, and the
// old formats unchanged without --quantize.  (The program's own runs: quantised_runs_test.)
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/request.h"
#include "designs/design_files.h"
#include "formats/fixed_point.h"
#include "designs/response_file.h"
#include "support/design_model.h"
#include "support/headless_plot.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

namespace {

// The classic's command line read and checked, its refusal in words.
bool classic_line(const app::CommandLine& line, app::ClassicRequest& request, std::string& error)
{
    app::RequestError refusal;
    if (app::classic_request(line, request, refusal)) return true;
    error = app::message_of(refusal);
    return false;
}

using CoefficientFormat = formats::Format;
using formats::Rounding;
using formats::Scaling;
using fir_test::Kind;
using fir_test::TempDir;

using fir_test::lines_of;

std::vector<std::string> split(const std::string& line, char by)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, by)) fields.push_back(field);
    return fields;
}

TEST(QuantisationOptions, ParsedAndRefusedWithOneLineNamingTheOption)
{
    const struct {
        std::vector<const char*> args;
        const char* error;  // ""
        int bits, fraction_bits;
        formats::Rounding rounding;
        formats::Scaling scaling;
        int radix, block;
    } table[] = {
        {{"--quantize=16"}, "", 16, -1, formats::Rounding::nearest, formats::Scaling::none, 10, 32},
        {{"--quantize", "12", "--fraction-bits=8", "--rounding=floor", "--scale", "max", "--coe-radix=16",
          "--block-size=64"},
         "", 12, 8, formats::Rounding::floor, formats::Scaling::max, 16, 64},
        {{"--quantize=2", "--rounding=truncate", "--coe-radix=2"}, "", 2, -1, formats::Rounding::truncate, formats::Scaling::none, 2, 32},
        {{"--quantize=32", "--coefficient-format=cmsis", "--block-size=1"}, "", 32, -1, formats::Rounding::nearest,
         formats::Scaling::none, 10, 1},
        {{"--quantize=8", "--fraction-bits=8", "--scale=max"}, "", 8, 8, formats::Rounding::nearest, formats::Scaling::max, 10, 32},
        {{"--coefficient-format=cmsis"}, "", 16, -1, formats::Rounding::nearest, formats::Scaling::none, 10, 32},
        {{"--coefficient-format=intel", "--coe-radix=10"}, "", 16, -1, formats::Rounding::nearest, formats::Scaling::none, 10, 32},
    };
    for (const auto& t : table) {
        std::vector<const char*> argv = {"fir"};
        argv.insert(argv.end(), t.args.begin(), t.args.end());
        std::string trace;
        for (const char* a : argv) trace += std::string(a) + " ";
        SCOPED_TRACE(trace);
        app::CommandLine line;
        app::ClassicRequest request;
        std::string error;
        const bool ok = app::parse_command_line(static_cast<int>(argv.size()), argv.data(), line, error) &&
                        classic_line(line, request, error);
        EXPECT_EQ(error, t.error);
        ASSERT_EQ(ok, std::string(t.error).empty());
        if (!ok) continue;
        const formats::Quantisation& q = request.quantisation;
        EXPECT_EQ(q.on, std::string(t.args[0]).rfind("--quantize", 0) == 0);
        EXPECT_EQ(q.fixed.bits, t.bits);
        EXPECT_EQ(q.fixed.fraction_bits, t.fraction_bits);
        EXPECT_EQ(q.fixed.rounding, t.rounding);
        EXPECT_EQ(q.fixed.scaling, t.scaling);
        EXPECT_EQ(q.coe_radix, t.radix);
        EXPECT_EQ(q.block_size, t.block);
    }
    const struct {
        std::vector<const char*> args;
        const char* error;
    } refusals[] = {
        {{"--quantize=1"}, "--quantize takes a word length from 2 to 32 bits"},
        {{"--quantize=33"}, "--quantize takes a word length from 2 to 32 bits"},
        {{"--quantize=16bits"}, "--quantize takes a word length from 2 to 32 bits"},
        {{"--quantize=-16"}, "--quantize takes a word length from 2 to 32 bits"},
        {{"--quantize="}, "--quantize takes a word length from 2 to 32 bits"},
        {{"--quantize"}, "--quantize needs a value"},
        {{"--quantize=16", "--fraction-bits=16"},
         "--fraction-bits must be less than the --quantize word length (16), unless --scale=max sets the scale"},
        {{"--quantize=16", "--fraction-bits=x"}, "--fraction-bits takes a number of bits from 0 to 62"},
        {{"--quantize=16", "--fraction-bits=63", "--scale=max"}, "--fraction-bits takes a number of bits from 0 to 62"},
        {{"--quantize=16", "--rounding=even"}, "--rounding takes nearest, truncate or floor"},
        {{"--quantize=16", "--rounding=Nearest"}, "--rounding takes nearest, truncate or floor"},
        {{"--quantize=16", "--scale=2"}, "--scale takes none or max"},
        {{"--quantize=16", "--coe-radix=8"}, "--coe-radix takes 10, 16 or 2"},
        {{"--quantize=16", "--block-size=0"}, "--block-size takes a number of samples from 1 to 65536"},
        {{"--quantize=16", "--block-size=65537"}, "--block-size takes a number of samples from 1 to 65536"},
        {{"--fraction-bits=12"}, "--fraction-bits needs --quantize=B"},
        {{"--rounding=floor"}, "--rounding needs --quantize=B"},
        {{"--scale=max"}, "--scale needs --quantize=B"},
        {{"--coe-radix=16"}, "--coe-radix=16 needs --quantize=B (only integers are written in radix 16 or 2)"},
        {{"--coefficient-format=readmemh"}, "--coefficient-format=readmemh holds integers: it needs --quantize=B"},
        {{"--coefficient-format=cmsis", "--quantize=24"},
         "--coefficient-format=cmsis takes --quantize=16 (q15) or --quantize=32 (q31), or no --quantize (f32)"},
        {{"--coefficient-format=vhdl"}, "--coefficient-format takes text, csv, c, coe, cmsis, intel or readmemh"},
    };
    for (const auto& t : refusals) {
        std::vector<const char*> argv = {"fir"};
        argv.insert(argv.end(), t.args.begin(), t.args.end());
        std::string trace;
        for (const char* a : argv) trace += std::string(a) + " ";
        SCOPED_TRACE(trace);
        app::CommandLine line;
        app::ClassicRequest request;
        std::string error;
        EXPECT_FALSE(app::parse_command_line(static_cast<int>(argv.size()), argv.data(), line, error) &&
                     classic_line(line, request, error));
        EXPECT_EQ(error, t.error);
    }
}

// ---- the quantised response ----

TEST(QuantisedResponse, ColumnsAreTheResponseOfTheIntegersOverTwoToTheFAgainstTheSameReference)
{
    const struct {
        fir_test::Design design;
        formats::FixedPointFormat fixed;
    } table[] = {
        {{Kind::bandpass, 31, 0.2f, 2.6f}, {12, -1, Rounding::nearest, Scaling::max}},
        {{Kind::lowpass, 20, 1.0f, 0}, {8, -1, Rounding::floor, Scaling::none}},
        {{Kind::bandreject, 21, 1.0f, 0.5f}, {24, 20, Rounding::truncate, Scaling::none}},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(std::to_string(t.design.n) + " taps, " + std::to_string(t.fixed.bits) + " bits");
        fir_test::DesignArrays arrays;
        fir_test::run_design(t.design, arrays);
        fir_test::HandedOn handed = fir_test::last_plot();
        handed.plot.design.x = handed.x.data();
        const designs::DesignPlot& plot = handed.plot;
        designs::Quantisation settings;
        settings.on = true;
        settings.fixed = t.fixed;
        const formats::Quantised q = designs::quantised_coefficients(plot, settings);
        const std::vector<std::string> lines = lines_of(designs::response_file_text(plot, &q));
        ASSERT_EQ(lines.size(), plot.response.size() + 1);
        const double f = std::ldexp(1.0, -q.fraction_bits);
        double scale = 0;
        for (std::int64_t v : q.taps) scale += std::fabs(v * f);
        for (std::size_t r = 0; r < plot.response.size(); r += 7) {
            const std::vector<std::string> fields = split(lines[r + 1], ',');
            ASSERT_EQ(fields.size(), 7u) << lines[r + 1];
            const double z = plot.response[r].z;
            std::complex<double> sum = 0;
            for (std::size_t i = 0; i < q.taps.size(); i++)
                sum += static_cast<double>(q.taps[i]) * f * std::polar(1.0, -static_cast<double>(i) * z);
            const double magnitude = std::strtod(fields[5].c_str(), nullptr);
            ASSERT_LE(std::fabs(magnitude - std::abs(sum)), 1e-13 * scale) << lines[r + 1];
            const double gain = std::strtod(fields[6].c_str(), nullptr);
            if (magnitude == 0)
                EXPECT_EQ(fields[6], "-inf");
            else
                ASSERT_EQ(gain, 20 * std::log10(magnitude / (q.gain * static_cast<double>(plot.design.s))));
        }
        // and the float columns are the same as without quantisation
        const std::vector<std::string> plain = lines_of(designs::response_file_text(plot));
        for (std::size_t r = 1; r < plain.size(); r += 101) EXPECT_EQ(lines[r].rfind(plain[r] + ",", 0), 0u);
    }
}

// Without --quantize the classic's files are exactly as they were: the same text through the new
// entry as through the old.
TEST(QuantisedFiles, WithoutQuantizeEveryOldFormatIsUnchanged)
{
    fir_test::DesignArrays arrays;
    fir_test::run_design({Kind::highpass, 20, 1.2f, 0}, arrays);
    fir_test::HandedOn handed = fir_test::last_plot();
    handed.plot.design.x = handed.x.data();
    for (CoefficientFormat f : {CoefficientFormat::text, CoefficientFormat::csv, CoefficientFormat::c,
                                CoefficientFormat::coe})
        EXPECT_EQ(designs::coefficient_file_text(handed.plot, f, designs::Quantisation{}),
                  designs::coefficient_file_text(handed.plot, f));
    EXPECT_EQ(designs::response_file_text(handed.plot).rfind(designs::response_header, 0), 0u);
}

}  // namespace
