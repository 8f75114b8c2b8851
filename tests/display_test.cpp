// display tests: the window read back against the canvas (SDL's dummy driver, and a real X
// server under Xvfb), keys and closing in the window ending a key wait, the terminal's symbol art
// interpreted by libvterm, the choice of a display with the reasons a forced one fails, and the
// plot a lost window showed moving to the display that takes over.
#include <gtest/gtest.h>

#include <SDL.h>
#include <glib.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "designs/design_title.h"
#include "platform/displays/display_choice.h"
#include "platform/displays/display_backends.h"
#include "platform/displays/fallback_display.h"
#include "platform/system/restorer.h"
#include "support/plot_lines.h"
#include "support/png_io.h"
#include "support/require_tool.h"
#include "support/run_command.h"
#include "support/test_picture.h"
#include "support/vterm_screen.h"
#include "support/waits.h"
#include "support/xvfb.h"

namespace {

using platform::Canvas;
using platform::PlotDisplay;
using fir_test::draw_halves;
using fir_test::draw_stripes;
using fir_test::draw_test_picture;
using fir_test::VtermScreen;

// The 16 colours as the window must show them, 0xRRGGBB.
const std::uint32_t expected_rgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                        0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                        0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Sets or unsets environment variables for one test and puts them back afterwards.
class EnvGuard {
public:
    void set(const char* name, const char* value)
    {
        save(name);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvGuard()
    {
        for (auto& s : saved_) {
            if (s.had)
                setenv(s.name.c_str(), s.value.c_str(), 1);
            else
                unsetenv(s.name.c_str());
        }
    }

private:
    void save(const char* name)
    {
        const char* v = getenv(name);
        saved_.push_back({name, v != nullptr, v ? v : ""});
    }
    struct Saved {
        std::string name;
        bool had;
        std::string value;
    };
    std::vector<Saved> saved_;
};

// Counts the window's pixels that differ from `canvas` shown at `scale` from (ox, oy) in an image
// of `width` x `height` (0xRRGGBB); reports the first few.
int mismatches(const std::vector<std::uint32_t>& image, int width, int height, int ox, int oy, int scale,
               const Canvas& canvas)
{
    int bad = 0;
    for (int y = 0; y < platform::canvas_height * scale; y++) {
        for (int x = 0; x < platform::canvas_width * scale; x++) {
            int ix = ox + x, iy = oy + y;
            std::uint32_t want = expected_rgb[canvas.at(x / scale, y / scale)];
            std::uint32_t got = ix < width && iy < height ? image[static_cast<std::size_t>(iy) * width + ix] : 0xDEADBEEF;
            if (got != want && ++bad <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): 0x" << std::hex << got << ", want 0x" << want;
        }
    }
    return bad;
}

// ---- the window under SDL's dummy driver ----

class DummyWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::WindowOptions options;
        options.drivers = {"dummy"};
        options.scale = 2;
        std::string why;
        display = platform::make_window_display(platform::Environment{}, options, why);
        ASSERT_NE(display, nullptr) << why;
    }
    void TearDown() override
    {
        if (display) display->close();
    }
    void push_key(SDL_Keycode key, bool repeat = false)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.repeat = repeat;
        SDL_PushEvent(&e);
    }
    void push_window_event(SDL_WindowEventID what)
    {
        int x, y, w, h;
        std::uint32_t id = 0;
        ASSERT_TRUE(platform::window_geometry(*display, x, y, w, h, id));
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.windowID = id;
        SDL_PushEvent(&e);
    }
    std::unique_ptr<PlotDisplay> display;
    Canvas canvas;
};

TEST_F(DummyWindow, OpensNoWindowBeforeTheFirstPlot)
{
    std::vector<std::uint32_t> image;
    int w, h;
    EXPECT_FALSE(platform::read_window(*display, image, w, h));
    EXPECT_EQ(display->pump_interval_ms(), -1);  // nothing to keep alive
    EXPECT_FALSE(display->pump_events());
}

TEST_F(DummyWindow, ShowsTheWholeCanvasAtAnIntegerScale)
{
    display->plot_begins(canvas);
    draw_test_picture(canvas);
    display->show(canvas);
    std::vector<std::uint32_t> image;
    int w = 0, h = 0;
    ASSERT_TRUE(platform::read_window(*display, image, w, h));
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 960);
    EXPECT_EQ(mismatches(image, w, h, 0, 0, 2, canvas), 0);
    // a few positions written out: rectangle colours, the one-pixel lines doubled, nothing mixed
    EXPECT_EQ(image[10 * w + 0], 0x000000u);         // colour 0 at the top-left
    EXPECT_EQ(image[(2 * 7 + 1) * w + 2 * 7 + 1], 0x55FF55u);  // the diagonal
    EXPECT_EQ(image[10 * w + 2 * 170], 0x0000AAu);   // colour 1
    EXPECT_EQ(image[(2 * 130) * w + 2 * 10], 0xAA0000u);  // colour 4, second row of rectangles
    EXPECT_EQ(image[(2 * 470) * w + 2 * 630], 0xFFFFFFu);  // colour 15 at the bottom-right
    EXPECT_EQ(image[(2 * 60) * w + 2 * 170], 0xFFFFFFu);   // white line at y = 60
    EXPECT_EQ(image[(2 * 60 + 1) * w + 2 * 170], 0xFFFFFFu);
    EXPECT_EQ(image[(2 * 60 + 2) * w + 2 * 170], 0x0000AAu);  // just below it: colour 1 again
    EXPECT_EQ(image[(2 * 200) * w + 2 * 80 + 1], 0xFFFF55u);   // yellow line at x = 80
    EXPECT_EQ(image[(2 * 200) * w + 2 * 80 + 2], 0xAA0000u);
}

TEST_F(DummyWindow, RefreshesAsTheCanvasGrowsButAtMostSixtyTimesASecond)
{
    display->plot_begins(canvas);
    canvas.set(5, 5, 14);
    display->canvas_changed(canvas);  // right after plot_begins's own refresh: too early
    std::vector<std::uint32_t> image;
    int w, h;
    ASSERT_TRUE(platform::read_window(*display, image, w, h));
    EXPECT_EQ(image[10 * w + 10], 0x000000u);
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    display->canvas_changed(canvas);
    ASSERT_TRUE(platform::read_window(*display, image, w, h));
    EXPECT_EQ(image[10 * w + 10], 0xFFFF55u);
}

// What ends a plot's key wait, and what does not.
struct WindowEventCase {
    const char* what;
    bool key_wait;  // between show() and plot_ends()
    int event;      // 0 key, 1 repeated key, 2 shift alone, 3 close, 4 quit
    bool ends_wait;
    bool window_left;
};
// A failing case prints its name.
void PrintTo(const WindowEventCase& c, std::ostream* os) { *os << c.what; }

class DummyWindowEvents : public DummyWindow, public ::testing::WithParamInterface<WindowEventCase> {};

TEST_P(DummyWindowEvents, EndKeyWaitsOnlyWhenTheyShould)
{
    const WindowEventCase& c = GetParam();
    display->plot_begins(canvas);
    if (c.key_wait) display->show(canvas);
    switch (c.event) {
    case 0: push_key(SDLK_a); break;
    case 1: push_key(SDLK_a, true); break;
    case 2: push_key(SDLK_LSHIFT); break;
    case 3: push_window_event(SDL_WINDOWEVENT_CLOSE); break;
    case 4: {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
        break;
    }
    }
    EXPECT_EQ(display->pump_events(), c.ends_wait);
    EXPECT_FALSE(display->pump_events());  // once only
    std::vector<std::uint32_t> image;
    int w, h;
    EXPECT_EQ(platform::read_window(*display, image, w, h), c.window_left);
    EXPECT_EQ(display->pump_interval_ms(), c.window_left ? 16 : -1);
}

INSTANTIATE_TEST_SUITE_P(Cases, DummyWindowEvents,
                         ::testing::Values(WindowEventCase{"key_in_wait", true, 0, true, true},
                                           WindowEventCase{"key_while_drawing", false, 0, false, true},
                                           WindowEventCase{"auto_repeat", true, 1, false, true},
                                           WindowEventCase{"shift_alone", true, 2, false, true},
                                           WindowEventCase{"close_in_wait", true, 3, true, false},
                                           WindowEventCase{"close_while_drawing", false, 3, false, false},
                                           WindowEventCase{"quit_in_wait", true, 4, true, false}),
                         [](const ::testing::TestParamInfo<WindowEventCase>& i) { return std::string(i.param.what); });

TEST_F(DummyWindow, KeepsTheLastPlotAfterItsKeyAndComesBackAfterBeingClosed)
{
    display->plot_begins(canvas);
    draw_halves(canvas, 4, 1);
    display->show(canvas);
    display->plot_ends();
    std::vector<std::uint32_t> image;
    int w, h;
    ASSERT_TRUE(platform::read_window(*display, image, w, h));
    EXPECT_EQ(image[0], 0xAA0000u);
    EXPECT_EQ(image[w - 1], 0x0000AAu);
    push_window_event(SDL_WINDOWEVENT_CLOSE);
    EXPECT_FALSE(display->pump_events());  // no key wait: the window just goes
    EXPECT_FALSE(platform::read_window(*display, image, w, h));
    canvas.clear(0);
    display->plot_begins(canvas);  // the next plot opens it again
    ASSERT_TRUE(platform::read_window(*display, image, w, h));
    EXPECT_EQ(image[0], 0x000000u);
}

// A window resized by the user shows the canvas at the largest whole scale that fits, centred on
// black (a window smaller than the canvas: DummyWindowShrunk).
struct ResizeCase {
    const char* name;
    int width, height;
    int scale, ox, oy;
};
// A failing case prints its name.
void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.name; }

class DummyWindowResized : public DummyWindow, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(DummyWindowResized, ShowsTheCanvasAtTheScaleThatFitsCentredOnBlack)
{
    const ResizeCase& c = GetParam();
    display->plot_begins(canvas);
    draw_test_picture(canvas);
    display->show(canvas);
    int x, y, w, h;
    std::uint32_t id = 0;
    ASSERT_TRUE(platform::window_geometry(*display, x, y, w, h, id));
    SDL_SetWindowSize(SDL_GetWindowFromID(id), c.width, c.height);
    display->pump_events();
    std::vector<std::uint32_t> image;
    ASSERT_TRUE(platform::read_window(*display, image, w, h));
    ASSERT_EQ(w, c.width);
    ASSERT_EQ(h, c.height);
    int bad = 0;
    for (int iy = 0; iy < h; iy++) {
        for (int ix = 0; ix < w; ix++) {
            int cx = ix - c.ox, cy = iy - c.oy;  // in the scaled canvas
            bool inside = cx >= 0 && cy >= 0 && cx < 640 * c.scale && cy < 480 * c.scale;
            std::uint32_t want = inside ? expected_rgb[canvas.at(cx / c.scale, cy / c.scale)] : 0x000000;
            std::uint32_t got = image[static_cast<std::size_t>(iy) * w + ix];
            if (got != want && ++bad <= 5)
                ADD_FAILURE() << "pixel (" << ix << ", " << iy << "): 0x" << std::hex << got << ", want 0x" << want;
        }
    }
    EXPECT_EQ(bad, 0);
    // it keeps up with the canvas at that scale
    canvas.set(639, 479, 12);
    display->show(canvas);
    ASSERT_TRUE(platform::read_window(*display, image, w, h));
    int ix = c.ox + 639 * c.scale, iy = c.oy + 479 * c.scale;
    if (ix >= 0 && iy >= 0 && ix < w && iy < h) {
        EXPECT_EQ(image[static_cast<std::size_t>(iy) * w + ix], 0xFF5555u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DummyWindowResized,
                         ::testing::Values(ResizeCase{"larger_not_a_multiple", 1500, 1000, 2, 110, 20},
                                           ResizeCase{"three_times", 1920, 1440, 3, 0, 0},
                                           ResizeCase{"just_under_twice", 1279, 960, 1, 319, 240}),
                         [](const ::testing::TestParamInfo<ResizeCase>& i) { return std::string(i.param.name); });

// A window smaller than the canvas (a tiling window manager makes one) shows the whole plot,
// shrunk to the largest 4:3 picture that fits, centred: every line of the frame and the grid in
// its place, and nothing cut off (it used to show the middle of the canvas, without the 0 dB
// label and the passband).
Canvas golden_canvas(const char* file);

struct ShrunkCase {
    const char* name;
    int width, height;   // the window
    int pw, ph, ox, oy;  // the picture in it
};
void PrintTo(const ShrunkCase& c, std::ostream* os) { *os << c.name; }

class DummyWindowShrunk : public DummyWindow, public ::testing::WithParamInterface<ShrunkCase> {};

TEST_P(DummyWindowShrunk, ShowsTheWholePlot)
{
    const ShrunkCase& c = GetParam();
    Canvas plot = golden_canvas("plot-001.png");
    display->plot_begins(plot);
    display->show(plot);
    int x, y, w, h;
    std::uint32_t id = 0;
    ASSERT_TRUE(platform::window_geometry(*display, x, y, w, h, id));
    SDL_SetWindowSize(SDL_GetWindowFromID(id), c.width, c.height);
    display->pump_events();
    std::vector<std::uint32_t> image;
    ASSERT_TRUE(platform::read_window(*display, image, w, h));
    ASSERT_EQ(w, c.width);
    ASSERT_EQ(h, c.height);
    auto at = [&](int px, int py) { return image[static_cast<std::size_t>(py + c.oy) * w + px + c.ox]; };
    for (const fir_test::PlotLine& line : fir_test::plot_lines()) {
        double seen = fir_test::line_coverage(line, c.pw, c.ph, 0, [&](int px, int py, int colour) {
            return at(px, py) == expected_rgb[colour];
        });
        EXPECT_GE(seen, line.dashed ? 0.45 : 0.85) << line.name;
    }
    // the green "0 dB" label left of the frame, and black around the picture
    int green = 0;
    for (int py = 0; py < c.ph / 4; py++)
        for (int px = 0; px < c.pw * 50 / 640; px++) green += at(px, py) == expected_rgb[10];
    EXPECT_GT(green, 0);
    if (c.ox > 0) {
        EXPECT_EQ(image[static_cast<std::size_t>(h / 2) * w], 0x000000u);
    }
    if (c.oy > 0) {
        EXPECT_EQ(image[static_cast<std::size_t>(w / 2)], 0x000000u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DummyWindowShrunk,
                         ::testing::Values(ShrunkCase{"tiled_400x300", 400, 300, 400, 300, 0, 0},
                                           ShrunkCase{"wide_600x400", 600, 400, 533, 399, 33, 0},
                                           ShrunkCase{"narrow_320x800", 320, 800, 320, 240, 0, 280}),
                         [](const ::testing::TestParamInfo<ShrunkCase>& i) { return std::string(i.param.name); });

// The title names the design once its plot is complete: the cutoffs as typed (the shortest
// decimal of the float), both of them for a band design.
struct TitleCase {
    designs::Design design;
    const char* title;
};

TEST_F(DummyWindow, NamesTheDesignInItsTitle)
{
    const TitleCase cases[] = {
        {{"low-pass", false, 21, 1.0f, 0, 1, nullptr}, "fir: low-pass, length 21, cutoff 1"},
        {{"high-pass", false, 20, 1.2f, 0, 1, nullptr}, "fir: high-pass, length 20, cutoff 1.2"},
        {{"band-pass", true, 31, 0.8f, 1.6f, 1, nullptr}, "fir: band-pass, length 31, cutoffs 0.8 and 1.6"},
        {{"band-reject", true, 40, 1.0f, 2.0f, 1, nullptr}, "fir: band-reject, length 40, cutoffs 1 and 2"},
        {{"low-pass", false, 0, 0.1f, 0, 0, nullptr}, "fir: low-pass, length 0, cutoff 0.1"},
        {{"low-pass", false, 200, 3.4028235e38f, 0, 1, nullptr}, "fir: low-pass, length 200, cutoff 3.4028235e+38"},
        // the shortest text, as the saved files write it: nine digits beat an exponent
        {{"high-pass", false, 21, 240823472.0f, 0, 1, nullptr}, "fir: high-pass, length 21, cutoff 240823472"},
        {{"band-pass", true, 31, 1e-7f, 2.5e9f, 1, nullptr}, "fir: band-pass, length 31, cutoffs 1e-07 and 2.5e+09"},
    };
    for (const TitleCase& c : cases) {
        display->plot_begins(canvas);
        int x, y, w, h;
        std::uint32_t id = 0;
        ASSERT_TRUE(platform::window_geometry(*display, x, y, w, h, id));
        platform::Plot plot;
        plot.number = 1;
        plot.canvas = &canvas;
        plot.title = designs::design_title(c.design);
        display->plot_complete(plot);
        EXPECT_STREQ(SDL_GetWindowTitle(SDL_GetWindowFromID(id)), c.title);
        display->plot_ends();
    }
}

// When SDL cannot open a window at the first plot, the plots go to the fallback display, from
// that plot on, after one line that says so.
TEST(WindowFallback, WhenNoWindowOpensThePlotsGoOnWithoutOneAndOneLineSaysSo)
{
    platform::WindowOptions options;
    options.drivers = {"no-such-driver"};
    int made = 0;
    options.fallback = [&made] {
        made++;
        return platform::make_none_display();
    };
    std::string why;
    auto display = platform::make_window_display(platform::Environment{}, options, why);
    ASSERT_NE(display, nullptr) << why;
    EXPECT_STREQ(display->name(), "window");  // nothing tried before the first plot
    EXPECT_EQ(made, 0);
    std::stringstream err;
    std::streambuf* old = std::cerr.rdbuf(err.rdbuf());
    Canvas canvas;
    display->plot_begins(canvas);
    display->show(canvas);
    display->plot_ends();
    display->plot_begins(canvas);
    display->plot_ends();
    std::cerr.rdbuf(old);
    EXPECT_EQ(made, 1);
    EXPECT_STREQ(display->name(), "none");
    std::string text = err.str();
    EXPECT_EQ(text.rfind("fir: cannot open a window (SDL's no-such-driver driver: ", 0), 0u) << text;
    EXPECT_NE(text.find("); plots are not shown from now on\n"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    display->close();
}

// ---- the window on a real X server ----

class XvfbWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        FIR_REQUIRE_TOOL("/usr/bin/Xvfb");
        ASSERT_TRUE(server_.start()) << "Xvfb did not start";
        display_name_ = server_.name();
        env_.set("DISPLAY", display_name_.c_str());
        env_.set("WAYLAND_DISPLAY", nullptr);
        env_.set("SDL_VIDEODRIVER", "dummy");  // must be overridden: only x11 and wayland are tried
    }
    void TearDown() override
    {
        if (display) display->close();
        display.reset();
        server_.stop();
    }
    // The root window as 0xRRGGBB, grabbed with xwd and converted by netpbm (8 bits a channel).
    bool screenshot(std::vector<std::uint32_t>& image, int& width, int& height)
    {
        fir_test::PipeResult shot =
            fir_test::run_command("xwd -root -display " + display_name_ + " | xwdtopnm | pnmdepth 255");
        if (shot.status != 0) return false;
        const std::string& data = shot.out;
        // P6, width, height, maxval, separated by blanks and # comments, then one blank
        std::size_t at = 0;
        int fields[4] = {};
        for (int i = 0; i < 4; i++) {
            for (;;) {
                while (at < data.size() && std::isspace(static_cast<unsigned char>(data[at]))) at++;
                if (at < data.size() && data[at] == '#') {
                    at = data.find('\n', at);
                    if (at == std::string::npos) return false;
                    continue;
                }
                break;
            }
            if (i == 0) {
                if (data.compare(at, 2, "P6") != 0) return false;
                at += 2;
                continue;
            }
            std::size_t end = at;
            while (end < data.size() && std::isdigit(static_cast<unsigned char>(data[end]))) end++;
            if (end == at) return false;
            fields[i] = std::atoi(data.substr(at, end - at).c_str());
            at = end;
        }
        at++;
        width = fields[1];
        height = fields[2];
        if (fields[3] != 255) return false;
        if (data.size() < at + static_cast<std::size_t>(width) * height * 3) return false;
        image.resize(static_cast<std::size_t>(width) * height);
        for (std::size_t i = 0; i < image.size(); i++) {
            auto p = reinterpret_cast<const unsigned char*>(data.data() + at + 3 * i);
            image[i] = static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
        }
        return true;
    }
    fir_test::XServer server_;
    std::string display_name_;
    EnvGuard env_;
    std::unique_ptr<PlotDisplay> display;
};

TEST_F(XvfbWindow, AutomaticChoosesTheWindowAndTheScreenShowsTheCanvas)
{
    platform::Environment env = platform::actual_environment();
    env.stdout_is_terminal = false;
    std::string why;
    display = platform::open_display(platform::DisplayKind::automatic, env, why);
    ASSERT_NE(display, nullptr) << why;
    ASSERT_STREQ(display->name(), "window");
    Canvas canvas;
    display->plot_begins(canvas);
    draw_test_picture(canvas);
    display->show(canvas);
    int x = 0, y = 0, w = 0, h = 0;
    std::uint32_t id;
    ASSERT_TRUE(platform::window_geometry(*display, x, y, w, h, id));
    // largest integer scale within 90% of 1600 x 1200
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 960);
    // the server maps and draws the window in its own time: look again until it does
    std::vector<std::uint32_t> image;
    int sw = 0, sh = 0;
    bool matched = false;
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(fir_test::kHangMs);
         !matched && std::chrono::steady_clock::now() < deadline;) {
        display->pump_events();
        display->show(canvas);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(screenshot(image, sw, sh));
        platform::window_geometry(*display, x, y, w, h, id);
        matched = image[static_cast<std::size_t>(y + 2 * 470) * sw + x + 2 * 630] == 0xFFFFFFu &&
                  image[static_cast<std::size_t>(y + 2 * 10) * sw + x + 2 * 170] == 0x0000AAu;
    }
    ASSERT_TRUE(matched) << "the window never showed the picture";
    EXPECT_EQ(mismatches(image, sw, sh, x, y, 2, canvas), 0);
}

// ---- the terminal, interpreted by libvterm ----

// Captures what is written to std::cout.
class CoutCapture {
public:
    CoutCapture() : old_(std::cout.rdbuf(buffer_.rdbuf())) {}
    ~CoutCapture() { std::cout.rdbuf(old_); }
    std::string take()
    {
        std::string s = buffer_.str();
        buffer_.str("");
        return s;
    }

private:
    std::ostringstream buffer_;
    std::streambuf* old_;
};

// A symbol display of `columns` x `rows` cells of 8 x 16 pixels, for TERM=`term` (the
// 16 ANSI colours for plain xterm) and the other variables given.
std::unique_ptr<PlotDisplay> symbol_display(int columns, int rows, const char* term = "xterm",
                                        std::vector<std::pair<std::string, std::string>> more = {})
{
    platform::TerminalOptions options;
    options.columns = columns;
    options.rows = rows;
    options.pixels_allowed = false;
    std::string why;
    more.push_back({"TERM", term});
    auto d = platform::make_terminal_display(platform::make_environment(more, true), options, why);
    EXPECT_NE(d, nullptr) << why;
    return d;
}

Canvas golden_canvas(const char* file)
{
    fir_test::IndexedImage image;
    std::string error;
    Canvas canvas;
    EXPECT_TRUE(fir_test::read_indexed_png(std::string(FIR_TEST_DATA) + "/golden/" + file, image, error)) << error;
    for (int y = 0; y < image.height && y < platform::canvas_height; y++)
        for (int x = 0; x < image.width && x < platform::canvas_width; x++)
            canvas.set(x, y, image.pixels[static_cast<std::size_t>(y) * image.width + x]);
    return canvas;
}

TEST(TerminalSymbols, HalvesComeOutRedAndBlueInTheAlternateScreen)
{
    CoutCapture out;
    VtermScreen term(25, 80);
    auto d = symbol_display(80, 25);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->name(), "terminal (symbols)");
    Canvas canvas;
    d->plot_begins(canvas);
    std::string begin = out.take();
    term.feed(begin);
    EXPECT_TRUE(term.altscreen());
    EXPECT_FALSE(term.cursor_visible());
    EXPECT_LT(begin.size(), 40u);  // the empty canvas is not drawn
    draw_halves(canvas, 4, 1);
    d->show(canvas);
    term.feed(out.take());
    // 25 rows of 67 columns keep the 4:3 shape with cells twice as tall as wide
    for (int row = 0; row < 25; row++) {
        EXPECT_EQ(term.colour(row, 0), 1) << "row " << row;    // ANSI red
        EXPECT_EQ(term.colour(row, 32), 1) << "row " << row;
        EXPECT_EQ(term.colour(row, 34), 4) << "row " << row;   // ANSI blue
        EXPECT_EQ(term.colour(row, 66), 4) << "row " << row;
    }
    d->plot_ends();
    std::string leave = out.take();
    term.feed(leave);
    EXPECT_FALSE(term.altscreen());
    EXPECT_TRUE(term.cursor_visible());
    EXPECT_NE(leave.find("\x1b[?1049l"), std::string::npos);
    d->close();
    EXPECT_EQ(out.take(), "");  // already left
}

TEST(TerminalSymbols, EachColourMapsToTheTerminalsOwnPaletteWithSixteenColours)
{
    CoutCapture out;
    VtermScreen term(25, 80);
    auto d = symbol_display(80, 25);
    ASSERT_NE(d, nullptr);
    Canvas canvas;
    draw_stripes(canvas);
    d->plot_begins(canvas);
    d->show(canvas);
    term.feed(out.take());
    // black, blue, green, cyan, red, magenta, brown, light grey, dark grey, then the bright ones:
    // the ANSI order is black, red, green, yellow, blue, magenta, cyan, white
    const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int c = 0; c < 16; c++) {
        int col = (40 * c + 20) * 67 / 640;  // the middle of stripe c
        EXPECT_EQ(term.colour(12, col), ansi[c]) << "colour " << c << " at column " << col;
    }
}

// With the 8 colours of GNU screen's and tmux's own entries: each colour the nearest of the 8,
// the bright ones their dim kin; brown, the grid's, whose nearest are the yellow and the red of
// the two traces, magenta, which no trace has.
struct EightColourCase {
    const char* name;
    const char* term;
    const char* multiplexer;  // the variable it sets
};
// A failing case prints its name.
void PrintTo(const EightColourCase& c, std::ostream* os) { *os << c.name; }

class TerminalEightColours : public ::testing::TestWithParam<EightColourCase> {};

TEST_P(TerminalEightColours, EachColourItsNearestAndBrownApartFromBothTraces)
{
    const EightColourCase& c = GetParam();
    CoutCapture out;
    VtermScreen term(25, 80);
    auto d = symbol_display(80, 25, c.term, {{c.multiplexer, "1"}});
    ASSERT_NE(d, nullptr);
    Canvas canvas;
    draw_stripes(canvas);
    d->plot_begins(canvas);
    d->show(canvas);
    term.feed(out.take());
    // canvas: black, blue, green, cyan, red, magenta, brown, light grey, dark grey, light blue,
    // light green, light cyan, light red, light magenta, yellow, white; ANSI: 0 black, 1 red,
    // 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white
    const int ansi[16] = {0, 4, 2, 6, 1, 5, 5, 7, 7, 4, 2, 6, 1, 5, 3, 7};
    for (int colour = 0; colour < 16; colour++) {
        int col = (40 * colour + 20) * 67 / 640;  // the middle of its stripe
        EXPECT_EQ(term.colour(12, col), ansi[colour]) << "colour " << colour << " at column " << col;
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalEightColours,
                         ::testing::Values(EightColourCase{"screen", "screen", "STY"},
                                           EightColourCase{"screen_bce", "screen-bce", "STY"},
                                           EightColourCase{"tmux", "tmux", "TMUX"}),
                         [](const ::testing::TestParamInfo<EightColourCase>& i) { return std::string(i.param.name); });

// With more colours than the 16 the terminal may have redefined: the palette's own RGB.
struct ColourDepthCase {
    const char* name;
    const char* term;
    const char* colorterm;
    bool direct;                     // RGB, else an index of the xterm palette
    std::uint32_t brown, yellow;     // what brown (6) and yellow (14) come out as
};
// A failing case prints its name.
void PrintTo(const ColourDepthCase& c, std::ostream* os) { *os << c.name; }

class TerminalSymbolColours : public ::testing::TestWithParam<ColourDepthCase> {};

TEST_P(TerminalSymbolColours, BrownStaysBrown)
{
    const ColourDepthCase& c = GetParam();
    CoutCapture out;
    std::vector<std::pair<std::string, std::string>> more;
    if (c.colorterm) more.push_back({"COLORTERM", c.colorterm});
    auto d = symbol_display(80, 25, c.term, more);
    ASSERT_NE(d, nullptr);
    Canvas canvas;
    draw_stripes(canvas);
    d->plot_begins(canvas);
    d->show(canvas);
    std::string frame = out.take();
    // each stripe's colour, as the frame sets it for the stripe's middle cell
    VtermScreen term(25, 80);
    term.feed(frame);
    for (int stripe : {6, 14}) {
        int col = (40 * stripe + 20) * 67 / 640;
        std::uint32_t want = stripe == 6 ? c.brown : c.yellow;
        std::uint32_t got = c.direct ? term.rgb(12, col) : static_cast<std::uint32_t>(term.index(12, col));
        EXPECT_EQ(got, want) << "colour " << stripe << std::hex << " 0x" << got;
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, TerminalSymbolColours,
                         ::testing::Values(ColourDepthCase{"xterm256", "xterm-256color", nullptr, false, 130, 227},
                                           ColourDepthCase{"true_colour", "xterm-256color", "truecolor", true, 0xAA5500, 0xFFFF55}),
                         [](const ::testing::TestParamInfo<ColourDepthCase>& i) { return std::string(i.param.name); });

TEST(TerminalSymbols, EveryLineOfAPlotShowsInItsCells)
{
    CoutCapture out;
    VtermScreen term(24, 80);
    auto d = symbol_display(80, 24);
    ASSERT_NE(d, nullptr);
    Canvas canvas = golden_canvas("plot-001.png");
    d->plot_begins(canvas);
    d->show(canvas);
    term.feed(out.take());
    // 24 rows of 64 columns; the palette's brown is ANSI 3, cyan ANSI 6
    const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (const fir_test::PlotLine& line : fir_test::plot_lines()) {
        double seen = fir_test::line_coverage(line, 64, 24, 0, [&](int x, int y, int colour) {
            return term.shows(y, x, ansi[colour]);
        });
        EXPECT_GE(seen, 0.85) << line.name;
    }
}

TEST(TerminalSymbols, ALocaleThatIsNotUtf8GetsAsciiOnly)
{
    CoutCapture out;
    auto d = symbol_display(80, 24, "xterm", {{"LANG", "C"}});
    ASSERT_NE(d, nullptr);
    Canvas canvas = golden_canvas("plot-003.png");
    d->plot_begins(canvas);
    d->show(canvas);
    d->plot_ends();
    std::string all = out.take();
    ASSERT_GT(all.size(), 2000u);
    for (std::size_t i = 0; i < all.size(); i++)
        ASSERT_LT(static_cast<unsigned char>(all[i]), 0x80) << "byte " << i;
    // and the plot is still there: brown grid symbols on many cells
    VtermScreen term(24, 80);
    term.feed(all.substr(0, all.find("\x1b[?1049l")));
    int brown = 0;
    for (int row = 0; row < 24; row++)
        for (int col = 0; col < 64; col++) brown += term.shows(row, col, 3);
    EXPECT_GT(brown, 150);
}

TEST(TerminalSymbols, RedrawsOnResizeOnlyWhileThePlotIsOnTheScreen)
{
    CoutCapture out;
    auto d = symbol_display(80, 25);
    ASSERT_NE(d, nullptr);
    Canvas canvas;
    d->terminal_resized();
    d->canvas_changed(canvas);
    EXPECT_EQ(out.take(), "");  // no plot: nothing written
    d->plot_begins(canvas);
    out.take();
    d->terminal_resized();
    std::string redraw = out.take();
    EXPECT_NE(redraw.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(redraw.find("\x1b[H"), std::string::npos);
    d->plot_ends();
    out.take();
    d->terminal_resized();
    EXPECT_EQ(out.take(), "");
}

// Runs `f` with file descriptor 1 going to a pipe, and returns what was written there.
template <typename F>
std::string fd1_output(F f)
{
    std::cout.flush();
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    int saved = dup(1);
    dup2(fds[1], 1);
    f();
    dup2(saved, 1);
    ::close(saved);
    ::close(fds[1]);
    std::string s;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    return s;
}

TEST(TerminalSymbols, TheRestorerLeavesTheAlternateScreenOnlyWhileAPlotIsInIt)
{
    CoutCapture out;
    auto d = symbol_display(80, 25);
    ASSERT_NE(d, nullptr);
    Canvas canvas;
    EXPECT_EQ(fd1_output([&] { platform::restorer::restore_now(); }), "");
    d->plot_begins(canvas);
    EXPECT_EQ(fd1_output([&] { platform::restorer::restore_now(); }), "\x1b[0m\x1b[?1049l\x1b[?25h");
    d->plot_ends();
    EXPECT_EQ(fd1_output([&] { platform::restorer::restore_now(); }), "");
}

// Which graphics the terminal has, from its environment.
struct DetectCase {
    const char* name;
    const char* env1;
    const char* env2;
    platform::TerminalGraphics want;
    const char* introducer;  // how a pixel frame begins
};
// A failing case prints its name.
void PrintTo(const DetectCase& c, std::ostream* os) { *os << c.name; }

class TerminalDetection : public ::testing::TestWithParam<DetectCase> {};

TEST_P(TerminalDetection, FindsTheTerminalsGraphicsAndDrawsWithThem)
{
    const DetectCase& c = GetParam();
    platform::Environment env;
    env.stdout_is_terminal = true;
    env.variables.push_back(c.env1);
    if (c.env2) env.variables.push_back(c.env2);
    EXPECT_EQ(platform::terminal_graphics(env), c.want);
    if (!c.introducer) return;
    platform::TerminalOptions options;
    options.columns = 80;
    options.rows = 25;
    options.cell_width = 10;
    options.cell_height = 20;
    std::string why;
    CoutCapture out;
    auto d = platform::make_terminal_display(env, options, why);
    ASSERT_NE(d, nullptr) << why;
    Canvas canvas;
    d->plot_begins(canvas);
    EXPECT_EQ(out.take().find(c.introducer), std::string::npos) << "a black first frame";
    draw_test_picture(canvas);
    d->show(canvas);
    std::string frame = out.take();
    EXPECT_NE(frame.find(c.introducer), std::string::npos) << c.name;
    // from reset attributes: no colour the console set shows around the picture
    EXPECT_EQ(frame.rfind("\x1b[0m", 0), 0u) << c.name;
    d->plot_ends();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalDetection,
    ::testing::Values(DetectCase{"kitty", "TERM=xterm-kitty", nullptr, platform::TerminalGraphics::kitty, "\x1b_G"},
                      DetectCase{"foot", "TERM=foot", nullptr, platform::TerminalGraphics::sixel, "\x1bP0;1;0q"},
                      DetectCase{"iterm2", "TERM_PROGRAM=iTerm.app", nullptr, platform::TerminalGraphics::iterm2,
                                 "\x1b]1337;File="},
                      DetectCase{"xterm", "TERM=xterm-256color", nullptr, platform::TerminalGraphics::symbols, nullptr},
                      DetectCase{"tmux", "TERM=tmux-256color", nullptr, platform::TerminalGraphics::symbols, nullptr},
                      DetectCase{"tmux_inside_konsole", "TMUX=/tmp/tmux-0/default,1,0", "KONSOLE_VERSION=230804",
                                 platform::TerminalGraphics::symbols, nullptr},
                      DetectCase{"screen_inside_kitty", "TERM=screen", "KITTY_WINDOW_ID=1", platform::TerminalGraphics::symbols, nullptr},
                      DetectCase{"dumb", "TERM=dumb", nullptr, platform::TerminalGraphics::none, nullptr}),
    [](const ::testing::TestParamInfo<DetectCase>& i) { return std::string(i.param.name); });

// ---- kitty: the picture as PNG, placed in cells ----

// The kitty graphics commands of `out`: the control keys of each and the payload of all,
// base64-decoded.
struct KittyCommands {
    std::vector<std::string> controls;
    std::string data;
};
KittyCommands kitty_commands(const std::string& out)
{
    KittyCommands k;
    std::string payload;
    for (std::size_t at = out.find("\x1b_G"); at != std::string::npos; at = out.find("\x1b_G", at + 1)) {
        std::size_t end = out.find("\x1b\\", at);
        if (end == std::string::npos) break;
        std::string body = out.substr(at + 3, end - at - 3);
        std::size_t semi = body.find(';');
        k.controls.push_back(body.substr(0, semi));
        if (semi != std::string::npos) payload += body.substr(semi + 1);
    }
    gsize n = 0;
    guchar* bytes = g_base64_decode(payload.c_str(), &n);
    k.data.assign(reinterpret_cast<char*>(bytes), n);
    g_free(bytes);
    return k;
}

std::unique_ptr<PlotDisplay> kitty_display(int columns, int rows, int cell_w, int cell_h)
{
    platform::TerminalOptions options;
    options.columns = columns;
    options.rows = rows;
    options.cell_width = cell_w;
    options.cell_height = cell_h;
    std::string why;
    auto d = platform::make_terminal_display(platform::make_environment({{"TERM", "xterm-kitty"}}, true), options, why);
    EXPECT_NE(d, nullptr) << why;
    return d;
}

// Decodes a PNG in memory into colour numbers through the test's PNG reader.
bool decode_png(const std::string& png, fir_test::IndexedImage& image)
{
    char path[] = "/tmp/fir-kitty-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return false;
    bool ok = write(fd, png.data(), png.size()) == static_cast<ssize_t>(png.size());
    ::close(fd);
    std::string error;
    ok = ok && fir_test::read_indexed_png(path, image, error);
    unlink(path);
    return ok;
}

TEST(TerminalKitty, SendsTheWholeCanvasOnceAsPngPlacedInCells)
{
    CoutCapture out;
    auto d = kitty_display(80, 24, 9, 18);
    ASSERT_NE(d, nullptr);
    Canvas canvas = golden_canvas("plot-004.png");
    d->plot_begins(canvas);
    d->show(canvas);
    std::string frame = out.take();
    EXPECT_LT(frame.size(), 60000u);  // a few kilobytes, not the 1.25 MB of raw pixels
    KittyCommands k = kitty_commands(frame);
    ASSERT_FALSE(k.controls.empty());
    // 23 rows (one kept free below) of 18 pixels hold 414 rows: 552 x 414 is 61.3 columns
    EXPECT_NE(k.controls[0].find("a=T,f=100"), std::string::npos) << k.controls[0];
    EXPECT_NE(k.controls[0].find(",c=62,r=23,"), std::string::npos) << k.controls[0];
    fir_test::IndexedImage image;
    ASSERT_TRUE(decode_png(k.data, image));
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 480);
    EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), canvas.data()));
    d->plot_ends();
    EXPECT_NE(out.take().find("\x1b_Ga=d"), std::string::npos);  // kitty drops the picture
}

// kitty frees a picture when a clear of the screen leaves it without a placement; placing its
// id again then shows nothing (and q=2 hides the error).  Whatever clears the plot's screen must
// be followed by the whole picture.
struct KittyClearCase {
    const char* name;
    bool stop;  // a stop and continue (the screen is left and taken again), else a resize
};

void PrintTo(const KittyClearCase& c, std::ostream* os) { *os << c.name; }

class TerminalKittyCleared : public ::testing::TestWithParam<KittyClearCase> {};

TEST_P(TerminalKittyCleared, SendsThePictureAgainAfterTheClear)
{
    CoutCapture out;
    auto d = kitty_display(80, 24, 9, 18);
    ASSERT_NE(d, nullptr);
    Canvas canvas = golden_canvas("plot-004.png");
    d->plot_begins(canvas);
    d->show(canvas);
    out.take();
    if (GetParam().stop)
        ASSERT_TRUE(d->resumed());
    else
        d->terminal_resized();
    std::string again = out.take();
    std::size_t clear = again.rfind("\x1b[2J");
    ASSERT_NE(clear, std::string::npos) << "no clear";
    KittyCommands k = kitty_commands(again.substr(clear));
    ASSERT_FALSE(k.controls.empty()) << "nothing shown after the clear";
    EXPECT_NE(k.controls[0].find("a=T,f=100"), std::string::npos) << k.controls[0];
    EXPECT_NE(k.controls[0].find(",c=62,r=23,"), std::string::npos) << k.controls[0];
    fir_test::IndexedImage image;
    ASSERT_TRUE(decode_png(k.data, image));
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 480);
    EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), canvas.data()));
    d->plot_ends();
}

INSTANTIATE_TEST_SUITE_P(Cases, TerminalKittyCleared,
                         ::testing::Values(KittyClearCase{"resize", false}, KittyClearCase{"stop_and_continue", true}),
                         [](const ::testing::TestParamInfo<KittyClearCase>& i) { return std::string(i.param.name); });

TEST(TerminalKitty, ATerminalLessThanHalfTheCanvasGetsAPictureShrunkWithItsLines)
{
    CoutCapture out;
    auto d = kitty_display(40, 12, 8, 16);
    ASSERT_NE(d, nullptr);
    Canvas canvas = golden_canvas("plot-001.png");
    d->plot_begins(canvas);
    d->show(canvas);
    KittyCommands k = kitty_commands(out.take());
    ASSERT_FALSE(k.controls.empty());
    fir_test::IndexedImage image;
    ASSERT_TRUE(decode_png(k.data, image));
    // 11 rows of 16 pixels: 176 rows, 234 x 176 in 30 columns of 8
    EXPECT_EQ(image.width, 240);
    EXPECT_EQ(image.height, 176);
    for (const fir_test::PlotLine& line : fir_test::plot_lines()) {
        double seen = fir_test::line_coverage(line, image.width, image.height, 0, [&](int x, int y, int colour) {
            return image.pixels[static_cast<std::size_t>(y) * image.width + x] == colour;
        });
        EXPECT_GE(seen, line.dashed ? 0.45 : 0.85) << line.name;
    }
    d->plot_ends();
}

TEST(TerminalKitty, APlotThatGrowsIsSentNoFasterThanTheRefreshClock)
{
    CoutCapture out;
    auto d = kitty_display(80, 24, 9, 18);
    ASSERT_NE(d, nullptr);
    Canvas canvas;
    d->plot_begins(canvas);
    std::size_t frames = 0;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 200; i++) {
        canvas.set(i, 100, 14);
        d->canvas_changed(canvas);
    }
    frames += kitty_commands(out.take()).controls.size() > 0;
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (ms < 90) {
        EXPECT_EQ(frames, 0u);  // the first frame waits a refresh interval
    }
    d->show(canvas);
    EXPECT_FALSE(kitty_commands(out.take()).controls.empty());
    d->plot_ends();
}

// ---- choosing a display ----

struct ChoiceCase {
    const char* name;
    platform::DisplayKind kind;
    bool stdout_is_terminal;
    const char* term;
    const char* want_name;  // null: refused
    const char* want_why;
};
// A failing case prints its name.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class DisplayChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(DisplayChoice, WithoutADisplayServer)
{
    const ChoiceCase& c = GetParam();
    platform::Environment de = platform::make_environment({{"TERM", c.term}}, c.stdout_is_terminal);
    std::string why;
    CoutCapture out;
    auto d = platform::open_display(c.kind, de, why);
    if (c.want_name) {
        ASSERT_NE(d, nullptr) << why;
        EXPECT_STREQ(d->name(), c.want_name);
    } else {
        EXPECT_EQ(d, nullptr);
        EXPECT_EQ(why, c.want_why);
    }
    EXPECT_EQ(out.take(), "");  // choosing writes nothing
}

using K = platform::DisplayKind;
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayChoice,
    ::testing::Values(
        ChoiceCase{"none", K::none, false, "xterm-256color", "none", ""},
        ChoiceCase{"terminal_not_a_tty", K::terminal, false, "xterm-kitty", nullptr,
                   "cannot show plots in the terminal: standard output is not a terminal"},
        ChoiceCase{"window_no_server", K::window, false, "xterm-256color", nullptr,
                   "cannot open a window: no display server (DISPLAY and WAYLAND_DISPLAY are unset)"},
        ChoiceCase{"auto_not_a_tty", K::automatic, false, "xterm-kitty", "none", ""},
        ChoiceCase{"auto_kitty", K::automatic, true, "xterm-kitty", "terminal (kitty)", ""},
        ChoiceCase{"auto_symbols", K::automatic, true, "xterm-256color", "terminal (symbols)", ""},
        ChoiceCase{"auto_dumb", K::automatic, true, "dumb", "none", ""},
        ChoiceCase{"terminal_symbols", K::terminal, true, "xterm-256color", "terminal (symbols)", ""},
        ChoiceCase{"terminal_sixel", K::terminal, true, "foot", "terminal (sixel)", ""},
        ChoiceCase{"terminal_dumb", K::terminal, true, "dumb", nullptr,
                   "cannot show plots in the terminal: TERM=dumb has no colours"}),
    [](const ::testing::TestParamInfo<ChoiceCase>& i) { return std::string(i.param.name); });

// TERM=dumb on a terminal: nothing can be shown, so the key wait gets a line saying so, and
// where the plot was saved.
TEST(DisplayChoice, ATerminalThatCannotShowAPlotSaysSoDuringItsKeyWait)
{
    for (const char* dir : {"", "out"}) {
        std::string why;
        CoutCapture out;
        auto d = platform::open_display(K::automatic, platform::make_environment({{"TERM", "dumb"}}, true, true), why, dir);
        ASSERT_NE(d, nullptr);
        EXPECT_STREQ(d->name(), "none");
        Canvas canvas;
        platform::Plot plot;
        plot.number = 3;
        plot.canvas = &canvas;
        d->plot_begins(canvas);
        d->plot_complete(plot);
        d->plot_ends();
        std::string note = out.take();
        EXPECT_EQ(note, *dir ? "\nPLOT NOT SHOWN HERE, SAVED AS out/plot-003.png. PRESS A KEY.\n"
                             : "\nTHE PLOT CANNOT BE SHOWN ON THIS TERMINAL. PRESS ANY KEY TO GO BACK.\n");
    }
    // not on a terminal, and when none was asked for: nothing
    for (bool terminal : {false, true}) {
        std::string why;
        CoutCapture out;
        auto d = platform::open_display(terminal ? K::none : K::automatic,
                                        platform::make_environment({{"TERM", "dumb"}}, terminal), why, "out");
        Canvas canvas;
        platform::Plot plot;
        plot.canvas = &canvas;
        d->plot_complete(plot);
        EXPECT_EQ(out.take(), "");
    }
}

TEST(DisplayChoice, AServerThatDoesNotAnswerIsGivenUpQuickly)
{
    // no such local display; an unreachable host
    for (const std::string& name : {fir_test::unused_x_display(), std::string("192.0.2.1:0")}) {
        auto start = std::chrono::steady_clock::now();
        std::string why;
        auto d = platform::make_window_display(platform::make_environment({{"DISPLAY", name}}, false),
                                               platform::WindowOptions{}, why);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(d, nullptr) << name;
        std::string want = std::string("cannot open a window: the X display ") + name + " does not answer";
        EXPECT_EQ(why.rfind(want, 0), 0u) << why;
        EXPECT_LT(seconds, 3.0) << name;
    }
}

// The program itself: a forced display that cannot open stops it before the menu.
TEST(DisplayChoice, TheProgramSaysWhyAndExitsWithStatusTwo)
{
    struct {
        const char* option;
        const char* message;
    } cases[] = {
        {"--display=terminal", "fir: cannot show plots in the terminal: standard output is not a terminal\n"},
        {"--display=window", "fir: cannot open a window: no display server (DISPLAY and WAYLAND_DISPLAY are unset)\n"},
    };
    for (const auto& c : cases) {
        std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + FIR_BINARY + " " + c.option +
                          " </dev/null >/dev/null";
        fir_test::PipeResult r = fir_test::run_command(cmd);
        EXPECT_EQ(r.status, 2) << c.option;
        EXPECT_EQ(r.err, c.message);
    }
}

}  // namespace

namespace {

// The order `automatic` tries the displays in, for every combination of what the world offers.
TEST(DisplayChoice, AutomaticTriesPixelsThenAWindowThenSymbolsThenNone)
{
    using C = platform::DisplayChoice;
    using G = platform::TerminalGraphics;
    struct Case {
        const char* name;
        bool tty;
        G terminal;
        bool server;
        std::vector<C> order;
    } cases[] = {
        {"kitty_and_a_server", true, G::kitty, true, {C::terminal_pixels, C::window, C::terminal_symbols, C::none}},
        {"sixel_no_server", true, G::sixel, false, {C::terminal_pixels, C::terminal_symbols, C::none}},
        {"iterm2_no_server", true, G::iterm2, false, {C::terminal_pixels, C::terminal_symbols, C::none}},
        {"symbols_and_a_server", true, G::symbols, true, {C::window, C::terminal_symbols, C::none}},
        {"symbols_no_server", true, G::symbols, false, {C::terminal_symbols, C::none}},
        {"dumb_and_a_server", true, G::none, true, {C::window, C::none}},
        {"dumb_no_server", true, G::none, false, {C::none}},
        {"pipe_and_a_server", false, G::kitty, true, {C::window, C::none}},
        {"pipe_no_server", false, G::kitty, false, {C::none}},
    };
    for (const Case& c : cases) {
        platform::Capabilities caps;
        caps.stdout_is_terminal = c.tty;
        caps.terminal = c.terminal;
        caps.display_server = [server = c.server] { return server; };
        EXPECT_EQ(platform::automatic_order(caps), c.order) << c.name;
    }
}

}  // namespace

// chafa's canvas is made while the dialogue runs and its pictures are drawn on its own threads:
// the first plot's frame is the same bytes as the same plot drawn later by a display that has
// drawn another first, in every colour mode, and a display closed before any plot waits for
// that work.  The threads chafa started hold every signal blocked.
struct SameFrameCase {
    const char* name;
    const char* term;
    std::vector<std::pair<std::string, std::string>> more;
    int columns, rows;
};
// A failing case prints its name.
void PrintTo(const SameFrameCase& c, std::ostream* os) { *os << c.name; }

class TerminalSymbolFrames : public ::testing::TestWithParam<SameFrameCase> {};

TEST_P(TerminalSymbolFrames, TheFirstPlotIsDrawnAsALaterOne)
{
    const SameFrameCase& c = GetParam();
    CoutCapture out;
    auto frame = [&](PlotDisplay& d, const Canvas& canvas) {
        d.plot_begins(canvas);
        out.take();
        d.show(canvas);
        std::string f = out.take();
        d.plot_ends();
        out.take();
        return f;
    };
    Canvas plot = golden_canvas("plot-001.png"), other = golden_canvas("plot-004.png");
    auto first = symbol_display(c.columns, c.rows, c.term, c.more);
    auto later = symbol_display(c.columns, c.rows, c.term, c.more);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(later, nullptr);
    std::string f1 = frame(*first, plot);
    EXPECT_GT(f1.size(), 1000u);
    EXPECT_NE(frame(*later, other), f1);
    EXPECT_EQ(frame(*later, plot), f1);
    EXPECT_EQ(frame(*first, plot), f1);
    // every thread but this one has the signals the program handles blocked
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        if (task.path().filename() == std::to_string(getpid())) continue;
        std::ifstream status(task.path() / "status");
        std::string line;
        unsigned long long blocked = 0;
        bool read = false, ending = false;
        while (std::getline(status, line)) {
            if (line.rfind("SigBlk:", 0) == 0) {
                blocked = std::stoull(line.substr(7), nullptr, 16);
                read = true;
            }
            if (line.rfind("State:", 0) == 0) ending = line.find_first_of("XZ", 6) != std::string::npos;
        }
        if (!read || ending) continue;  // a thread that is ending (chafa's workers come and go)
        for (int sig : {SIGINT, SIGTERM, SIGWINCH, SIGTSTP, SIGCONT, SIGCHLD, SIGHUP})
            EXPECT_TRUE(blocked & (1ULL << (sig - 1))) << "thread " << task.path().filename() << " signal " << sig;
    }
    // opened and closed at once: the canvas being made is waited for
    symbol_display(c.columns, c.rows, c.term, c.more).reset();
}

INSTANTIATE_TEST_SUITE_P(
    Modes, TerminalSymbolFrames,
    ::testing::Values(SameFrameCase{"xterm256", "xterm-256color", {}, 80, 25},
                      SameFrameCase{"true_colour", "xterm-256color", {{"COLORTERM", "truecolor"}}, 80, 25},
                      SameFrameCase{"sixteen_large", "xterm", {}, 200, 60},
                      SameFrameCase{"eight", "linux", {}, 80, 24},
                      SameFrameCase{"ascii_small", "xterm", {{"LANG", "C"}}, 40, 12}),
    [](const ::testing::TestParamInfo<SameFrameCase>& i) { return std::string(i.param.name); });

// ---- the fallback display: a window lost during a plot ----

namespace {

// A display that goes when told, as a window whose server is killed: in a key wait it ends
// the wait itself at the next pump.
class GoingDisplay : public platform::YieldingDisplay {
public:
    void show(const Canvas&) override { key_wait_ = true; }
    void plot_ends() override { key_wait_ = false; }
    bool pump_events() override
    {
        if (!go_ || !why_.empty()) return false;
        why_ = "lost the connection to the X display :9";
        in_key_wait_ = key_wait_;
        return key_wait_;  // as if its window had been closed
    }
    const char* name() const override { return "window"; }
    const std::string& gone_why() const override { return why_; }
    bool gone_in_key_wait() const override { return in_key_wait_; }
    bool go_ = false;

private:
    std::string why_;
    bool key_wait_ = false, in_key_wait_ = false;
};

// What the display that takes over is asked to do, in order.
class TakingDisplay : public PlotDisplay {
public:
    TakingDisplay(std::vector<std::string>& log, bool shows) : log_(log), shows_(shows) {}
    void plot_begins(const Canvas&) override { log_.push_back("begins"); }
    void plot_complete(const platform::Plot& p) override { log_.push_back("complete " + p.title); }
    void show(const Canvas&) override { log_.push_back("show"); }
    void plot_ends() override { log_.push_back("ends"); }
    const char* name() const override { return shows_ ? "terminal" : "none"; }
    bool shows_plots() const override { return shows_; }

private:
    std::vector<std::string>& log_;
    bool shows_;
};

struct LostCase {
    const char* name;
    bool in_key_wait;  // the display goes during the plot's key wait, else while it is drawn
    bool next_shows;   // the display that takes over shows plots (a terminal), else none
    bool wait_ends;    // the pump that notices ends the key wait
    std::vector<std::string> next_does;
};

void PrintTo(const LostCase& c, std::ostream* os) { *os << c.name; }

class FallbackLost : public ::testing::TestWithParam<LostCase> {};

}  // namespace

// The plot the lost display showed goes on in the display that takes over: drawn there whole,
// with its title, when its key wait had begun, and that wait goes on for a key there; with
// nothing to show it on, the lost display's end of the wait stands.
TEST_P(FallbackLost, ThePlotMovesToTheDisplayThatTakesOver)
{
    const LostCase& c = GetParam();
    std::vector<std::string> log;
    auto going = std::make_unique<GoingDisplay>();
    GoingDisplay* first = going.get();
    auto d = platform::make_fallback_display(
        std::move(going), [&] { return std::make_unique<TakingDisplay>(log, c.next_shows); }, false);
    Canvas canvas;
    platform::Plot plot;
    plot.canvas = &canvas;
    plot.title = "fir: low-pass";
    d->plot_begins(canvas);
    if (c.in_key_wait) d->plot_complete(plot);
    first->go_ = true;
    EXPECT_EQ(d->pump_events(), c.wait_ends);
    if (!c.in_key_wait) d->plot_complete(plot);
    d->plot_ends();
    EXPECT_EQ(log, c.next_does);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FallbackLost,
    ::testing::Values(
        LostCase{"key_wait_to_terminal", true, true, false, {"begins", "complete fir: low-pass", "ends"}},
        LostCase{"key_wait_to_none", true, false, true, {}},
        LostCase{"drawing_to_terminal", false, true, false, {"begins", "complete fir: low-pass", "ends"}},
        LostCase{"drawing_to_none", false, false, false, {"begins", "complete fir: low-pass", "ends"}}),
    [](const ::testing::TestParamInfo<LostCase>& i) { return std::string(i.param.name); });
