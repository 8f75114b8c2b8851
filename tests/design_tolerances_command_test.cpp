// design_tolerances_command_test: fir design from tolerances and the methods' shapes as a user
// runs them: the shortest design and its report (lines and JSON), a length that misses (status
// 1, the file still written), the refusals that name their option, the Hilbert transformer's
// textbook sign, and the default window.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_command.h"
#include "support/temp_dir.h"

namespace {

using fir_test::PipeResult;
using fir_test::TempDir;

std::string first_line(const std::string& s) { return s.substr(0, s.find('\n')); }

std::vector<double> taps_of(const std::string& text)
{
    std::vector<double> v;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') v.push_back(std::strtod(line.c_str(), nullptr));
    return v;
}

TEST(DesignTolerances, TheShortestDesignAndItsReport)
{
    // 48 kHz, 0.2 dB peak to peak to 3.6 kHz, 80 dB from 4.4 kHz: remez 194 taps, Kaiser 302
    const PipeResult r = fir_test::run_fir({"design", "lowpass", "--passband=3600", "--stopband=4400", "--ripple=0.2",
                                            "--attenuation=80", "--sample-rate=48000"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(first_line(r.out), "# lowpass filter designed by fir 1.0.0 (remez): 194 taps, meets its tolerances "
                                 "(the shortest that does)");
    EXPECT_NE(r.out.find("# methods tried: kaiser 302 taps; remez 194 taps; firls none\n"), std::string::npos) << r.out;
    EXPECT_EQ(taps_of(r.out).size(), 194u);
    const PipeResult j = fir_test::run_fir({"design", "lowpass", "--passband=3600", "--stopband=4400", "--ripple=0.2",
                                            "--attenuation=80", "--sample-rate=48000", "--format=json"});
    ASSERT_EQ(j.status, 0) << j.err;
    for (const char* key : {"\"method\": \"remez\"", "\"target\": {", "\"delta_p\": ", "\"delta_s\": 0.0001",
                            "\"margins\": {", "\"meets\": true", "\"ripple_margin_db\": ", "\"estimate\": {",
                            "\"kaiserord_taps\": 303", "\"herrmann_taps\": ", "\"iterations\": ", "\"deviation\": ",
                            "\"methods_tried\": ["})
        EXPECT_NE(j.out.find(key), std::string::npos) << key;
    // what a remez design from tolerances does not have is absent, never null
    for (const char* key : {"\"condition_number\"", "\"minimum_phase\"", "null"})
        EXPECT_EQ(j.out.find(key), std::string::npos) << key;
}

TEST(DesignTolerances, ALengthThatMissesIsWrittenAndFails)
{
    TempDir dir;
    const PipeResult r = fir_test::run_fir({"design", "lowpass", "--passband=0.2", "--stopband=0.25", "--ripple=0.1",
                                            "--attenuation=60", "--taps=50", "--method=remez", "-o", dir.file("h.txt")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("does not meet its tolerances"), std::string::npos) << r.err;
    EXPECT_EQ(taps_of(dir.read("h.txt")).size(), 50u);
    const PipeResult k = fir_test::run_fir({"design", "highpass", "--passband=0.5", "--stopband=0.4", "--ripple=0.5",
                                            "--attenuation=40", "--method=kaiser"});
    EXPECT_EQ(k.status, 0) << k.err;
    EXPECT_NE(first_line(k.out).find("(kaiser): "), std::string::npos) << k.out;
    EXPECT_EQ(taps_of(k.out).size() % 2, 1u);
}

TEST(DesignTolerances, RefusalsNameTheirOption)
{
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"design", "lowpass", "--passband=0.3", "--stopband=0.2", "--ripple=1", "--attenuation=40"},
         "fir design: --stopband: a low-pass stopband must start above its passband"},
        {{"design", "lowpass", "--passband=0.3", "--stopband=0.3", "--ripple=1", "--attenuation=40"},
         "fir design: --stopband: the transition has no width"},
        {{"design", "lowpass", "--passband=0.3", "--stopband=0.4", "--ripple=0", "--attenuation=40"}, "fir design: --ripple takes"},
        {{"design", "lowpass", "--passband=0.3", "--stopband=0.4", "--ripple=1", "--attenuation=400"},
         "fir design: --attenuation takes"},
        {{"design", "lowpass", "--passband=0.3", "--stopband=0.4", "--ripple=1"}, "fir design: --attenuation is missing"},
        {{"design", "lowpass", "--passband=0.3", "--stopband=0.4", "--ripple=1", "--attenuation=40", "--cutoff=0.3"},
         "fir design: --cutoff: give either the cutoffs or the tolerances"},
        {{"design", "lowpass", "--passband=0.3", "--stopband=0.4", "--ripple=1", "--attenuation=40", "--method=window"},
         "fir design: --method: the window method takes --cutoff and --taps"},
        {{"design", "lowpass", "--taps=21", "--cutoff=0.3", "--method=remez"}, "fir design: --method: kaiser, remez and firls"},
        {{"design", "multiband", "--bands=0,0.3,0.3,1", "--desired=1,0", "--taps=61"},
         "fir design: --bands: the bands must rise and leave a transition between them"},
        {{"design", "multiband", "--bands=0,0.3,0.4,0.40001", "--desired=1,0", "--taps=61"},
         "fir design: --bands: band 2 is narrower than the grid"},
        {{"design", "multiband", "--bands=0,0.3,0.4,1", "--desired=1", "--taps=61"},
         "fir design: --desired: give one desired gain for each band"},
        {{"design", "multiband", "--bands=0,0.3,0.4,1", "--desired=1,0", "--taps=60", "--method=firls"},
         "fir design: --taps: least squares designs have an odd number of taps: try 61"},
        {{"design", "arbitrary", "--frequencies=0,0.5,1", "--gains=1,1,1", "--taps=20"},
         "fir design: --gains: an even symmetric length has zero gain at Nyquist"},
        {{"design", "hilbert", "--bands=0.1,0.9", "--taps=31", "--antisymmetric"}, "fir design: --antisymmetric:"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        const PipeResult r = fir_test::run_fir(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(first_line(r.err).rfind(c.says, 0), 0u) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
}

TEST(DesignTolerances, TapsThatOverflowAreNeverWritten)
{
    TempDir dir;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"design", "arbitrary", "--frequencies=0,1", "--gains=1e308,1e308", "--taps=31"},
          std::vector<std::string>{"design", "multiband", "--bands=0,0.3,0.4,1", "--desired=1e308,0", "--taps=31"}}) {
        std::vector<std::string> a = args;
        a.push_back("--output=" + dir.file("h.txt"));
        const PipeResult r = fir_test::run_fir(a);
        EXPECT_EQ(r.status, 1) << args[1];
        EXPECT_FALSE(r.err.empty());
        EXPECT_TRUE(dir.entries().empty()) << args[1];
    }
}

TEST(DesignTolerances, HilbertHasTheTextbookSign)
{
    // H = -j sgn(w): h[M + n] = 2 / (pi n) for odd n, so the tap after the centre is positive
    const PipeResult r = fir_test::run_fir({"design", "hilbert", "--bands=0.1,0.9", "--taps=31"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<double> h = taps_of(r.out);
    ASSERT_EQ(h.size(), 31u);
    EXPECT_NEAR(h[16], 2 / M_PI, 0.05);
    EXPECT_NEAR(h[14], -2 / M_PI, 0.05);
    EXPECT_EQ(h[15], 0.0);
    EXPECT_NE(r.out.find("textbook sign"), std::string::npos);
}

TEST(DesignTolerances, TheShapesAndTheDefaultWindow)
{
    const std::vector<std::vector<std::string>> runs = {
        {"design", "multiband", "--bands=0,0.2,0.3,0.5,0.6,1", "--desired=1,0,1", "--taps=61"},
        {"design", "multiband", "--bands=0,0.2,0.3,1", "--desired=1,1,0.5,0", "--taps=61", "--method=firls"},
        {"design", "differentiator", "--bands=0,0.9", "--taps=30"},
        {"design", "arbitrary", "--frequencies=0,0.5,0.5,1", "--gains=1,1,0,0", "--taps=41"},
        {"design", "lowpass", "--taps=41", "--cutoff=0.1,0.2,0.4,0.5"},
        {"design", "lowpass", "--taps=41", "--cutoff=0.3", "--minimum-phase=homomorphic"},
    };
    for (const auto& args : runs) {
        const PipeResult r = fir_test::run_fir(args);
        EXPECT_EQ(r.status, 0) << args[1] << ": " << r.err;
    }
    const PipeResult w = fir_test::run_fir({"design", "lowpass", "--taps=21", "--cutoff=0.3", "--format=json"});
    EXPECT_NE(w.out.find("\"window\": \"hamming\""), std::string::npos);
    EXPECT_EQ(taps_of(fir_test::run_fir({"design", "lowpass", "--taps=41", "--cutoff=0.3", "--minimum-phase=hilbert"}).out).size(),
              21u);
}

}  // namespace
