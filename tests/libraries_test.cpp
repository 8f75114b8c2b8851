// libraries_test: the displays' libraries (SDL2 with Xlib and libXau for the window, libchafa
// for the terminal) and libpng are loaded only when first needed: a run that shows no window
// loads no SDL, a headless run that saves no picture none of them; and a machine without one of
// them still runs every other display, while the display that needs it says why it cannot open.
// FFTW3 is loaded only by a design large enough for its transform.
//
// What the program loads is read from the dynamic loader's own trace (LD_DEBUG=files); a
// machine without a library is made by a stand-in of the same name, first on LD_LIBRARY_PATH,
// that needs a library no longer there: loading it fails as loading a missing one does, for any
// user and in any root (a chroot too).
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/dialogue_texts.h"
#include "support/pty_session.h"
#include "support/require_tool.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

using namespace fir_test;

namespace {

const char* const kFir = FIR_BINARY;
const std::pair<std::string, std::string> kNoLeakCheck{"LSAN_OPTIONS", "detect_leaks=0"};
const char kLowPass5[] = "1\n5\n1\nkk";

const char* const kSdl = "libSDL2-2.0.so.0";
const char* const kChafa = "libchafa.so.0";
const char* const kPng = "libpng16.so.16";
const char* const kCairo = "libcairo.so.2";
const std::vector<std::string> kAll = {kSdl, "libX11.so.6", "libXau.so.6", kChafa, "libglib-2.0.so.0", kPng,
                                       "libfftw3.so.3", kCairo};

// What the loader wrote to LD_DEBUG_OUTPUT's files in `dir`: one line per library it loaded.
std::string loader_trace(const TempDir& dir)
{
    std::string all;
    if (DIR* d = opendir(dir.path().c_str())) {
        while (dirent* e = readdir(d)) {
            if (std::string(e->d_name).rfind("trace", 0) != 0) continue;
            std::ifstream in(dir.file(e->d_name));
            std::stringstream text;
            text << in.rdbuf();
            all += text.str();
        }
        closedir(d);
    }
    return all;
}

bool loaded(const std::string& trace, const std::string& soname)
{
    return trace.find("file=" + soname + " ") != std::string::npos;
}

EnvSettings traced(const TempDir& dir, EnvSettings env)
{
    env.push_back({"LD_DEBUG", "files"});
    env.push_back({"LD_DEBUG_OUTPUT", dir.file("trace")});
    env.push_back(kNoLeakCheck);
    return env;
}

struct LoadCase {
    const char* name;
    const char* display;  // --display=...
    bool x_server;        // a private Xvfb named by DISPLAY
    bool terminal;        // on a pseudo-terminal, else on pipes
    bool save_plots;      // with --save-plots
    std::vector<std::string> want;  // loaded; every other library of kAll is not
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LibrariesLoaded : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LibrariesLoaded, OnlyThoseOfTheDisplayThatShowsThePlot)
{
    const LoadCase& c = GetParam();
    XServer x;
    if (c.x_server) {
        FIR_REQUIRE_TOOL("/usr/bin/Xvfb");
        ASSERT_TRUE(x.start()) << "Xvfb did not start";
    }
    TempDir dir;
    EnvSettings env = traced(dir, c.x_server ? EnvSettings{{"DISPLAY", x.name()}} : EnvSettings{});
    std::vector<std::string> argv = {kFir, std::string("--display=") + c.display};
    if (c.save_plots) argv.push_back("--save-plots=" + dir.file("plots"));
    if (c.terminal) {
        PtySession s(argv, env);
        ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt)) << s.screen();
        s.send("1\r5\r1\r");
        ASSERT_TRUE(s.wait_for_text("PRESS ANY KEY TO CONTINUE")) << s.screen();
        s.send("k");
        ASSERT_TRUE(s.wait_for_output("\x1b[?1049h")) << "no plot on the terminal's alternate screen";
        s.send("k");
        ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt)) << s.screen();
        s.send("\x04");
        ASSERT_EQ(s.wait_exit(), 0);
    } else {
        PipeResult r = run_piped(argv, kLowPass5, kHangMs, env);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    const std::string trace = loader_trace(dir);
    ASSERT_TRUE(loaded(trace, "libc.so.6")) << "no trace of the loader";
    for (const std::string& lib : kAll) {
        bool wanted = std::find(c.want.begin(), c.want.end(), lib) != c.want.end();
        EXPECT_EQ(loaded(trace, lib), wanted) << lib << (wanted ? " was not loaded" : " was loaded");
    }
}

INSTANTIATE_TEST_SUITE_P(Displays, LibrariesLoaded,
                         ::testing::Values(LoadCase{"none", "none", false, false, false, {}},
                                           LoadCase{"auto_on_pipes", "auto", false, false, false, {}},
                                           LoadCase{"none_saving_plots", "none", false, false, true, {kPng}},
                                           LoadCase{"window", "window", true, false, false,
                                                    {kSdl, "libX11.so.6", "libXau.so.6"}},
                                           LoadCase{"terminal", "terminal", false, true, false,
                                                    {kChafa, "libglib-2.0.so.0"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// fir design loads FFTW3 only for a design whose transform costs less than a direct sum (taps
// times points above analysis::direct_sum_limit, 0.7 million; the figures take 4097 points up to
// 2048 taps), and no display's library or libpng at all.
TEST(DesignerLibraries, FftwOnlyForADesignLargeEnoughForItsTransform)
{
    struct Case {
        const char* taps;
        bool fftw;
    };
    for (const Case c : {Case{"--taps=21", false}, Case{"--taps=31", false}, Case{"--taps=1001", true}}) {
        TempDir dir;
        PipeResult r = run_piped({kFir, "design", "lowpass", c.taps, "--cutoff=0.3"}, "", kHangMs, traced(dir, {}));
        ASSERT_EQ(r.status, 0) << c.taps << ": " << r.err;
        const std::string trace = loader_trace(dir);
        ASSERT_TRUE(loaded(trace, "libc.so.6")) << "no trace of the loader";
        for (const std::string& lib : kAll) {
            const bool wanted = lib == "libfftw3.so.3" && c.fftw;
            EXPECT_EQ(loaded(trace, lib), wanted) << c.taps << ": " << lib << (wanted ? " was not loaded" : " was loaded");
        }
    }
}

// The environment of a run on a machine without `soname`: a directory first on the loader's path
// holds a library of that name that needs one which has been removed, so that loading it fails.
// Made with the system's C compiler; the directory lives as long as `dir`.
EnvSettings without(const char* soname, const TempDir& dir, EnvSettings env)
{
    const std::string gone = dir.file("gone"), shadow = dir.file("shadow");
    std::string script = "set -e; mkdir -p '" + gone + "' '" + shadow + "'; echo 'int fir_gone;' > '" + gone +
                         "/gone.c'; " FIR_TEST_CC " -shared -fPIC -o '" + gone + "/libfir_gone.so' '" + gone +
                         "/gone.c'; echo 'extern int fir_gone; int *fir_stand_in = &fir_gone;' > '" + shadow +
                         "/stand_in.c'; " FIR_TEST_CC " -shared -fPIC -Wl,-soname," + soname + " -o '" + shadow + "/" +
                         soname + "' '" + shadow + "/stand_in.c' -L'" + gone + "' -lfir_gone; rm '" + gone +
                         "/libfir_gone.so'";
    PipeResult made = run_piped({"/bin/sh", "-c", script}, "", kHangMs);
    EXPECT_EQ(made.status, 0) << made.err;
    env.push_back({"LD_LIBRARY_PATH", shadow});
    return env;
}

// fir design loads cairo (and with it libpng) only to draw a designer's picture.
TEST(LibrariesLoaded, CairoOnlyForTheDesignersPicture)
{
    const struct {
        const char* name;
        std::vector<std::string> extra;  // after the design's options
        std::vector<std::string> want;
    } cases[] = {
        // (21 taps: the figures and the response are direct sums, FFTW is not loaded either)
        {"coefficients only", {}, {}},
        {"the response file", {"--response=RESPONSE"}, {}},
        {"an SVG picture", {"--plot=PLOT.svg"}, {kCairo}},
        {"a PNG picture", {"--plot=PLOT.png"}, {kCairo, kPng}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::vector<std::string> argv = {kFir, "design", "lowpass", "--taps=21", "--cutoff=0.3",
                                         "--output=" + dir.file("taps.txt")};
        for (std::string a : c.extra) {
            for (const char* word : {"RESPONSE", "PLOT"}) {
                const std::size_t at = a.find(word);
                if (at != std::string::npos) a.replace(at, std::strlen(word), dir.file(word));
            }
            argv.push_back(a);
        }
        PipeResult r = run_piped(argv, "", kHangMs, traced(dir, {}));
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string trace = loader_trace(dir);
        ASSERT_TRUE(loaded(trace, "libc.so.6")) << "no trace of the loader";
        for (const std::string& lib : kAll) {
            const bool wanted = std::find(c.want.begin(), c.want.end(), lib) != c.want.end();
            // cairo brings libpng, Xlib and libXau with it whatever the picture's kind: without
            // cairo their absence is asked, with it nothing
            const bool cairos = lib == kPng || lib == "libX11.so.6" || lib == "libXau.so.6";
            if (cairos && !wanted && loaded(trace, kCairo)) continue;
            EXPECT_EQ(loaded(trace, lib), wanted) << lib << (wanted ? " was not loaded" : " was loaded");
        }
    }
}

// Without cairo a picture cannot be drawn: the run says why and fails, and as with any output of
// the run that fails, no file of it is replaced (the coefficients are not written either).
TEST(LibrariesMissing, WithoutCairoThePictureSaysWhy)
{
    TempDir dir;
    const EnvSettings no_cairo = without(kCairo, dir, {kNoLeakCheck});
    PipeResult r = run_piped({kFir, "design", "lowpass", "--taps=21", "--cutoff=0.3", "--output=" + dir.file("t.txt"),
                              "--plot=" + dir.file("p.svg")},
                             "", kHangMs, no_cairo);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("cannot draw " + dir.file("p.svg") + ": cannot load libcairo.so.2"), std::string::npos) << r.err;
    // the loader's trace is the directory's only file: neither the coefficients nor the picture
    for (const std::string& name : dir.entries()) EXPECT_TRUE(name != "t.txt" && name != "p.svg") << name;
}

TEST(LibrariesMissing, WithoutSdlTheWindowSaysWhyAndEveryOtherDisplayRuns)
{
    FIR_REQUIRE_TOOL("/usr/bin/Xvfb");
    XServer x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    TempDir dir;
    const EnvSettings env = {{"DISPLAY", x.name()}, kNoLeakCheck};
    const EnvSettings no_sdl = without(kSdl, dir, env);

    // Asked for by name: refused before the menu, with the reason.
    PipeResult forced = run_piped({kFir, "--display=window"}, kLowPass5, kHangMs, no_sdl);
    EXPECT_EQ(forced.status, 2) << forced.err;
    EXPECT_NE(forced.err.find("cannot open a window: cannot load libSDL2-2.0.so.0"), std::string::npos) << forced.err;
    EXPECT_EQ(forced.out.find("ENTER THE YOUR CHOICE"), std::string::npos) << "the menu was shown";

    // Chosen by auto because a server answers: the plot goes on without a window, one line says
    // why, and the dialogue is the same as with no display at all.
    PipeResult headless = run_piped({kFir, "--display=none"}, kLowPass5, kHangMs, env);
    ASSERT_EQ(headless.status, 0) << headless.err;
    PipeResult automatic = run_piped({kFir}, kLowPass5, kHangMs, no_sdl);
    EXPECT_EQ(automatic.status, 0) << automatic.err;
    EXPECT_NE(automatic.err.find("cannot load libSDL2-2.0.so.0"), std::string::npos) << automatic.err;
    EXPECT_EQ(automatic.out, headless.out);

    PipeResult none = run_piped({kFir, "--display=none"}, kLowPass5, kHangMs, no_sdl);
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.out, headless.out);
    EXPECT_EQ(none.err, "");

    // And the terminal's symbols on a terminal.
    PtySession s({kFir, "--display=terminal"}, no_sdl);
    ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt)) << s.screen();
    s.send("1\r5\r1\rk");
    ASSERT_TRUE(s.wait_for_output("\x1b[?1049h")) << "no plot on the terminal's alternate screen";
}

TEST(LibrariesMissing, WithoutChafaTheTerminalSaysWhyAndTheWindowRuns)
{
    FIR_REQUIRE_TOOL("/usr/bin/Xvfb");
    TempDir dir;
    const EnvSettings no_chafa = without(kChafa, dir, {kNoLeakCheck});

    PtySession s({kFir, "--display=terminal"}, no_chafa);
    ASSERT_EQ(s.wait_exit(), 2);
    EXPECT_NE(s.output().find("cannot show plots in the terminal: cannot load libchafa.so.0"), std::string::npos)
        << s.output();

    XServer x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    EnvSettings env = no_chafa;
    env.push_back({"DISPLAY", x.name()});
    PipeResult window = run_piped({kFir, "--display=window"}, kLowPass5, kHangMs, env);
    EXPECT_EQ(window.status, 0) << window.err;
    EXPECT_EQ(window.err, "");
}

}  // namespace
