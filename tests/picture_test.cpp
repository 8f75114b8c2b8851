// picture_test: the designer's picture: its ticks and labels, the names it takes (file kinds,
// sizes, views), and the files it writes read by the tools that load them (SVG by xmllint, PDF by
// pdfinfo, PNG by libpng) at three sizes, and the canvas it gives the displays.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "picture/plot.h"
#include "picture/ticks.h"
#include "support/require_tool.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "support/picture_files.h"

using namespace picture;
using namespace fir_test;

namespace {

using fir_test::pdfinfo_field;

TEST(PictureTicks, RoundStepsAndLabels)
{
    struct Case {
        double low, high;
        int most;
        double step;
    } cases[] = {{0, 24000, 10, 5000}, {0, 22050, 10, 5000}, {0, 1, 10, 0.1},    {0, 1, 4, 0.5},
                 {-120, 10, 8, 20},    {-0.03, 0.01, 5, 0.01}, {0, 2e7, 6, 5e6}, {49, 51, 4, 0.5}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(round_step(c.low, c.high, c.most), c.step) << c.low << " " << c.high;
    EXPECT_EQ(ticks_between(0, 24, 5), (std::vector<double>{0, 5, 10, 15, 20}));
    // a tick a rounding error outside the range still counts, and none reads "-0"
    EXPECT_EQ(ticks_between(-0.3, 0.30000000000000004, 0.1).size(), 7u);
    EXPECT_EQ(tick_label(-1e-17, 0.1), "0.0");
    EXPECT_EQ(tick_label(0.30000000000000004, 0.1), "0.3");
    EXPECT_EQ(tick_label(-0.01, 0.01), "-0.01");
    EXPECT_EQ(tick_label(20, 5), "20");
    EXPECT_EQ(tick_label(0.25, 0.25), "0.25");
    EXPECT_EQ(log_ticks(10, 1000), (std::vector<double>{10, 20, 50, 100, 200, 500, 1000}));
    EXPECT_EQ(log_ticks(1, 1e5), (std::vector<double>{1, 10, 100, 1000, 1e4, 1e5}));
}

TEST(PictureTicks, FrequencyUnits)
{
    struct Case {
        double hz;
        const char* unit;
    } cases[] = {{500, "Hz"}, {999, "Hz"}, {24000, "kHz"}, {2e7, "MHz"}, {1.25e9, "GHz"}, {5e11, "GHz"}};
    for (const Case& c : cases) EXPECT_STREQ(frequency_unit(c.hz).name, c.unit) << c.hz;
}

TEST(PictureTicks, TitleShortenedInItsMiddle)
{
    auto chars = [](const std::string& s) {
        double n = 0;
        for (unsigned char ch : s) n += (ch & 0xC0) != 0x80;
        return n;
    };
    EXPECT_EQ(shortened_in_middle("lowpass, 101 taps", 40, chars), "lowpass, 101 taps");
    const std::string s = shortened_in_middle("abcdefghijklmnopqrstuvwxyz", 9, chars);
    EXPECT_EQ(s, "abcd\xE2\x80\xA6wxyz");
    // never a broken UTF-8 character
    EXPECT_EQ(shortened_in_middle("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3, chars), "\xC3\xA9\xE2\x80\xA6\xC3\xA9");
}

TEST(PictureNames, FileKindsSizesAndViews)
{
    struct Case {
        const char* path;
        bool ok;
        FileKind kind;
    } cases[] = {{"plot.png", true, FileKind::png},   {"a/b.SVG", true, FileKind::svg}, {"x.pdf", true, FileKind::pdf},
                 {"plot.jpg", false, FileKind::png},  {"plot", false, FileKind::png},   {".png", false, FileKind::png},
                 {"dir.svg/plot", false, FileKind::png}, {"a/.pdf", false, FileKind::png}};
    for (const Case& c : cases) {
        FileKind k = FileKind::png;
        EXPECT_EQ(file_kind_of(c.path, k), c.ok) << c.path;
        if (c.ok) {
            EXPECT_EQ(k, c.kind) << c.path;
        }
    }
    int w = 0, h = 0;
    EXPECT_TRUE(plot_size_named("640x480", w, h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    for (const char* bad : {"640", "640x", "x480", "63x480", "640x8193", "640X480", "6a0x480", "-640x480", ""})
        EXPECT_FALSE(plot_size_named(bad, w, h)) << bad;
    View v;
    EXPECT_TRUE(view_named("group-delay", v));
    EXPECT_EQ(v, View::group_delay);
    EXPECT_FALSE(view_named("group_delay", v));
}

// A lowpass's curves, computed here by its sums (what the picture is handed is not its concern).
PlotRequest lowpass_request()
{
    PlotRequest r;
    r.title = "lowpass, 21 taps, hamming, cutoff 0.3";
    Curve c;
    c.label = "float";
    const int n = 21;
    for (int i = 0; i < n; i++) {
        const double x = i - 10;
        c.taps.push_back((x == 0 ? 0.3 : std::sin(0.3 * M_PI * x) / (M_PI * x)) * (0.54 + 0.46 * std::cos(M_PI * x / 10)));
    }
    for (int k = 0; k <= 1024; k++) {
        const double w = M_PI * k / 1024;
        double re = 0, im = 0;
        for (int i = 0; i < n; i++) {
            re += c.taps[i] * std::cos(w * i);
            im -= c.taps[i] * std::sin(w * i);
        }
        c.frequency.push_back(k / 1024.0);
        c.gain_db.push_back(20 * std::log10(std::hypot(re, im)));
        c.phase.push_back(-w * 10);
        c.group_delay.push_back(10);
    }
    r.curves.push_back(c);
    r.marks = {0.3};
    r.figures = {"gain at DC 0.00 dB", "peak stopband gain -53.20 dB at 0.4122"};
    return r;
}

// The ranges: the magnitude from the peak's ten down to 20 dB below the deepest stopband figure
// (at least 60 dB), or as asked; the frequencies 0 to Nyquist, or as asked, on a log axis from
// the first point above 0 (a thousandth of the top at least) when 0 is asked.
TEST(PictureGeometry, RangesAsAskedOrChosenFromTheFigures)
{
    struct Case {
        const char* name;
        double deepest, db_low, db_high, f_low, f_high;
        bool log;
        double y_low, y_high, x_low, x_high;
    } cases[] = {
        {"from the figures", -53.2, NAN, NAN, NAN, NAN, false, -80, 10, 0, 1},
        {"at least 60 dB", -12, NAN, NAN, NAN, NAN, false, -50, 10, 0, 1},
        {"deep", -131, NAN, NAN, NAN, NAN, false, -160, 10, 0, 1},
        {"no stopband figure", NAN, NAN, NAN, NAN, NAN, false, -50, 10, 0, 1},
        {"as asked", -53.2, -0.5, 0.25, 0.1, 0.2, false, -0.5, 0.25, 0.1, 0.2},
        {"log from 0", -53.2, NAN, NAN, 0, 1, true, -80, 10, 0.001, 1},
        {"log as asked", -53.2, NAN, NAN, 0.01, 0.5, true, -80, 10, 0.01, 0.5},
    };
    for (const Case& c : cases) {
        PlotRequest r = lowpass_request();
        r.deepest_db = c.deepest;
        r.db_low = c.db_low;
        r.db_high = c.db_high;
        r.frequency_low = c.f_low;
        r.frequency_high = c.f_high;
        r.log_frequency = c.log;
        const std::vector<PanelGeometry> g = panel_geometry(r);
        ASSERT_EQ(g.size(), 1u) << c.name;
        EXPECT_DOUBLE_EQ(g[0].y_low, c.y_low) << c.name;
        EXPECT_DOUBLE_EQ(g[0].y_high, c.y_high) << c.name;
        EXPECT_DOUBLE_EQ(g[0].x_low, c.x_low) << c.name;
        EXPECT_DOUBLE_EQ(g[0].x_high, c.x_high) << c.name;
        EXPECT_EQ(g[0].log, c.log) << c.name;
        EXPECT_DOUBLE_EQ(g[0].x_at(c.x_low), g[0].left) << c.name;
        EXPECT_DOUBLE_EQ(g[0].x_at(c.x_high), g[0].right) << c.name;
        if (c.log) {
            EXPECT_NEAR(g[0].x_at(std::sqrt(c.x_low * c.x_high)), (g[0].left + g[0].right) / 2, 1e-9) << c.name;
        }
    }
    // panels stacked in the order asked, each under the one before
    PlotRequest r = lowpass_request();
    r.views = {View::magnitude, View::passband, View::phase, View::group_delay, View::impulse, View::step};
    const std::vector<PanelGeometry> g = panel_geometry(r);
    ASSERT_EQ(g.size(), 6u);
    for (std::size_t i = 1; i < g.size(); i++) EXPECT_GT(g[i].top, g[i - 1].bottom);
    EXPECT_DOUBLE_EQ(g[4].x_high, 20) << "the impulse's taps 0 to 20";
}

// A target's mask: what lies beyond its limits is shaded, what lies within is left as it was.
TEST(PictureMask, BeyondTheLimitsShaded)
{
    PlotRequest r = lowpass_request();
    r.mask = {MaskBand{0.5, 1, -INFINITY, -40}, MaskBand{0, 0.2, -1, 1}};
    std::vector<std::uint32_t> pixels;
    std::string why;
    ASSERT_TRUE(plot_pixels(r, pixels, why)) << why;
    const PanelGeometry g = panel_geometry(r).at(0);
    auto at = [&](double f, double db) {
        const int x = static_cast<int>(g.x_at(f)) + 3, y = static_cast<int>(g.y_at(db)) + 3;  // off the grid lines
        return pixels[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)] & 0xFFFFFFu;
    };
    EXPECT_NE(at(0.75, -20), 0xFFFFFFu) << "above the stopband's limit";
    EXPECT_EQ(at(0.75, -45), 0xFFFFFFu) << "below it";
    EXPECT_NE(at(0.1, -20), 0xFFFFFFu) << "below the passband's limit";
    EXPECT_EQ(at(0.35, -20), 0xFFFFFFu) << "the transition has no limits";
}

TEST(PictureFiles, ReadByTheToolsThatLoadThemAtThreeSizes)
{
    FIR_REQUIRE_TOOL("/usr/bin/xmllint");
    FIR_REQUIRE_TOOL("/usr/bin/pdfinfo");
    FIR_REQUIRE_TOOL("/usr/bin/pngtopnm");
    TempDir dir;
    const struct {
        int w, h;
    } sizes[] = {{640, 480}, {320, 200}, {1920, 1080}};
    for (const auto& s : sizes) {
        PlotRequest r = lowpass_request();
        r.width = s.w;
        r.height = s.h;
        r.views = {View::magnitude, View::phase, View::impulse};
        const std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
        for (FileKind kind : {FileKind::svg, FileKind::pdf, FileKind::png}) {
            std::string bytes, why;
            ASSERT_TRUE(plot_file_bytes(r, kind, bytes, why)) << why;
            const std::string path =
                dir.file("plot-" + size + (kind == FileKind::svg ? ".svg" : kind == FileKind::pdf ? ".pdf" : ".png"));
            std::ofstream(path, std::ios::binary) << bytes;
            if (kind == FileKind::svg) {
                const PipeResult x = run_command("/usr/bin/xmllint --noout '" + path + "'");
                EXPECT_EQ(x.status, 0) << size << ": " << x.err;
                EXPECT_NE(bytes.find("width=\"" + std::to_string(s.w) + "pt\""), std::string::npos) << size;
            } else if (kind == FileKind::pdf) {
                const PipeResult x = run_command("/usr/bin/pdfinfo '" + path + "'");
                EXPECT_EQ(x.status, 0) << size << ": " << x.err;
                EXPECT_EQ(pdfinfo_field(x.out, "Page size"), std::to_string(s.w) + " x " + std::to_string(s.h) + " pts")
                    << x.out;
                EXPECT_EQ(pdfinfo_field(x.out, "Pages"), "1") << x.out;
            } else {
                // netpbm's reader: a whole PNG of the size asked for
                const PipeResult x = run_command("/usr/bin/pngtopnm '" + path + "' | head -c 20");
                EXPECT_EQ(x.status, 0) << size << ": " << x.err;
                EXPECT_EQ(x.out.compare(0, 3 + size.size(), "P6\n" + std::to_string(s.w) + " " + std::to_string(s.h)), 0)
                    << x.out;
            }
        }
    }
}

// The displays' canvas: lines on black (what a display that shrinks a picture keeps), the first
// filter in yellow, its words in the canvas's own font as its texts.
TEST(PictureCanvas, LinesOnBlackAndTheWordsAsTheCanvassTexts)
{
    const PlotRequest r = lowpass_request();
    platform::Canvas canvas;
    std::string why;
    ASSERT_TRUE(plot_canvas(r, canvas, why)) << why;
    EXPECT_EQ(canvas.at(2, 2), 0);
    const std::vector<PanelGeometry> g = panel_geometry(r);
    ASSERT_EQ(g.size(), 1u);
    // the passband's 0 dB at a tenth of Nyquist, within a pixel
    const int x = static_cast<int>(g[0].x_at(0.1)), y = static_cast<int>(std::floor(g[0].y_at(0)));
    int yellow = 0;
    for (int dy = -1; dy <= 1; dy++) yellow += canvas.at(x, y + dy) == 14;
    EXPECT_GT(yellow, 0);
    bool title = false, figures = false;
    for (const platform::TextRun& t : canvas.texts()) {
        EXPECT_EQ(t.font, 0) << t.text;
        title |= t.text == r.title;
        figures |= t.text == r.figures[1];
    }
    EXPECT_TRUE(title);
    EXPECT_TRUE(figures);
    std::vector<std::uint32_t> pixels;
    ASSERT_TRUE(plot_pixels(r, pixels, why)) << why;
    EXPECT_EQ(pixels.size(), 640u * 480u);
    EXPECT_EQ(pixels[0], 0xFFFFFFFFu) << "files are on white";
}

}  // namespace
