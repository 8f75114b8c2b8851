// golden_test: whole plots compared pixel for pixel (colour numbers) with the golden images in
// tests/data/golden, one per filter type, odd and even lengths.  The goldens are what
// build/fir saves for the scripted dialogue tests/data/golden/dialogue.txt; after a deliberate
// change to the drawing, regenerate them with tests/regenerate-golden.sh and look at them.
//
// Two ways to the same pictures: the designs run in the test process, and the program run as a
// user would with --save-plots (this one also needs the PNG writer).  A mismatch leaves the
// picture drawn in build/tests/golden-actual/ for a look.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "support/headless_plot.h"
#include "support/png_io.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

using fir_test::Design;
using fir_test::IndexedImage;
using fir_test::Kind;

namespace {

struct Golden {
    const char* file;
    Design design;
};

const Golden goldens[] = {
    {"plot-001.png", {Kind::lowpass, 21, 1.0f, 0}},
    {"plot-002.png", {Kind::highpass, 20, 1.2f, 0}},
    {"plot-003.png", {Kind::bandpass, 31, 0.8f, 1.6f}},
    {"plot-004.png", {Kind::bandreject, 40, 1.0f, 2.0f}},
};

std::string golden_path(const char* file) { return std::string(FIR_TEST_DATA) + "/golden/" + file; }

std::string build_dir()
{
    const std::string bin = FIR_BINARY;
    return bin.substr(0, bin.rfind('/'));
}

::testing::AssertionResult same_pixels(const IndexedImage& want, const IndexedImage& got)
{
    if (want.width != got.width || want.height != got.height)
        return ::testing::AssertionFailure() << "size " << got.width << " x " << got.height << ", want "
                                             << want.width << " x " << want.height;
    long differ = 0;
    std::string first;
    for (int y = 0; y < want.height; y++)
        for (int x = 0; x < want.width; x++) {
            const std::size_t i = static_cast<std::size_t>(y) * want.width + x;
            if (want.pixels[i] != got.pixels[i] && differ++ < 8)
                first += "\n  (" + std::to_string(x) + ", " + std::to_string(y) + "): want " +
                         std::to_string(want.pixels[i]) + ", got " + std::to_string(got.pixels[i]);
        }
    if (differ == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differ << " pixels differ" << first;
}

IndexedImage image_of(const platform::Canvas& c)
{
    IndexedImage im;
    im.width = platform::canvas_width;
    im.height = platform::canvas_height;
    im.pixels.assign(c.data(), c.data() + im.width * im.height);
    return im;
}

void PrintTo(const Golden& g, std::ostream* os) { *os << g.file; }

class GoldenPlot : public ::testing::TestWithParam<Golden> {};

TEST_P(GoldenPlot, DrawnInProcess)
{
    const Golden& g = GetParam();
    const platform::Canvas c = fir_test::run_design(g.design);
    std::string error;
    auto keep = [&] {
        const std::string dir = build_dir() + "/tests/golden-actual";
        std::error_code ignored;
        std::filesystem::create_directories(dir, ignored);
        fir_test::write_indexed_png(dir + "/" + g.file, c, error);
    };
    IndexedImage want;
    if (!fir_test::read_indexed_png(golden_path(g.file), want, error)) {
        keep();
        FAIL() << error;
    }
    ASSERT_EQ(want.palette.size(), 16u);
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(want.palette[i].r, platform::palette[i].r) << "palette entry " << i;
        EXPECT_EQ(want.palette[i].g, platform::palette[i].g) << "palette entry " << i;
        EXPECT_EQ(want.palette[i].b, platform::palette[i].b) << "palette entry " << i;
    }
    const auto result = same_pixels(want, image_of(c));
    if (!result) keep();
    EXPECT_TRUE(result) << g.file;
}

INSTANTIATE_TEST_SUITE_P(Plots, GoldenPlot, ::testing::ValuesIn(goldens),
                         [](const auto& info) { return "plot" + std::to_string(info.index + 1); });

// Needs the PNG writer.  The program run on the golden dialogue saves exactly the goldens.
TEST(GoldenPlots, SavedByTheProgram)
{
    fir_test::TempDir temp;
    const std::string dir = temp.path();
    const std::string cmd = std::string(FIR_BINARY) + " --display=none --save-plots=" + dir + " < " +
                            golden_path("dialogue.txt");
    const fir_test::PipeResult run = fir_test::run_command(cmd);
    ASSERT_EQ(run.status, 0) << run.err;
    for (const Golden& g : goldens) {
        IndexedImage want, got;
        std::string error;
        ASSERT_TRUE(fir_test::read_indexed_png(golden_path(g.file), want, error)) << error;
        ASSERT_TRUE(fir_test::read_indexed_png(std::string(dir) + "/" + g.file, got, error)) << error;
        EXPECT_EQ(got.palette.size(), 16u) << g.file;
        EXPECT_TRUE(same_pixels(want, got)) << g.file;
    }
    EXPECT_NE(access((std::string(dir) + "/plot-005.png").c_str(), F_OK), 0) << "one plot too many";
}

}  // namespace
