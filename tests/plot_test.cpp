// plot_test: the response plot on the canvas after a real design call: the frame, the 0 dB
// line, the frequency marks, the grid lines and the captions at their pixels, and the two traces
// pixel for pixel against the trace model written for the tests (tests/support/design_model).
//
// Tests marked "needs the text and dashed lines of the graphics layer" look at text pixels or
// at the dash pattern of the pi mark; the rest hold with any graphics layer that draws lines
// and pixels where it is told to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/design_model.h"
#include "support/headless_plot.h"
#include "support/png_io.h"

using fir_test::Design;
using fir_test::DesignArrays;
using fir_test::Kind;
using fir_test::Pixels;
using platform::Canvas;

namespace {

constexpr int brown = 6, cyan = 3, red = 4, yellow = 14, light_blue = 9, light_green = 10, black = 0;
// Rows on the 640 x 480 screen (my/2 = 239).
constexpr int frame_top = 10, frame_bottom = 339, zero_db_row = 41, zero_level_row = 42;
constexpr int grid_rows[] = {114, 189, 264};
constexpr int mark_columns[] = {171, 304, 431};
constexpr int pi_column = 449;

std::string describe(const Design& d)
{
    static const char* const names[] = {"", "low-pass", "high-pass", "band-pass", "band-reject"};
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s n=%d u=%.9g l=%.9g", names[static_cast<int>(d.kind)], d.n, d.u, d.l);
    return buf;
}

std::string safe_name(std::string s)
{
    for (char& c : s)
        if (!isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') c = '_';
    return s;
}

// Keeps a failing plot for a look: build/tests/plot-failures/NAME.png.
void keep_for_a_look(const Canvas& c, const std::string& name)
{
    std::string dir = FIR_BINARY;
    dir = dir.substr(0, dir.rfind('/') + 1) + "tests/plot-failures";
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    std::string error;
    const std::string path = dir + "/" + safe_name(name) + ".png";
    if (fir_test::write_indexed_png(path, c, error))
        std::printf("plot kept in %s\n", path.c_str());
}

bool on_grid_line(int x, int y)
{
    return x >= 50 && x <= 558 && std::find(std::begin(grid_rows), std::end(grid_rows), y) != std::end(grid_rows);
}

// The plot of a design whose peak is 0 draws no trace point: what such a plot shows in red and
// yellow (the legends, once text is drawn) is what every plot shows besides its traces.
const Canvas& untraced()
{
    static Canvas c = [] {
        DesignArrays a;
        return fir_test::run_design({Kind::lowpass, 0, 1.0f, 0}, a);
    }();
    return c;
}

// The red and yellow pixels of a canvas.
Pixels trace_colours(const Canvas& c)
{
    Pixels p;
    for (int y = 0; y < platform::canvas_height; y++)
        for (int x = 0; x < platform::canvas_width; x++)
            if (c.at(x, y) == red || c.at(x, y) == yellow) p[{x, y}] = c.at(x, y);
    return p;
}

// The red and yellow pixels of a canvas that are not those of every plot: the trace points.
Pixels trace_points(const Canvas& c)
{
    Pixels p = trace_colours(c);
    for (const auto& [xy, colour] : trace_colours(untraced())) {
        auto it = p.find(xy);
        if (it != p.end() && it->second == colour) p.erase(it);
    }
    return p;
}

struct Model {
    Pixels trace;  // what the drawing pass leaves
    fir_test::Scale scale;
    float s;
};

Model model_of(const Design& d, int k, int last)
{
    const std::vector<float> x = fir_test::model_coefficients(d);
    const bool odd_length = d.n % 2 != 0;
    Model m;
    m.s = fir_test::model_peak(k, last, odd_length, x.data());
    m.scale = fir_test::model_scale(m.s, k, last, odd_length, x.data());
    m.trace = fir_test::model_trace(m.s, d.u, k, last, odd_length, x.data());
    return m;
}

Model model_of(const Design& d)
{
    const int k = (d.n - 1) / 2;
    return model_of(d, k, d.n % 2 ? (d.n - 3) / 2 : d.n / 2 - 1);
}

// What the canvas must show in red and yellow: the model's trace, less what the grid lines
// (drawn after it) cover, over the legends (drawn before it).
Pixels expected_colours(const Pixels& trace)
{
    Pixels want = trace_colours(untraced());
    for (const auto& [xy, colour] : trace) want[xy] = colour;
    for (auto it = want.begin(); it != want.end();)
        it = on_grid_line(it->first.first, it->first.second) ? want.erase(it) : std::next(it);
    return want;
}

// Compares the red and yellow pixels; reports the first differences.
::testing::AssertionResult same_trace(const Canvas& c, const Pixels& trace, const std::string& what)
{
    const Pixels want = expected_colours(trace);
    const Pixels got = trace_colours(c);
    std::vector<std::string> diffs;
    int count = 0;
    auto note = [&](int x, int y, int w, int g) {
        if (++count <= 12) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "(%d, %d): want %d, got %d", x, y, w, g);
            diffs.push_back(buf);
        }
    };
    for (const auto& [xy, colour] : want) {
        auto it = got.find(xy);
        if (it == got.end() || it->second != colour) note(xy.first, xy.second, colour, c.at(xy.first, xy.second));
    }
    for (const auto& [xy, colour] : got)
        if (!want.count(xy)) note(xy.first, xy.second, -1, colour);
    if (count == 0) return ::testing::AssertionSuccess();
    keep_for_a_look(c, what);
    auto r = ::testing::AssertionFailure();
    r << what << ": " << count << " pixels differ from the model";
    for (const std::string& d : diffs) r << "\n  " << d;
    return r;
}

// The colour at (x, y) must be `colour` unless a trace point of the model lies there.
void expect_colour(const Canvas& c, const Pixels& trace, int x, int y, int colour, const char* what)
{
    auto it = trace.find({x, y});
    const int want = it != trace.end() && !on_grid_line(x, y) ? it->second : colour;
    EXPECT_EQ(c.at(x, y), want) << what << " at (" << x << ", " << y << ")";
}

const Design low_pass_5{Kind::lowpass, 5, 1.0f, 0};

// ---------------------------------------------------------------------------------------------
// The frame and axes

class Frame : public ::testing::Test {
protected:
    void SetUp() override
    {
        canvas_ = fir_test::run_design(low_pass_5);
        trace_ = model_of(low_pass_5).trace;
    }
    Canvas canvas_;
    Pixels trace_;
};

TEST_F(Frame, OutlineEndsBrown)
{
    for (int x = 50; x <= 559; x++) {
        expect_colour(canvas_, trace_, x, frame_top, brown, "frame top");
        if (x != pi_column) expect_colour(canvas_, trace_, x, frame_bottom, brown, "frame bottom");
        EXPECT_EQ(canvas_.at(x, frame_top - 1), black) << "above the frame, column " << x;
        EXPECT_EQ(canvas_.at(x, frame_bottom + 1), black) << "below the frame, column " << x;
    }
    for (int y = frame_top; y <= frame_bottom; y++) {
        expect_colour(canvas_, trace_, 50, y, brown, "frame left");
        expect_colour(canvas_, trace_, 559, y, brown, "frame right");
        EXPECT_EQ(canvas_.at(49, y), black) << "left of the frame, row " << y;
        EXPECT_EQ(canvas_.at(560, y), black) << "right of the frame, row " << y;
    }
}

TEST_F(Frame, ZeroDbLineOnRow41StopsShortOfTheRightEdge)
{
    for (int x = 50; x <= 558; x++)
        if (x != pi_column) expect_colour(canvas_, trace_, x, zero_db_row, brown, "0 dB line");
    // column 559 is the frame's own pixel; the line does not reach past it
    EXPECT_EQ(canvas_.at(559, zero_db_row), brown);
    EXPECT_EQ(canvas_.at(560, zero_db_row), black);
    EXPECT_EQ(canvas_.at(49, zero_db_row), black);
    // the rows next to it are free where no mark or trace stands
    EXPECT_EQ(canvas_.at(100, zero_db_row - 1), black);
    EXPECT_EQ(canvas_.at(100, zero_db_row + 1), black);
}

TEST_F(Frame, MarkLinesFromRow12ToTheBottomEdge)
{
    for (int column : mark_columns) {
        SCOPED_TRACE("mark column " + std::to_string(column));
        EXPECT_EQ(canvas_.at(column, frame_top), brown);    // the frame
        EXPECT_EQ(canvas_.at(column, frame_top + 1), black);  // the mark starts below it
        for (int y = 12; y <= frame_bottom; y++) expect_colour(canvas_, trace_, column, y, brown, "mark");
        EXPECT_EQ(canvas_.at(column, frame_bottom + 1), black);
        EXPECT_EQ(canvas_.at(column - 1, 200), black);
        EXPECT_EQ(canvas_.at(column + 1, 200), black);
    }
    // 1 rad stands on column 171, not on 177
    EXPECT_EQ(canvas_.at(177, 200), black);
}

TEST_F(Frame, PiMarkIsCyanOrUncoveredOnColumn449)
{
    EXPECT_EQ(canvas_.at(pi_column, frame_top), brown);
    EXPECT_EQ(canvas_.at(pi_column, frame_top + 1), black);
    for (int y = 12; y <= frame_bottom; y++) {
        if (trace_.count({pi_column, y}) || on_grid_line(pi_column, y)) continue;
        const int c = canvas_.at(pi_column, y);
        if (y == zero_db_row || y == frame_bottom)
            EXPECT_TRUE(c == cyan || c == brown) << "row " << y << ": " << c;
        else
            EXPECT_TRUE(c == cyan || c == black) << "row " << y << ": " << c;
    }
    EXPECT_EQ(canvas_.at(pi_column, frame_bottom + 1), black);
    EXPECT_EQ(canvas_.at(pi_column - 1, 200), black);
    EXPECT_EQ(canvas_.at(pi_column + 1, 200), black);
}

// Needs the dashed lines of the graphics layer.
TEST_F(Frame, PiMarkIsDashed)
{
    int on = 0, gaps = 0;
    for (int y = 12; y <= frame_bottom; y++) {
        if (trace_.count({pi_column, y}) || on_grid_line(pi_column, y) || y == zero_db_row || y == frame_bottom)
            continue;
        if (canvas_.at(pi_column, y) == cyan) on++;
        if (canvas_.at(pi_column, y) == black) gaps++;
    }
    EXPECT_GT(on, 60) << "cyan dashes";
    EXPECT_GT(gaps, 60) << "gaps between the dashes";
}

TEST_F(Frame, GridLinesCoverEverythingOnTheirRows)
{
    for (int row : grid_rows) {
        SCOPED_TRACE("grid row " + std::to_string(row));
        for (int x = 50; x <= 558; x++) EXPECT_EQ(canvas_.at(x, row), brown) << "column " << x;
        EXPECT_EQ(canvas_.at(559, row), brown);  // the frame
        EXPECT_EQ(canvas_.at(49, row), black);
        EXPECT_EQ(canvas_.at(560, row), black);
    }
}

// Grid lines are drawn after the traces: a trace point on a grid row does not show.
TEST(GridLines, CoverTracePoints)
{
    const Canvas c = fir_test::run_design(low_pass_5);
    const Pixels trace = model_of(low_pass_5).trace;
    int covered = 0;
    for (const auto& [xy, colour] : trace)
        if (on_grid_line(xy.first, xy.second)) {
            covered++;
            EXPECT_EQ(c.at(xy.first, xy.second), brown) << xy.first << ", " << xy.second;
        }
    EXPECT_GT(covered, 0) << "the low-pass of length 5 crosses the grid rows";
}

// Needs the text of the graphics layer.  Only what is certain of the glyphs is checked: each
// text lies in the box that starts at its position, and nothing of it left of or above it.
TEST_F(Frame, TextsStandInTheirBoxes)
{
    auto pixels_in = [&](int colour, int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++) count += canvas_.at(x, y) == colour;
        return count;
    };
    // "  0 dB" from (0, 39) in the 8 x 8 font: the two blanks leave columns 0 to 15 empty
    EXPECT_GT(pixels_in(light_green, 16, 39, 47, 46), 0) << "0 dB caption";
    EXPECT_EQ(pixels_in(light_green, 0, 39, 15, 46), 0) << "0 dB caption's blanks";
    // the amplitude caption: ^ | | (gap) G A I N in columns 26 to 33, rows 89 to 166
    for (int row : {89, 99, 109, 129, 139, 149, 159})
        EXPECT_GT(pixels_in(light_green, 26, row, 33, row + 7), 0) << "amplitude caption row " << row;
    EXPECT_EQ(pixels_in(light_green, 10, 119, 49, 126), 0) << "the fourth text is a blank";
    EXPECT_EQ(pixels_in(light_green, 0, 80, 25, 170), 0) << "the amplitude caption's blanks";
    EXPECT_EQ(pixels_in(light_green, 34, 80, 49, 170), 0) << "right of the amplitude caption";
    // mark labels on row 343 and "W -->" at (489, 349)
    EXPECT_GT(pixels_in(light_green, 161, 343, 184, 350), 0) << "label 1";
    EXPECT_GT(pixels_in(light_green, 293, 343, 316, 350), 0) << "label 2";
    EXPECT_GT(pixels_in(light_green, 428, 343, 435, 350), 0) << "label 3";
    EXPECT_GT(pixels_in(light_green, 558, 343, 565, 350), 0) << "label 4";
    EXPECT_GT(pixels_in(cyan, 443, 343, 458, 350), 0) << "label PI";
    EXPECT_GT(pixels_in(light_green, 489, 349, 528, 356), 0) << "W -->";
    EXPECT_EQ(pixels_in(light_green, 0, 340, 160, 398), 0) << "nothing left of the labels";
    // the return prompt from (410, 399), clipped at the right edge
    EXPECT_GT(pixels_in(light_green, 410, 399, 639, 406), 0) << "return prompt";
    EXPECT_EQ(pixels_in(light_green, 0, 399, 409, 406), 0) << "left of the return prompt";
    // the filter captions in light blue from (219, 354) and (210, 374)
    EXPECT_GT(pixels_in(light_blue, 219, 354, 639, 373), 0) << "first caption";
    EXPECT_GT(pixels_in(light_blue, 210, 374, 639, 479), 0) << "second caption";
    EXPECT_EQ(pixels_in(light_blue, 0, 0, 639, 353), 0) << "above the first caption";
    EXPECT_EQ(pixels_in(light_blue, 0, 354, 218, 373), 0) << "left of the first caption";
    EXPECT_EQ(pixels_in(light_blue, 0, 374, 209, 479), 0) << "left of the second caption";
    // the legends in the colours of their traces from (49, 404) and (49, 424); this low-pass
    // draws its red trace under its yellow one, so every red pixel is the legend's
    const Pixels points = trace_points(canvas_);
    int legend_red = 0, stray_red = 0;
    for (int y = 0; y < platform::canvas_height; y++)
        for (int x = 0; x < platform::canvas_width; x++)
            if (canvas_.at(x, y) == red) (x >= 49 && y >= 404 && y < 424 ? legend_red : stray_red)++;
    EXPECT_GT(legend_red, 0) << "ACTUAL FILTER";
    EXPECT_EQ(stray_red, 0);
    EXPECT_GT(pixels_in(yellow, 49, 424, 639, 479), 0) << "NORMALIZED FILTER";
    EXPECT_EQ(pixels_in(yellow, 0, 343, 48, 479), 0) << "left of the legends";
}

// Needs the text of the graphics layer.  The odd-length band-reject caption begins with a blank:
// it starts one blank further right than the even-length one.
TEST(Captions, OddBandRejectCaptionStartsOneBlankFurtherRight)
{
    auto first_column = [](const Canvas& c) {
        for (int x = 0; x < platform::canvas_width; x++)
            for (int y = 354; y < 374; y++)
                if (c.at(x, y) == light_blue) return x;
        return -1;
    };
    const int odd_start = first_column(fir_test::run_design({Kind::bandreject, 5, 1.0f, 2.0f}));
    const int even_start = first_column(fir_test::run_design({Kind::bandreject, 6, 1.0f, 2.0f}));
    ASSERT_GE(even_start, 219);
    EXPECT_GT(odd_start, even_start + 3);
    // the low-pass caption's trailing blank shows nothing: both parities start alike
    EXPECT_EQ(first_column(fir_test::run_design({Kind::lowpass, 5, 1.0f, 0})),
              first_column(fir_test::run_design({Kind::lowpass, 6, 1.0f, 0})));
}

// ---------------------------------------------------------------------------------------------
// The traces

// Both traces start at frequency 0 on column 50, at gain 0 when the peak is at z = 0.  With
// u = 1 the red point of every frequency lies under its yellow one, drawn second.  With u < 1 the
// red trace stays longer on each column, so its later points cover the yellow ones there; with
// u > 1 the yellow trace stays longer.
TEST(Traces, LowPassFiveStartsOnTheZeroLevel)
{
    const Canvas c = fir_test::run_design(low_pass_5);
    EXPECT_EQ(c.at(50, zero_level_row), yellow);
    EXPECT_NE(c.at(50, zero_db_row), yellow);
    for (const auto& [xy, colour] : trace_points(c)) EXPECT_EQ(colour, yellow) << xy.first << ", " << xy.second;

    struct Start {
        float u;
        int colour;
    };
    for (const Start st : {Start{0.5f, red}, Start{0.9f, red}, Start{1.5f, yellow}, Start{2.6f, yellow}}) {
        const Canvas other = fir_test::run_design({Kind::lowpass, 5, st.u, 0});
        EXPECT_EQ(other.at(50, zero_level_row), st.colour) << "u=" << st.u;
        EXPECT_EQ(other.at(50, zero_db_row), brown) << "u=" << st.u;
        int reds = 0;
        for (const auto& [xy, colour] : trace_points(other)) reds += colour == red;
        EXPECT_GT(reds, 100) << "u=" << st.u;
    }
}

struct LastColumns {
    Design design;
    int last_red;     // -1: every red point lies under a yellow one
    int last_yellow;  // the last grid frequency, in the normalized-filter trace
};

void PrintTo(const LastColumns& c, std::ostream* os) { *os << describe(c.design); }

class TraceEnds : public ::testing::TestWithParam<LastColumns> {};

// The normalized-filter trace ends on column 449 and never reaches 450; the actual-filter trace
// ends on the column of u times the last frequency, clipped at the screen's right edge.
TEST_P(TraceEnds, LastColumns)
{
    const LastColumns& c = GetParam();
    const Pixels points = trace_points(fir_test::run_design(c.design));
    int last_red = -1, last_yellow = -1;
    for (const auto& [xy, colour] : points) (colour == red ? last_red : last_yellow) = std::max(
        colour == red ? last_red : last_yellow, xy.first);
    EXPECT_EQ(last_red, c.last_red) << describe(c.design);
    EXPECT_EQ(last_yellow, c.last_yellow) << describe(c.design);
}

INSTANTIATE_TEST_SUITE_P(Designs, TraceEnds,
                         ::testing::Values(LastColumns{{Kind::lowpass, 5, 0.5f, 0}, 249, 449},
                                           LastColumns{{Kind::lowpass, 5, 1.0f, 0}, -1, 449},
                                           LastColumns{{Kind::lowpass, 5, 1.275f, 0}, 559, 449},
                                           LastColumns{{Kind::lowpass, 5, 1.5f, 0}, 639, 449},
                                           LastColumns{{Kind::lowpass, 6, 0.5f, 0}, 249, 449},
                                           LastColumns{{Kind::lowpass, 6, 1.275f, 0}, 559, 449},
                                           LastColumns{{Kind::lowpass, 6, 1.5f, 0}, 639, 449},
                                           LastColumns{{Kind::highpass, 20, 1.2f, 0}, 529, 449},
                                           LastColumns{{Kind::bandpass, 31, 0.8f, 1.6f}, 369, 449}));

// The scale follows the first gain of the search pass with the largest whole-number magnitude:
// odd lengths revisit the search frequencies, and land at most a few rows below row 332 (gains
// of the same whole-number magnitude as k3 but deeper); an exact zero amplitude is floored.
struct Depth {
    Design design;
    int deepest_row;  // the largest row of a trace point
    int top_row;      // the smallest
    const char* why;
};

void PrintTo(const Depth& c, std::ostream* os) { *os << describe(c.design); }

class TraceDepth : public ::testing::TestWithParam<Depth> {};

TEST_P(TraceDepth, DeepestAndHighestRows)
{
    const Depth& c = GetParam();
    const Pixels points = trace_points(fir_test::run_design(c.design));
    ASSERT_FALSE(points.empty());
    int deepest = -1, top = 1000;
    for (const auto& [xy, colour] : points) {
        deepest = std::max(deepest, xy.second);
        top = std::min(top, xy.second);
    }
    EXPECT_EQ(deepest, c.deepest_row) << describe(c.design) << ": " << c.why;
    EXPECT_EQ(top, c.top_row) << describe(c.design) << ": " << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    Designs, TraceDepth,
    ::testing::Values(
        Depth{{Kind::lowpass, 5, 1.0f, 0}, 331, 42, "the gain k3 on row 331: p9 a little under 290/|k3|"},
        Depth{{Kind::bandreject, 5, 1.0f, 2.0f}, 334, 42, "gains of k3's whole-number magnitude fall deeper"},
        Depth{{Kind::lowpass, 6, 1.0f, 0}, 336, 42, "even: frequencies the search pass did not see"},
        // an exact 0 at grid frequency 2.5224085 (search and drawing grid): floored to 10^-7,
        // whose gain is k3
        Depth{{Kind::bandreject, 3, 1.0f, 3.00035524f}, 332, 42, "zero amplitude at the floor gain"},
        // an exact 0 on the search grid of an even length: k3 is the floor gain, and the drawing
        // grid goes deeper, below the frame
        Depth{{Kind::bandreject, 4, 1.0f, 3.22090054f}, 341, 42, "even: below the frame's bottom edge"},
        // a positive gain of +276 has the largest whole-number magnitude: k3 and p9 change sign,
        // gains above 0 go down and gains below 0 go up
        Depth{{Kind::bandpass, 8, 1.0f, 0.51357007f}, 332, 12, "positive k3 flips the trace"}));

// The floored zero: the point at 2.5224085 (column 371) is on k3's row.
TEST(Traces, ExactZeroAmplitudePlotsAtTheFloorGain)
{
    const Canvas c = fir_test::run_design({Kind::bandreject, 3, 1.0f, 3.00035524f});
    EXPECT_EQ(c.at(371, 332), yellow);
}

// A positive k3 turns the trace upside down: the peak (gain 0) stays on row 42, the passband's
// positive gains fall towards row 332.
TEST(Traces, PositiveExtremeGainFlipsTheTrace)
{
    const Design d{Kind::bandpass, 8, 1.0f, 0.51357007f};
    const Model m = model_of(d);
    ASSERT_GT(m.scale.k3, 276.0f);
    ASSERT_LT(m.scale.p9, 0.0f);
    const Pixels points = trace_points(fir_test::run_design(d));
    int below = 0, above = 0;
    for (const auto& [xy, colour] : points) {
        if (xy.second > zero_level_row) below++;
        if (xy.second < zero_level_row) above++;
    }
    EXPECT_GT(below, 500) << "positive gains below the 0 level";
    EXPECT_GT(above, 0) << "negative gains above it";
}

// The peak search reaches the last grid frequency: the even band-reject of length 6 peaks there,
// and the even drawing pass, on the same grid, draws that point at gain exactly 0 on row 42.
// Had the search stopped one point short, its gain would be above 0 and land on row 41.
TEST(Traces, PeakAtTheLastGridFrequencyIsOnTheZeroLevel)
{
    const Canvas c = fir_test::run_design({Kind::bandreject, 6, 1.0f, 2.0f});
    EXPECT_EQ(c.at(pi_column, zero_level_row), yellow);
    EXPECT_NE(c.at(pi_column, zero_db_row), yellow);
    EXPECT_NE(c.at(pi_column, zero_db_row), red);
}

// A constant amplitude equal to the peak: every gain is 0, k3 never changes, and both traces
// lie on row 42, from column 50 to the last column of the wider one.
TEST(Traces, ConstantAmplitudeLiesOnTheZeroLevel)
{
    struct Flat {
        Design design;
        std::size_t columns;
    };
    for (const Flat f : {Flat{{Kind::lowpass, 1, 1.0f, 0}, 400}, Flat{{Kind::highpass, 1, 0.7f, 0}, 400},
                         Flat{{Kind::lowpass, 2, 1.5f, 0}, 590}, Flat{{Kind::highpass, 2, 1.0f, 0}, 400}}) {
        const Pixels points = trace_points(fir_test::run_design(f.design));
        std::set<int> rows, columns;
        for (const auto& [xy, colour] : points) {
            rows.insert(xy.second);
            columns.insert(xy.first);
        }
        EXPECT_EQ(rows, std::set<int>{zero_level_row}) << describe(f.design);
        EXPECT_EQ(columns.size(), f.columns) << describe(f.design);
        EXPECT_EQ(*columns.begin(), 50) << describe(f.design);
    }
}

// A peak of 0 draws no trace point; the frame, captions, legends and grid lines stand all the
// same.  The arrays hold a positive fill, so a length 0 that read a coefficient would show.
TEST(Traces, PeakOfZeroDrawsNoPoint)
{
    const Canvas reference = fir_test::run_design(low_pass_5);
    for (const Design d : {Design{Kind::lowpass, 0, 1.0f, 0}, Design{Kind::highpass, 0, 1.0f, 0},
                           Design{Kind::bandpass, 0, 1.0f, 2.0f}, Design{Kind::bandreject, 0, 1.0f, 2.0f},
                           Design{Kind::bandpass, 5, 1.0f, 1.0f}, Design{Kind::bandpass, 6, 1.3f, 1.3f},
                           Design{Kind::bandpass, 1, 1.0f, 0.5f}}) {
        SCOPED_TRACE(describe(d));
        DesignArrays a;
        const Canvas c = fir_test::run_design(d, a, 0.25f);
        EXPECT_TRUE(trace_points(c).empty());
        EXPECT_EQ(trace_colours(c), trace_colours(untraced())) << "the legends, and nothing else in red or yellow";
        int frame_pixels = 0, grid_pixels = 0, text_pixels = 0;
        for (int x = 50; x <= 559; x++)
            frame_pixels += (c.at(x, frame_top) == brown) + (x != pi_column && c.at(x, frame_bottom) == brown);
        for (int row : grid_rows)
            for (int x = 50; x <= 558; x++) grid_pixels += c.at(x, row) == brown;
        EXPECT_EQ(frame_pixels, 2 * 510 - 1);  // the pi mark's dash pattern decides (449, 339)
        EXPECT_EQ(grid_pixels, 3 * 509);
        // the captions: whatever the reference shows in light blue and light green, here too
        for (int y = 340; y < platform::canvas_height; y++)
            for (int x = 0; x < platform::canvas_width; x++) {
                const int r = reference.at(x, y);
                if (r == light_green || r == light_blue) text_pixels += c.at(x, y) != r;
            }
        if (d.kind == Kind::lowpass) {
            EXPECT_EQ(text_pixels, 0);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Every trace pixel against the model: the search pass with its whole-number comparison, p9,
// the drawing pass with its own step, the rows and columns, with every single-precision store.
// k and the last index of the sum are written out, so the program's own must agree.

struct TraceCase {
    Design design;
    int k, last;  // centre index; last index of the sum (k2 odd, k1 even)
};

void PrintTo(const TraceCase& c, std::ostream* os) { *os << describe(c.design); }

class TraceMatchesModel : public ::testing::TestWithParam<TraceCase> {};

TEST_P(TraceMatchesModel, RedAndYellowPixels)
{
    const TraceCase& c = GetParam();
    const Model m = model_of(c.design, c.k, c.last);
    ASSERT_GT(m.s, 0.0f);
    EXPECT_TRUE(same_trace(fir_test::run_design(c.design), m.trace, describe(c.design)));
}

INSTANTIATE_TEST_SUITE_P(
    Designs, TraceMatchesModel,
    ::testing::Values(
        TraceCase{{Kind::lowpass, 1, 1.0f, 0}, 0, -1}, TraceCase{{Kind::lowpass, 2, 1.0f, 0}, 0, 0},
        TraceCase{{Kind::lowpass, 3, 0.9f, 0}, 1, 0}, TraceCase{{Kind::lowpass, 4, 1.1f, 0}, 1, 1},
        TraceCase{{Kind::lowpass, 5, 0.5f, 0}, 2, 1}, TraceCase{{Kind::lowpass, 6, 1.5f, 0}, 2, 2},
        TraceCase{{Kind::lowpass, 21, 1.0f, 0}, 10, 9}, TraceCase{{Kind::lowpass, 20, 2.6f, 0}, 9, 9},
        TraceCase{{Kind::lowpass, 199, 0.7f, 0}, 99, 98}, TraceCase{{Kind::lowpass, 200, 1.275f, 0}, 99, 99},
        TraceCase{{Kind::highpass, 1, 1.0f, 0}, 0, -1}, TraceCase{{Kind::highpass, 2, 1.0f, 0}, 0, 0},
        TraceCase{{Kind::highpass, 5, 1.0f, 0}, 2, 1}, TraceCase{{Kind::highpass, 20, 1.2f, 0}, 9, 9},
        TraceCase{{Kind::highpass, 199, 1.0f, 0}, 99, 98}, TraceCase{{Kind::highpass, 200, 0.4f, 0}, 99, 99},
        TraceCase{{Kind::bandpass, 5, 1.0f, 2.0f}, 2, 1}, TraceCase{{Kind::bandpass, 6, 1.0f, 2.0f}, 2, 2},
        TraceCase{{Kind::bandpass, 31, 0.8f, 1.6f}, 15, 14}, TraceCase{{Kind::bandpass, 200, 0.5f, 1.5f}, 99, 99},
        TraceCase{{Kind::bandpass, 8, 1.0f, 0.51357007f}, 3, 3},
        TraceCase{{Kind::bandreject, 5, 1.0f, 2.0f}, 2, 1}, TraceCase{{Kind::bandreject, 6, 1.0f, 2.0f}, 2, 2},
        TraceCase{{Kind::bandreject, 40, 1.0f, 2.0f}, 19, 19}, TraceCase{{Kind::bandreject, 199, 0.6f, 1.8f}, 99, 98},
        TraceCase{{Kind::bandreject, 5, 1.0f, 1.0f}, 2, 1},
        TraceCase{{Kind::bandreject, 3, 1.0f, 3.00035524f}, 1, 0},
        TraceCase{{Kind::bandreject, 4, 1.0f, 3.22089887f}, 1, 1},
        TraceCase{{Kind::bandreject, 4, 1.0f, 3.22090054f}, 1, 1},
        // cutoffs where a point of the actual-filter trace changes column unless p and u1 are
        // both rounded to single precision
        TraceCase{{Kind::lowpass, 61, 0.229399994f, 0}, 30, 29}, TraceCase{{Kind::lowpass, 60, 0.34740001f, 0}, 29, 29},
        TraceCase{{Kind::highpass, 200, 0.392500013f, 0}, 99, 99}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
