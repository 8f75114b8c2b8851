// xterm_test: the program in a real terminal, as a user runs it: xterm as a VT 340 (sixel
// graphics) under Xvfb, keys typed into its window, the screen taken with xwd and its plot
// area compared with the plot the program saved, scaled as the terminal display scales it.
// Every wait is bounded; xterm and the program are killed at the end.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/draw/downscale.h"
#include "support/headless_plot.h"
#include "support/require_tool.h"
#include "support/run_command.h"
#include "support/plot_lines.h"
#include "support/png_io.h"
#include "support/waits.h"
#include "support/xvfb.h"

namespace {

// Whether two colours agree within what the sixel palette's percentages round away.
bool near(std::uint32_t a, const platform::Rgb& b)
{
    return std::abs(static_cast<int>(a >> 16) - b.r) <= 8 && std::abs(static_cast<int>((a >> 8) & 255) - b.g) <= 8 &&
           std::abs(static_cast<int>(a & 255) - b.b) <= 8;
}

// A command's standard output (run_command bounds it).
std::string run(const std::string& cmd)
{
    return fir_test::run_command(cmd).out;
}

// A window's contents as 0xRRGGBB, through xwd and netpbm.
bool screenshot(const std::string& display, const std::string& window, std::vector<std::uint32_t>& image, int& width,
                int& height)
{
    std::string data = run("timeout 20 sh -c 'xwd -silent -id " + window + " -display " + display +
                           " | xwdtopnm 2>/dev/null | pnmdepth 255 | pnmtoplainpnm 2>/dev/null || true' 2>/dev/null");
    // plain PPM: P3 width height maxval, then numbers
    std::size_t at = 0;
    auto next = [&](long& v) {
        while (at < data.size() && (std::isspace(static_cast<unsigned char>(data[at])) || data[at] == '#')) {
            if (data[at] == '#') at = data.find('\n', at);
            if (at == std::string::npos) return false;
            at++;
        }
        if (at >= data.size() || !std::isdigit(static_cast<unsigned char>(data[at]))) return false;
        v = 0;
        while (at < data.size() && std::isdigit(static_cast<unsigned char>(data[at]))) v = v * 10 + (data[at++] - '0');
        return true;
    };
    if (data.compare(0, 2, "P3") != 0) return false;
    at = 2;
    long w, h, maxval;
    if (!next(w) || !next(h) || !next(maxval) || maxval != 255) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    image.assign(static_cast<std::size_t>(w) * h, 0);
    for (std::size_t i = 0; i < image.size(); i++) {
        long r, g, b;
        if (!next(r) || !next(g) || !next(b)) return false;
        image[i] = static_cast<std::uint32_t>(r << 16 | g << 8 | b);
    }
    return true;
}

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

class Xterm : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xterm", "/usr/bin/xdotool", "/usr/bin/xwd"})
            FIR_REQUIRE_TOOL(tool);
        ASSERT_TRUE(server_.start()) << "Xvfb did not start within 10 s";
        char tmpl[] = "/tmp/fir-xterm-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override
    {
        if (xterm_ > 0) {
            kill(xterm_, SIGKILL);
            waitpid(xterm_, nullptr, 0);
        }
        server_.stop();
        if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    std::string xdo(const std::string& args) { return run("env DISPLAY=" + server_.name() + " timeout 20 xdotool " + args + " 2>/dev/null"); }

    fir_test::XServer server_;
    std::string dir_;
    pid_t xterm_ = -1;
};

// How the program is reached: directly, or across ssh with a round trip of 200 ms (the
// terminal's answers come late; the probe's bound across ssh waits for them).
struct LinkCase {
    const char* name;
    int delay_ms;  // 0: no relay
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class XtermLink : public Xterm, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(XtermLink, ASixelTerminalShowsThePlotWithEveryLine)
{
    const LinkCase& c = GetParam();
    // The program's own locale and terminal type as xterm gives them; sixel only from its answer.
    std::string relay = c.delay_ms ? std::string(FIR_SLOW_LINK) + " " + std::to_string(c.delay_ms) + " " : "";
    std::string script = "exec " + relay + FIR_BINARY + " --save-plots=" + dir_ + " 2>" + dir_ + "/stderr";
    xterm_ = fork();
    ASSERT_GE(xterm_, 0);
    if (xterm_ == 0) {
        setenv("DISPLAY", server_.name().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("LANG", "C.UTF-8", 1);
        unsetenv("COLORTERM");
        unsetenv("FIR_PROBE_MS");
        if (c.delay_ms) {
            setenv("SSH_CONNECTION", "192.0.2.1 50000 192.0.2.2 22", 1);
        } else {
            unsetenv("SSH_CONNECTION");
            unsetenv("SSH_TTY");
        }
        execl("/usr/bin/xterm", "xterm", "-ti", "vt340", "-geometry", "80x24+0+0", "-fn", "fixed", "-bg", "black",
              "-fg", "white", "-xrm", "XTerm*allowWindowOps: true", "-e", "/bin/sh", "-c", script.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string window;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(fir_test::kHangMs);
         window.empty() && std::chrono::steady_clock::now() < end;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        window = xdo("search --onlyvisible --class xterm");
        window = window.substr(0, window.find('\n'));
    }
    ASSERT_FALSE(window.empty()) << "no xterm window";
    xdo("windowfocus --sync " + window);
    // the menu, after the probe (and the link's round trip)
    std::this_thread::sleep_for(std::chrono::milliseconds(500 + 2 * c.delay_ms));
    xdo("type --delay 30 '1\n21\n1\n'");
    xdo("key x");
    std::string png = dir_ + "/plot-001.png";
    for (auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(fir_test::kHangMs);
         !exists(png) && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(exists(png)) << "no plot saved; stderr: " << run("cat " + dir_ + "/stderr");
    fir_test::IndexedImage saved;
    std::string error;
    ASSERT_TRUE(fir_test::read_indexed_png(png, saved, error)) << error;
    // The same plot drawn here knows its texts too, which a shrunk picture draws at its own size.
    platform::Canvas canvas = fir_test::run_design({fir_test::Kind::lowpass, 21, 1.0f, 0.0f});
    long differ = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) differ += canvas.at(x, y) != saved.pixels[static_cast<std::size_t>(y) * 640 + x];
    ASSERT_EQ(differ, 0) << "the plot drawn here is not the saved one";

    // The text area: 80 x 24 cells inside xterm's border of 2 pixels.  The picture fills 23 rows
    // (one is kept free below) in the 4:3 shape, at the top-left.
    std::vector<std::uint32_t> shot;
    int sw = 0, sh = 0;
    int cw = 0, ch = 0, pw = 0, ph = 0, dx = 2, dy = 2;
    double best = 0;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(fir_test::kHangMs); std::chrono::steady_clock::now() < end;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_TRUE(screenshot(server_.name(), window, shot, sw, sh));
        cw = (sw - 4) / 80;
        ch = (sh - 4) / 24;
        pw = std::min(80 * cw, 23 * ch * 4 / 3);
        if (pw >= 640) pw = pw / 640 * 640;
        ph = pw * 3 / 4;
        std::vector<std::uint8_t> want = platform::downscale_with_texts(canvas, pw, ph);
        // the text area's origin: inside the border, give or take the window's decoration
        long same = 0;
        for (int oy = 0; oy <= 6; oy++)
            for (int ox = 0; ox <= 6; ox++) {
                long n = 0;
                for (int y = 0; y < ph && y + oy < sh; y++)
                    for (int x = 0; x < pw && x + ox < sw; x++)
                        n += near(shot[static_cast<std::size_t>(y + oy) * sw + x + ox],
                                  platform::palette[want[static_cast<std::size_t>(y) * pw + x]]);
                if (n > same) {
                    same = n;
                    dx = ox;
                    dy = oy;
                }
            }
        best = static_cast<double>(same) / (static_cast<double>(pw) * ph);
        if (best > 0.99) break;
    }
    EXPECT_GT(best, 0.99) << "the plot area matches the saved plot in " << best * 100 << "% of " << pw << " x " << ph
                          << " pixels (cells " << cw << " x " << ch << ", picture at " << dx << ", " << dy << ")";
    // every line of the frame and grid, and the mark, in its place on the screen
    for (const fir_test::PlotLine& line : fir_test::plot_lines()) {
        double seen = fir_test::line_coverage(line, pw, ph, 1, [&](int x, int y, int colour) {
            return near(shot[static_cast<std::size_t>(y + dy) * sw + x + dx], platform::palette[colour]);
        });
        EXPECT_GE(seen, line.dashed ? 0.45 : 0.9) << line.name;
    }
    // the key ends the plot and 0 the program
    xdo("key x");
    xdo("type --delay 30 '0\n'");
    int status = -1;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(fir_test::kHangMs); std::chrono::steady_clock::now() < end;) {
        pid_t r = waitpid(xterm_, &status, WNOHANG);
        if (r == xterm_) {
            xterm_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(xterm_, -1) << "xterm did not end after the farewell";
    EXPECT_EQ(run("cat " + dir_ + "/stderr"), "");
}

INSTANTIATE_TEST_SUITE_P(Links, XtermLink,
                         ::testing::Values(LinkCase{"Direct", 0}, LinkCase{"AcrossSsh200ms", 200}),
                         [](const ::testing::TestParamInfo<LinkCase>& i) { return std::string(i.param.name); });

}  // namespace
