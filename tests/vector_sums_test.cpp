// vector_sums_test: the sums taken with the vector math library's cosines, four and eight at a
// time, are the scalar sums bit for bit: every design sum of every length 0 to 200 on both of
// the classic's grids, and a few hundred thousand sums of random coefficients over eight decades
// of scale, each against oddsum or evensum at the same frequency.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "fir/fir.h"
#include "support/design_model.h"
#include "support/headless_plot.h"

using fir_test::Kind;
using fir_test::to_bits;

namespace {

// The vector widths this machine has (the tests of a width it lacks are skipped), with the
// width in use put back afterwards.
class Widths : public ::testing::Test {
protected:
    void SetUp() override { before_ = sum_lanes(); }
    void TearDown() override { use_sum_lanes(before_); }

    static std::vector<int> vector_widths()
    {
        std::vector<int> w;
        const int before = sum_lanes();
        for (int lanes : {4, 8})
            if (use_sum_lanes(lanes)) w.push_back(lanes);
        use_sum_lanes(before);
        return w;
    }

private:
    int before_ = 1;
};

struct Form {
    short k, last;
    bool odd;
};

Form form_of(short n) { return {static_cast<short>((n - 1) / 2), static_cast<short>(n % 2 ? (n - 3) / 2 : n / 2 - 1), n % 2 != 0}; }

// Both grids' frequencies, each once.
std::vector<float> grid_frequencies()
{
    std::vector<float> z = fir_test::model_grid(0.0004), b = fir_test::model_grid(0.0005);
    z.insert(z.end(), b.begin(), b.end());
    return z;
}

void expect_same_sums(const Form& f, const std::vector<float>& z, const float* x, const std::string& what)
{
    std::vector<float> scalar(z.size());
    for (std::size_t j = 0; j < z.size(); j++)
        scalar[j] = f.odd ? oddsum(z[j], f.last, f.k, x) : evensum(z[j], f.last, f.k, x);
    for (int lanes : {4, 8}) {
        if (!use_sum_lanes(lanes)) continue;
        std::vector<float> a(z.size());
        // in blocks of an uneven size, so that partly filled blocks of lanes are met too
        for (std::size_t first = 0; first < z.size(); first += 37) {
            const std::size_t n = std::min<std::size_t>(37, z.size() - first);
            if (f.odd)
                oddsums(z.data() + first, n, f.last, f.k, x, a.data() + first);
            else
                evensums(z.data() + first, n, f.last, f.k, x, a.data() + first);
        }
        for (std::size_t j = 0; j < z.size(); j++)
            ASSERT_EQ(to_bits(a[j]), to_bits(scalar[j])) << what << ", " << lanes << " lanes, z=" << z[j];
    }
}

TEST_F(Widths, EveryDesignSumOfEveryLengthIsTheScalarSum)
{
    if (vector_widths().empty()) GTEST_SKIP() << "no vector cosines on this machine: the scalar sums run";
    const std::vector<float> z = grid_frequencies();
    // The four kinds in turn over the lengths, at the cutoffs the dialogue's tests type.
    const fir_test::Design kinds[] = {{Kind::lowpass, 0, 1.0f, 0},
                                      {Kind::highpass, 0, 2.6f, 0},
                                      {Kind::bandpass, 0, 1.0f, 2.0f},
                                      {Kind::bandreject, 0, 0.5f, 2.5f}};
    for (short n = 0; n <= 200; n++) {
        fir_test::Design d = kinds[n % 4];
        d.n = n;
        std::vector<float> x = fir_test::model_coefficients(d);
        x.resize(200, 0.0f);
        expect_same_sums(form_of(n), z, x.data(), "kind " + std::to_string(static_cast<int>(d.kind)) +
                                                      " n=" + std::to_string(n));
        if (HasFatalFailure()) return;
    }
}

TEST_F(Widths, RandomSumsOfEveryScaleAreTheScalarSums)
{
    if (vector_widths().empty()) GTEST_SKIP() << "no vector cosines on this machine: the scalar sums run";
    std::mt19937_64 random(29);
    std::uniform_int_distribution<int> length(4, 200);
    std::uniform_real_distribution<double> decade(-4, 4), unit(-1, 1), angle(0, 3.14159274101257324);
    // 1,200 sets of coefficients at 256 frequencies each: 307,200 sums.
    for (int set = 0; set < 1200; set++) {
        const short n = static_cast<short>(length(random));
        const double scale = std::pow(10.0, decade(random));
        std::vector<float> x(200, 0.0f);
        for (short i = 0; i < n; i++) x[static_cast<std::size_t>(i)] = static_cast<float>(scale * unit(random));
        std::vector<float> z(256);
        for (float& f : z) f = static_cast<float>(angle(random));
        expect_same_sums(form_of(n), z, x.data(), "set " + std::to_string(set) + " n=" + std::to_string(n) +
                                                      " scale " + std::to_string(scale));
        if (HasFatalFailure()) return;
    }
}

}  // namespace
