// downscale tests: a real plot (a golden picture) scaled to the sizes the terminal display uses,
// each of its one-pixel lines looked for in its scaled place; and the rule itself on small
// pictures where the old faults showed (a line covering half a sample, ties with black).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw/downscale.h"
#include "platform/draw/fonts.h"
#include "support/plot_lines.h"
#include "support/png_io.h"

namespace {

using platform::Canvas;

Canvas golden_canvas(const char* file)
{
    fir_test::IndexedImage image;
    std::string error;
    Canvas canvas;
    EXPECT_TRUE(fir_test::read_indexed_png(std::string(FIR_TEST_DATA) + "/golden/" + file, image, error)) << error;
    if (image.width != platform::canvas_width || image.height != platform::canvas_height) return canvas;
    for (int y = 0; y < image.height; y++)
        for (int x = 0; x < image.width; x++) canvas.set(x, y, image.pixels[static_cast<std::size_t>(y) * image.width + x]);
    return canvas;
}

struct SizeCase {
    const char* name;
    int width, height;
    // the share of each solid line that must show: the traces cross the grid and, in small
    // pictures, are the most frequent colour of more of the samples they share with it
    double solid;
};
// A failing case prints its name.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class DownscaledPlot : public ::testing::TestWithParam<SizeCase> {};

TEST_P(DownscaledPlot, KeepsEveryFrameEdgeGridLineAndTheMarkInItsPlace)
{
    const SizeCase& c = GetParam();
    for (const char* file : {"plot-001.png", "plot-004.png"}) {
        Canvas canvas = golden_canvas(file);
        std::vector<std::uint8_t> s = platform::downscale(canvas, c.width, c.height);
        ASSERT_EQ(s.size(), static_cast<std::size_t>(c.width) * c.height);
        for (const fir_test::PlotLine& line : fir_test::plot_lines()) {
            double seen = fir_test::line_coverage(line, c.width, c.height, 0, [&](int x, int y, int colour) {
                return s[static_cast<std::size_t>(y) * c.width + x] == colour;
            });
            // the mark is dashed: half of it is drawn
            EXPECT_GE(seen, line.dashed ? 0.45 : c.solid) << file << ": " << line.name;
        }
        // and nothing else is drawn between the two closest lines (grid 3 and the mark), in
        // the grid's lowest band, where no trace passes
        int y = 320 * c.height / 480;
        for (int x = 432 * c.width / 640 + 1; x < 449 * c.width / 640; x++)
            EXPECT_EQ(s[static_cast<std::size_t>(y) * c.width + x], 0) << file << " at sample " << x << ", " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, DownscaledPlot,
                         ::testing::Values(SizeCase{"cells_9x18_at_80x24", 552, 414, 0.95},
                                           SizeCase{"cells_8x16_at_80x24", 490, 368, 0.95},
                                           SizeCase{"half", 320, 240, 0.9},
                                           SizeCase{"symbols_at_80x24", 128, 96, 0.85},
                                           SizeCase{"smallest", 80, 60, 0.8},
                                           SizeCase{"uneven_symbol_cells", 100, 84, 0.8},
                                           SizeCase{"same_size", 640, 480, 0.95}),
                         [](const ::testing::TestParamInfo<SizeCase>& i) { return std::string(i.param.name); });

TEST(Downscale, TheSameSizeIsTheCanvasAndEnlargingRepeatsPixels)
{
    Canvas canvas = golden_canvas("plot-002.png");
    std::vector<std::uint8_t> same = platform::downscale(canvas, 640, 480);
    EXPECT_TRUE(std::equal(same.begin(), same.end(), canvas.data()));
    std::vector<std::uint8_t> twice = platform::downscale(canvas, 1280, 960);
    for (int y = 0; y < 960; y += 7)
        for (int x = 0; x < 1280; x += 3) ASSERT_EQ(twice[static_cast<std::size_t>(y) * 1280 + x], canvas.at(x / 2, y / 2));
}

// Small pictures: what one sample shows.
struct SampleCase {
    const char* name;
    void (*draw)(Canvas&);
    int width, height;
    int sx, sy;  // the sample looked at
    int want;
};
// A failing case prints its name.
void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.name; }

class SampleRule : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleRule, TakesTheMostFrequentLineColourItTouches)
{
    const SampleCase& c = GetParam();
    Canvas canvas;
    c.draw(canvas);
    std::vector<std::uint8_t> s = platform::downscale(canvas, c.width, c.height);
    EXPECT_EQ(s[static_cast<std::size_t>(c.sy) * c.width + c.sx], c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, SampleRule,
    ::testing::Values(
        // 640 -> 427: sample 1 spans canvas x 1.5 to 3.0; a line at x = 1 touches it by half
        SampleCase{"line_covering_half_a_sample", [](Canvas& c) { for (int y = 0; y < 480; y++) c.set(1, y, 6); }, 427, 480, 1, 10, 6},
        SampleCase{"one_pixel_among_black", [](Canvas& c) { c.set(7, 7, 14); }, 80, 60, 0, 0, 14},
        SampleCase{"the_most_frequent_colour", [](Canvas& c) { for (int x = 0; x < 8; x++) c.set(x, 0, 6); c.set(3, 3, 10); }, 80, 60, 0, 0, 6},
        SampleCase{"a_tie_goes_to_the_lower_number", [](Canvas& c) { for (int x = 0; x < 4; x++) { c.set(x, 0, 10); c.set(x, 5, 3); } }, 80, 60, 0, 0, 3},
        SampleCase{"black_only_when_nothing_else", [](Canvas& c) { c.set(8, 0, 12); }, 80, 60, 0, 0, 0},
        SampleCase{"a_line_over_a_filled_area", [](Canvas& c) { for (int y = 0; y < 8; y++) for (int x = 0; x < 8; x++) c.set(x, y, y == 4 ? 12 : 1); }, 80, 60, 0, 0, 1}),
    [](const ::testing::TestParamInfo<SampleCase>& i) { return std::string(i.param.name); });

// ---- texts in a shrunk picture of pixels ----

// The letters of a text must stay apart to be read: shrunk as pixels they ran together
// ("PRESS AMV HEV TO CO DACK" at 80 x 24 cells); drawn again at the picture's size each letter
// stands alone, with a blank column before the next.  Counted as the runs of lit columns of a
// picture that holds the text alone: one a letter (or dot).  The lines around a text are kept.
struct ShrunkTextCase {
    const char* name;
    int font, x, y;
    const char* text;
    int width, height;  // the picture
};
// A failing case prints its name.
void PrintTo(const ShrunkTextCase& c, std::ostream* os) { *os << c.name; }

class ShrunkText : public ::testing::TestWithParam<ShrunkTextCase> {};

int lit_column_runs(const std::vector<std::uint8_t>& samples, int width, int height)
{
    int runs = 0;
    bool before = false;
    for (int x = 0; x < width; x++) {
        bool lit = false;
        for (int y = 0; y < height && !lit; y++) lit = samples[static_cast<std::size_t>(y) * width + x] != 0;
        if (lit && !before) runs++;
        before = lit;
    }
    return runs;
}

TEST_P(ShrunkText, KeepsEveryLetterApart)
{
    const ShrunkTextCase& c = GetParam();
    Canvas canvas;
    platform::draw_text(canvas, c.x, c.y, c.text, c.font, 1, 10);
    const std::vector<std::uint8_t> picture = platform::downscale_with_texts(canvas, c.width, c.height);
    int letters = 0;
    for (const char* p = c.text; *p; ++p) letters += *p != ' ';
    EXPECT_EQ(lit_column_runs(picture, c.width, c.height), letters);
    // in the text's colour only, and within the text's shrunk box
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++)
            if (std::uint8_t s = picture[static_cast<std::size_t>(y) * c.width + x]) {
                EXPECT_EQ(s, 10);
                EXPECT_GE(x, c.x * c.width / platform::canvas_width - 1);
                EXPECT_LE(x, (c.x + platform::text_width(c.text, c.font, 1)) * c.width / platform::canvas_width + 1);
            }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ShrunkText,
    ::testing::Values(ShrunkTextCase{"key_prompt_at_80x24_cells", 0, 410, 400, "PRESS ANY KEY TO GO BACK", 400, 300},
                      ShrunkTextCase{"key_prompt_at_half_size", 0, 410, 400, "PRESS ANY KEY TO GO BACK", 320, 240},
                      ShrunkTextCase{"axis_labels_at_80x24_cells", 0, 0, 40, "0 dB W --> PI 1 2 3 4", 400, 300},
                      ShrunkTextCase{"caption_at_80x24_cells", 1, 200, 374, "BANDREJECT FILTER", 400, 300},
                      ShrunkTextCase{"caption_at_half_size", 1, 200, 374, "BANDREJECT FILTER", 320, 240},
                      ShrunkTextCase{"legend_at_80x24_cells", 3, 49, 404, "ACTUAL FILTER", 400, 300}),
    [](const ::testing::TestParamInfo<ShrunkTextCase>& i) { return std::string(i.param.name); });

// Lines under and around a text stay where downscale puts them; only the text's own pixels are
// drawn anew.  Full size or larger, the picture is downscale's.
TEST(ShrunkText, LinesStayAndFullSizeIsUnchanged)
{
    Canvas canvas;
    for (int x = 0; x < platform::canvas_width; x++) canvas.set(x, 300, 6);  // a brown line
    platform::draw_text(canvas, 100, 200, "GAIN", 0, 1, 10);
    const std::vector<std::uint8_t> plain = platform::downscale(canvas, 400, 300);
    const std::vector<std::uint8_t> shrunk = platform::downscale_with_texts(canvas, 400, 300);
    for (int x = 0; x < 400; x++) EXPECT_EQ(shrunk[187 * 400 + x], plain[187 * 400 + x]) << "column " << x;
    for (int size : {640, 1280}) {
        const int h = size * 3 / 4;
        EXPECT_EQ(platform::downscale_with_texts(canvas, size, h), platform::downscale(canvas, size, h));
    }
}

}  // namespace
