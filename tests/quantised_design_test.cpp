// quantised_design_test: --quantize for fir design and fir analyse as a user runs them: the
// integers of every format against a quantisation of the command's own float taps, the cost in
// the report, a clipped tap on standard error with status 1, the refusals as one table, the
// response file's quantised columns against a direct sum, and the plot's second trace and legend
// (and none without --quantize).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "formats/fixed_point.h"
#include "formats/hardware_formats.h"
#include "support/require_tool.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

namespace {

using fir_test::PipeResult;
using fir_test::TempDir;

PipeResult fir(const std::vector<std::string>& args, const std::string& input = "")
{
    return fir_test::run_fir(args, input);
}

using fir_test::lines_of;

// The float taps of a design, from its own text output.
std::vector<double> float_taps(const std::vector<std::string>& design)
{
    std::vector<std::string> args = design;
    const PipeResult r = fir(args);
    std::vector<double> taps;
    for (const std::string& line : lines_of(r.out))
        if (!line.empty() && line[0] != '#') taps.push_back(std::strtod(line.c_str(), nullptr));
    return taps;
}

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& more)
{
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

const std::vector<std::string> bandpass = {"design", "bandpass", "--taps=41", "--cutoff=0.2,0.4", "--window=hamming"};

TEST(QuantisedDesign, EveryFormatHoldsTheIntegersOfTheFloatTaps)
{
    const std::vector<double> taps = float_taps(bandpass);
    ASSERT_EQ(taps.size(), 41u);
    for (int bits : {8, 16, 24}) {
        const formats::Quantised q = formats::quantise(taps, {bits, -1, formats::Rounding::nearest, formats::Scaling::none});
        SCOPED_TRACE(std::to_string(bits) + " bits");
        // text: the integers after the # lines
        std::vector<std::int64_t> text;
        const PipeResult t = fir(with(bandpass, {"--quantize=" + std::to_string(bits)}));
        ASSERT_EQ(t.status, 0) << t.err;
        for (const std::string& line : lines_of(t.out))
            if (line[0] != '#') text.push_back(std::strtoll(line.c_str(), nullptr, 10));
        EXPECT_EQ(text, q.taps);
        // readmemh and intel, read as their tools read them
        std::vector<std::int64_t> words;
        for (const std::string& line : lines_of(fir(with(bandpass, {"--quantize=" + std::to_string(bits), "--format=readmemh"})).out))
            if (line.rfind("//", 0) != 0) words.push_back(std::strtoll(line.c_str(), nullptr, 16));
        ASSERT_EQ(words.size(), q.taps.size());
        for (std::size_t i = 0; i < words.size(); i++) {
            const std::int64_t top = std::int64_t{1} << (((bits + 3) / 4) * 4 - 1);
            EXPECT_EQ(words[i] >= top ? words[i] - 2 * top : words[i], q.taps[i]) << i;
        }
        std::string bank;
        for (const std::string& line : lines_of(fir(with(bandpass, {"--quantize=" + std::to_string(bits), "--format=intel"})).out))
            if (line[0] != '#') bank = line;
        std::string expected;
        for (std::size_t i = 0; i < q.taps.size(); i++) expected += (i ? "," : "") + std::to_string(q.taps[i]);
        EXPECT_EQ(bank, expected);
    }
    // the report says what quantisation cost, the JSON too
    const PipeResult r = fir(with(bandpass, {"--quantize=12"}));
    EXPECT_NE(r.out.find("# fixed point: 12-bit signed integers (two's complement), Q1.11"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("# quantised: peak stopband gain -51.08 dB before, -48.12 dB after\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("# quantised: largest tap error "), std::string::npos);
    const PipeResult j = fir(with(bandpass, {"--quantize=12", "--format=json"}));
    EXPECT_NE(j.out.find("\"stopband_peak_db_after\": -48.1"), std::string::npos) << j.out;
    EXPECT_NE(j.out.find("\"integers\": ["), std::string::npos);
    EXPECT_NE(j.out.find("\"coefficients\": ["), std::string::npos);
}

TEST(QuantisedDesign, AClippedTapIsReportedWithStatus1AndTheRefusalsAreOneLineWithStatus2)
{
    TempDir dir;
    dir.write("big.txt", "0.25\n1.5\n-0.25\n");
    const PipeResult r = fir({"analyse", dir.file("big.txt"), "--quantize=16", "--format=coe"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "fir analyse: tap 1 (1.5) does not fit Q1.15: saturated to 32767\n");
    EXPECT_NE(r.out.find("\n8192,\n32767,\n-8192;\n"), std::string::npos) << r.out;
    const PipeResult scaled = fir({"analyse", dir.file("big.txt"), "--quantize=16", "--scale=max"});
    EXPECT_EQ(scaled.status, 0);
    EXPECT_EQ(scaled.err, "");

    const struct {
        std::vector<std::string> args;
        std::string says;
    } refusals[] = {
        {{"--quantize=1"}, "fir design: --quantize takes a word length from 2 to 32 bits"},
        {{"--quantize=16", "--fraction-bits=16"}, "fir design: --fraction-bits must be less than the --quantize word length (16)"},
        {{"--quantize=16", "--rounding=up"}, "fir design: --rounding takes nearest, truncate, floor or convergent"},
        {{"--quantize=16", "--coe-radix=8"}, "fir design: --coe-radix takes 10, 16 or 2"},
        {{"--scale=max"}, "fir design: --scale needs --quantize=B"},
        {{"--format=readmemh"}, "fir design: --format=readmemh holds integers: it needs --quantize=B"},
        {{"--format=cmsis", "--quantize=12"}, "fir design: --format=cmsis takes --quantize=16 (q15)"},
        {{"--quantize"}, "fir design: --quantize needs a value"},
    };
    for (const auto& t : refusals) {
        const PipeResult e = fir(with(bandpass, t.args));
        SCOPED_TRACE(t.says);
        EXPECT_EQ(e.status, 2);
        EXPECT_EQ(e.out, "");
        EXPECT_EQ(e.err.rfind(t.says, 0), 0u) << e.err;
        EXPECT_NE(e.err.find("Usage: fir design"), std::string::npos);
    }
}

TEST(QuantisedDesign, CmsisRefusesWhatNumTapsCannotHoldAndWarnsOfTheLibrarysOwnFaults)
{
    TempDir dir;
    std::string many;
    for (int i = 0; i < 65535; i++) many += i == 32767 ? "0.5\n" : "0\n";
    dir.write("many.txt", many);
    // 65535 taps of q15 need numTaps 65536, which a uint16_t makes 0: refused, one line
    const PipeResult q15 = fir({"analyse", dir.file("many.txt"), "--quantize=16", "--format=cmsis", "--output=" + dir.file("q15.h")});
    EXPECT_EQ(q15.status, 2);
    EXPECT_EQ(lines_of(q15.err).size(), 1u) << q15.err;
    EXPECT_NE(q15.err.find("at most 65535 taps"), std::string::npos) << q15.err;
    EXPECT_EQ(q15.out, "");
    EXPECT_NE(access(dir.file("q15.h").c_str(), F_OK), 0);
    // q31 takes 65535 as it is
    const PipeResult q31 = fir({"analyse", dir.file("many.txt"), "--quantize=32", "--format=cmsis", "--output=" + dir.file("q31.h")});
    EXPECT_EQ(q31.status, 0) << q31.err;
    EXPECT_NE(dir.read("q31.h").find("_NUM_TAPS 65535 "), std::string::npos);

    // q15 above 32 taps at block size 6: said on standard error and in the header, status 0
    const PipeResult warned = fir({"design", "lowpass", "--taps=41", "--cutoff=0.3", "--quantize=16", "--format=cmsis",
                                   "--block-size=6"});
    EXPECT_EQ(warned.status, 0);
    EXPECT_NE(warned.err.find("fir design: warning: arm_fir_q15 on Helium"), std::string::npos) << warned.err;
    EXPECT_NE(warned.out.find(" * warning: arm_fir_q15 on Helium"), std::string::npos);
    const PipeResult quiet = fir({"design", "lowpass", "--taps=41", "--cutoff=0.3", "--quantize=16", "--format=cmsis",
                                  "--block-size=8"});
    EXPECT_EQ(quiet.err, "");
}

TEST(QuantisedDesign, ResponseColumnsAndThePlotsSecondTrace)
{
    TempDir dir;
    const std::vector<std::string> lowpass = {"design", "lowpass", "--taps=63", "--cutoff=0.25", "--window=kaiser:8"};
    const std::vector<double> taps = float_taps(lowpass);
    const formats::Quantised q = formats::quantise(taps, {10, -1, formats::Rounding::nearest, formats::Scaling::max});
    const PipeResult r = fir(with(lowpass, {"--quantize=10", "--scale=max", "--points=257", "--response=" + dir.file("r.csv"),
                                            "--plot=" + dir.file("q.png"), "--output=" + dir.file("taps.txt")}));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> rows = lines_of(dir.read("r.csv"));
    ASSERT_EQ(rows.size(), 258u);
    EXPECT_EQ(rows[0], "frequency,magnitude,gain_db,phase_rad,quantized_magnitude,quantized_gain_db,group_delay");
    double sum = 0;
    for (std::int64_t t : q.taps) sum += std::fabs(q.value_of(t));
    for (std::size_t k = 1; k < rows.size(); k += 8) {
        std::vector<double> f;
        std::istringstream in(rows[k]);
        for (std::string field; std::getline(in, field, ',');) f.push_back(std::strtod(field.c_str(), nullptr));
        ASSERT_EQ(f.size(), 7u);
        std::complex<double> h = 0;
        for (std::size_t i = 0; i < q.taps.size(); i++)
            h += q.value_of(q.taps[i]) * std::polar(1.0, -M_PI * f[0] * static_cast<double>(i));
        EXPECT_LE(std::fabs(f[4] - std::abs(h)), 1e-12 * sum) << rows[k];
        EXPECT_NEAR(f[5], 20 * std::log10(f[4] / q.gain), 1e-9) << rows[k];
    }
    // light red (FF5555) only in the plot with --quantize: the pixels netpbm's reader gives
    FIR_REQUIRE_TOOL("/usr/bin/pngtopnm");
    ASSERT_EQ(fir(with(lowpass, {"--plot=" + dir.file("f.png")})).status, 0);
    auto count_light_red = [&](const std::string& png) {
        const PipeResult p = fir_test::run_command("/usr/bin/pngtopnm '" + png + "'");
        EXPECT_EQ(p.status, 0) << p.err;
        std::istringstream in(p.out);
        std::string magic;
        int w = 0, h = 0, max = 0;
        in >> magic >> w >> h >> max;
        in.get();
        int n = 0;
        for (long k = 0; k < static_cast<long>(w) * h; k++) {
            const int r = in.get(), g = in.get(), b = in.get();
            n += r == 0xFF && g == 0x55 && b == 0x55;
        }
        return n;
    };
    EXPECT_EQ(count_light_red(dir.file("f.png")), 0);
    EXPECT_GT(count_light_red(dir.file("q.png")), 100) << "the quantised trace and its legend";
}

}  // namespace
