// grid_test: the amplitude sums of a design on its whole frequency grids, as the peak search and
// the traces read them: every value is the sum's own at its frequency, bit for bit, on both
// grids, with the work shared by every core or done by one; and the stored values follow the
// coefficients, also when they change in place.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sched.h>
#include <signal.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "fir/fir.h"
#include "support/design_model.h"
#include "support/headless_plot.h"
#include "support/affinity.h"

using fir_test::Design;
using fir_test::Kind;
using fir_test::model_grid;
using fir_test::to_bits;

namespace {

struct Form {
    short k, last;
    bool odd;
};

Form form_of(short n) { return {static_cast<short>((n - 1) / 2), static_cast<short>(n % 2 ? (n - 3) / 2 : n / 2 - 1), n % 2 != 0}; }

const float* grid_of(const Form& f, double step, const float* x)
{
    return f.odd ? oddgrid(pi, step, f.last, f.k, x) : evengrid(pi, step, f.last, f.k, x);
}

float sum_of(const Form& f, float z, const float* x)
{
    return f.odd ? oddsum(z, f.last, f.k, x) : evensum(z, f.last, f.k, x);
}

// Every value of both grids against the sum itself and against the independent model.
void expect_grids_are_the_sums(short n, const float* x, const std::string& what)
{
    const Form f = form_of(n);
    // the design's two grids, and a grid of another step, which is evaluated when asked for
    for (double step : {0.0004, 0.0005, 0.003}) {
        const float* a = grid_of(f, step, x);
        const std::vector<float> z = model_grid(step);
        if (step != 0.003) {
            ASSERT_EQ(z.size(), step == 0.0004 ? 7854u : 6284u);
        }
        for (std::size_t j = 0; j < z.size(); j++) {
            ASSERT_EQ(to_bits(a[j]), to_bits(sum_of(f, z[j], x))) << what << " step " << step << " z=" << z[j];
            ASSERT_EQ(to_bits(a[j]), to_bits(fir_test::model_amplitude(z[j], f.k, f.last, f.odd, x)))
                << what << " step " << step << " z=" << z[j];
        }
    }
}

// Coefficients of the program's own designs, and ones no design makes (a NaN, an infinity, a
// negative zero), of lengths that give the sum no term, one term and the most terms.
struct GridCase {
    Design design;
    float poke = 0;  // written over x[where] when where >= 0
    int where = -1;
};

const std::vector<GridCase> grid_cases = {
    {{Kind::lowpass, 0, 1.0f, 0}},       {{Kind::lowpass, 1, 1.0f, 0}},
    {{Kind::highpass, 2, 1.0f, 0}},      {{Kind::bandpass, 5, 1.0f, 2.0f}},
    {{Kind::lowpass, 21, 1.0f, 0}},      {{Kind::bandreject, 40, 1.0f, 2.0f}},
    {{Kind::highpass, 199, 2.6f, 0}},    {{Kind::lowpass, 200, 1.0f, 0}},
    {{Kind::bandpass, 200, 1.0f, 1.0f}},  // every coefficient 0
    {{Kind::lowpass, 101, 1.0f, 0}, NAN, 7},
    {{Kind::lowpass, 100, 1.0f, 0}, INFINITY, 49},
    {{Kind::highpass, 9, 1.0f, 0}, -0.0f, 4},
};

std::vector<float> coefficients(const GridCase& c)
{
    std::vector<float> x = fir_test::model_coefficients(c.design);
    x.resize(200, 0.0f);
    if (c.where >= 0) x[static_cast<std::size_t>(c.where)] = c.poke;
    return x;
}

std::string describe(const GridCase& c, const char* cores)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "kind %d n=%d x[%d]=%g, %s", static_cast<int>(c.design.kind), c.design.n, c.where,
                  c.poke, cores);
    return buf;
}

TEST(SumGrids, EveryValueIsTheSumAtItsFrequencyOnEveryCoreAndOnOne)
{
    // One after the other, so that no case finds the grids of the one before it.
    for (const GridCase& c : grid_cases) {
        std::vector<float> x = coefficients(c);
        expect_grids_are_the_sums(c.design.n, x.data(), describe(c, "every core"));
    }
    fir_test::Affinity one(1);  // the process on one processor: the work then done by one thread
    ASSERT_TRUE(one.ok());
    for (const GridCase& c : grid_cases) {
        std::vector<float> x = coefficients(c);
        expect_grids_are_the_sums(c.design.n, x.data(), describe(c, "one core"));
    }
}

// The stored grids are the values of the coefficients as they are now: a change in place, at the
// same address, is seen, the odd form's centre sample (added once, outside the sum) included,
// and so is a return to the coefficients of before.
TEST(SumGrids, FollowTheCoefficientsWhenTheyChangeInPlace)
{
    struct Change {
        short n;
        int at;
    };
    for (const Change c : {Change{5, 2}, Change{5, 0}, Change{200, 99}, Change{200, 0}, Change{199, 99}}) {
        std::vector<float> x = fir_test::model_coefficients({Kind::lowpass, c.n, 1.0f, 0});
        x.resize(200, 0.0f);
        const Form f = form_of(c.n);
        const float before = grid_of(f, 0.0004, x.data())[1];
        const float was = x[static_cast<std::size_t>(c.at)];
        x[static_cast<std::size_t>(c.at)] = was + 0.25f;
        const std::string what = "n=" + std::to_string(c.n) + " x[" + std::to_string(c.at) + "] changed";
        EXPECT_NE(to_bits(grid_of(f, 0.0004, x.data())[1]), to_bits(before)) << what;
        expect_grids_are_the_sums(c.n, x.data(), what);
        x[static_cast<std::size_t>(c.at)] = was;
        EXPECT_EQ(to_bits(grid_of(f, 0.0004, x.data())[1]), to_bits(before)) << what << " and back";
    }
}

}  // namespace
