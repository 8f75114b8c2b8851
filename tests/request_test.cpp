// request_test: the checks across the options of fir design and fir analyse, as kinds and the
// option they are about (the words are message_of's, one place); and what a request resolves
// (the format from the output's extension, the C name from its base name).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/request.h"

namespace {

using Kind = app::RequestError::Kind;

struct Checked {
    app::SubcommandRequest request;
    app::RequestError error;
};

Checked check(std::vector<const char*> args)
{
    args.insert(args.begin(), "fir");
    app::CommandLine line;
    std::string parse_error;
    Checked c;
    EXPECT_TRUE(app::parse_command_line(static_cast<int>(args.size()), args.data(), line, parse_error)) << parse_error;
    app::subcommand_request(line, c.request, c.error);
    return c;
}

TEST(Request, EachRefusalIsAKindAndItsOption)
{
    const struct {
        std::vector<const char*> args;
        Kind kind;
        const char* option;
    } cases[] = {
        {{"design"}, Kind::missing, "the type"},
        {{"design", "lowpass", "--cutoff=0.5"}, Kind::missing, "--taps"},
        {{"design", "lowpass", "--taps=5"}, Kind::missing, "--cutoff"},
        {{"design", "lowpass", "--taps=21", "--cutoff=2"}, Kind::takes, "--cutoff"},
        {{"design", "highpass", "--taps=20", "--cutoff=0.5"}, Kind::design, "--taps"},
        {{"design", "bandpass", "--taps=21", "--cutoff=0.4,0.2"}, Kind::design, "--cutoff"},
        {{"design", "lowpass", "--taps=21", "--cutoff=0.2,0.4"}, Kind::design, "--cutoff"},
        {{"design", "lowpass", "--taps=2", "--cutoff=0.5", "--window=hann"}, Kind::design, "--window"},
        {{"analyse", "--format=readmemh"}, Kind::integers_only, "--format=readmemh"},
        {{"analyse", "-o", "taps.mem"}, Kind::integers_only, "--format=readmemh"},  // from the extension
        {{"analyse", "--scale=max"}, Kind::needs_quantize, "--scale"},
        {{"analyse", "--coe-radix=16"}, Kind::needs_quantize, "--coe-radix=16"},
        {{"analyse", "--quantize=8", "--fraction-bits=8"}, Kind::fraction_bits, "--fraction-bits"},
        {{"analyse", "--quantize=12", "--format=cmsis"}, Kind::takes, "--format=cmsis"},
        {{"analyse", "--quantize=8", "--fraction-bits=8", "--scale=max"}, Kind::none, ""},
    };
    for (const auto& c : cases) {
        std::string trace;
        for (const char* a : c.args) trace += std::string(a) + " ";
        SCOPED_TRACE(trace);
        const Checked got = check(c.args);
        EXPECT_EQ(static_cast<int>(got.error.kind), static_cast<int>(c.kind)) << app::message_of(got.error);
        EXPECT_EQ(got.error.option, c.option);
    }
}

TEST(Request, TheFormatAndTheCNameComeFromTheOutputUnlessGiven)
{
    const struct {
        std::vector<const char*> args;
        formats::Format format;
        const char* name;
    } cases[] = {
        {{"analyse"}, formats::Format::text, "fir_coefficients"},
        {{"analyse", "-o", "lp-48k.h"}, formats::Format::c, "lp_48k"},
        {{"analyse", "-o", "dir/int.h"}, formats::Format::c, "fir_int"},
        {{"analyse", "-o", "taps.coe", "--name=band"}, formats::Format::coe, "band"},
        {{"analyse", "-o", "taps.h", "--format=cmsis"}, formats::Format::cmsis, "taps"},
        {{"analyse", "-o", "taps.out"}, formats::Format::text, "taps"},
        {{"analyse", "-o", "-", "--format=json"}, formats::Format::json, "fir_coefficients"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const Checked got = check(c.args);
        ASSERT_EQ(static_cast<int>(got.error.kind), static_cast<int>(Kind::none)) << app::message_of(got.error);
        EXPECT_EQ(got.request.format, c.format);
        EXPECT_EQ(got.request.name, c.name);
    }
}

}  // namespace
