// fixed_point_test: the quantisation of coefficients to B-bit integers as tables of exact
// values: the three roundings at halves and just beside them, the saturation at both ends for
// the narrowest and the widest words, the scale to full range, values that are not finite, and
// the refusals of formats that cannot be used.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "formats/fixed_point.h"

namespace {

using formats::FixedPointFormat;
using formats::Quantised;
using formats::Rounding;
using formats::Scaling;

// One value, quantised alone, in each rounding.
struct RoundingCase {
    double x;
    int bits, fraction_bits;
    std::int64_t nearest, truncate, floor;
    bool clipped_nearest, clipped_truncate, clipped_floor;
};

TEST(Quantise, RoundsHalvesAwayFromZeroTruncatesTowardZeroFloorsDownAndSaturates)
{
    const double lsb7 = 1.0 / 128, lsb31 = std::ldexp(1.0, -31);
    const RoundingCase table[] = {
        // halves: np.round would give 2, -2, 0, -0 (ties to even); the nearest here is away from 0
        {2.5 * lsb7, 8, 7, 3, 2, 2, false, false, false},
        {-2.5 * lsb7, 8, 7, -3, -2, -3, false, false, false},
        {0.5 * lsb7, 8, 7, 1, 0, 0, false, false, false},
        {-0.5 * lsb7, 8, 7, -1, 0, -1, false, false, false},
        {3.5 * lsb7, 8, 7, 4, 3, 3, false, false, false},
        // just beside a half, the nearest integer whatever the tie rule
        {std::nextafter(2.5 * lsb7, 0.0), 8, 7, 2, 2, 2, false, false, false},
        {std::nextafter(-2.5 * lsb7, 0.0), 8, 7, -2, -2, -3, false, false, false},
        // zeros: -0 becomes 0, the smallest subnormals go to 0 except under floor
        {0.0, 8, 7, 0, 0, 0, false, false, false},
        {-0.0, 8, 7, 0, 0, 0, false, false, false},
        {std::numeric_limits<double>::denorm_min(), 8, 7, 0, 0, 0, false, false, false},
        {-std::numeric_limits<double>::denorm_min(), 8, 7, 0, 0, -1, false, false, false},
        // the ends of Q1.7: 1.0 does not fit, -1.0 does; -1 - 1/256 fits only when truncated
        {1.0, 8, 7, 127, 127, 127, true, true, true},
        {127 * lsb7, 8, 7, 127, 127, 127, false, false, false},
        {127.5 * lsb7, 8, 7, 127, 127, 127, true, false, false},
        {-1.0, 8, 7, -128, -128, -128, false, false, false},
        {-1.0 - lsb7 / 2, 8, 7, -128, -128, -128, true, false, true},
        // the classic's overflowing centre taps in Q1.15
        {3.8197186, 16, 15, 32767, 32767, 32767, true, true, true},
        {1.159, 16, 15, 32767, 32767, 32767, true, true, true},
        {0.31830987, 16, 15, 10430, 10430, 10430, false, false, false},  // 10430.37...
        // two bits, Q1.1: -1, -0.5, 0, 0.5
        {0.75, 2, 1, 1, 1, 1, true, false, false},
        {-0.75, 2, 1, -2, -1, -2, false, false, false},  // -1.5: -2 is the word's bottom
        {-1.25, 2, 1, -2, -2, -2, true, false, true},
        {0.25, 2, 1, 1, 0, 0, false, false, false},
        // 32 bits, Q1.31: the ends and a half far above the fraction's low bit
        {1.0 - lsb31, 32, 31, 2147483647, 2147483647, 2147483647, false, false, false},
        {1.0, 32, 31, 2147483647, 2147483647, 2147483647, true, true, true},
        {-1.0, 32, 31, -2147483648LL, -2147483648LL, -2147483648LL, false, false, false},
        {0.5 + std::ldexp(1.0, -32), 32, 31, 1073741825, 1073741824, 1073741824, false, false, false},
        {-std::ldexp(1.0, -32), 32, 31, -1, 0, -1, false, false, false},
        // other Q formats: Q4.12 holds the band-pass centre tap, Q16.0 rounds to whole numbers
        {3.8197186, 16, 12, 15646, 15645, 15645, false, false, false},  // 15645.57...
        {-2.5, 16, 0, -3, -2, -3, false, false, false},
        {40000.0, 16, 0, 32767, 32767, 32767, true, true, true},
    };
    for (const RoundingCase& t : table) {
        const Rounding roundings[] = {Rounding::nearest, Rounding::truncate, Rounding::floor};
        const std::int64_t expected[] = {t.nearest, t.truncate, t.floor};
        const bool clipped[] = {t.clipped_nearest, t.clipped_truncate, t.clipped_floor};
        for (int r = 0; r < 3; r++) {
            SCOPED_TRACE(std::to_string(t.x) + " (" + std::to_string(t.bits) + " bits, F " +
                         std::to_string(t.fraction_bits) + ") " + formats::rounding_word(roundings[r]));
            FixedPointFormat format{t.bits, t.fraction_bits, roundings[r], Scaling::none};
            ASSERT_EQ(formats::format_problem(format), "");
            const Quantised q = formats::quantise({t.x}, format);
            ASSERT_EQ(q.taps.size(), 1u);
            const std::int64_t want = expected[r];
            EXPECT_EQ(q.taps[0], want);
            ASSERT_EQ(q.clipped.size(), clipped[r] ? 1u : 0u);
            if (clipped[r]) {
                EXPECT_EQ(q.clipped[0].index, 0u);
                EXPECT_EQ(q.clipped[0].to, want);
            }
            EXPECT_EQ(q.gain, 1.0);
        }
    }
}

TEST(Quantise, ValuesThatAreNotFiniteAreSaturatedAndListed)
{
    const Quantised q = formats::quantise({0.25, NAN, INFINITY, -INFINITY}, {16, -1, Rounding::nearest, Scaling::none});
    EXPECT_EQ(q.taps, (std::vector<std::int64_t>{8192, 0, 32767, -32768}));
    ASSERT_EQ(q.clipped.size(), 3u);
    EXPECT_EQ(q.clipped[0].index, 1u);
    EXPECT_EQ(q.clipped[2].index, 3u);
    // scaling looks past them to the largest finite magnitude
    const Quantised s = formats::quantise({0.25, NAN, -0.5}, {8, -1, Rounding::nearest, Scaling::max});
    EXPECT_EQ(s.taps, (std::vector<std::int64_t>{64, 0, -127}));
}

TEST(Quantise, ScaleMaxPutsTheLargestMagnitudeOnTheTopIntegerAndSaysTheGain)
{
    const struct {
        std::vector<double> x;
        int bits, fraction_bits;
        Rounding rounding;
        std::vector<std::int64_t> taps;
        double gain;
    } table[] = {
        // 0.25 / 0.5 * 127 = 63.5: a half, away from zero
        {{0.25, -0.5, 0.125}, 8, -1, Rounding::nearest, {64, -127, 32}, 127.0 / 64},
        {{0.25, -0.5, 0.125}, 8, -1, Rounding::truncate, {63, -127, 31}, 127.0 / 64},
        {{0.25, -0.5, -0.125}, 8, -1, Rounding::floor, {63, -127, -32}, 127.0 / 64},
        // the band-pass 0.2-2.6 centre tap: nothing clips, the gain is below 1
        {{3.8197186, -0.5, 0.1}, 16, -1, Rounding::nearest, {32767, -4289, 858}, 32767.0 / (3.8197186 * 32768)},
        // F at or above B is allowed with the scale: the integers do not change, the gain does
        {{0.25, -0.5, 0.125}, 8, 10, Rounding::nearest, {64, -127, 32}, 127.0 / 512},
        {{1.0, 1.0}, 32, -1, Rounding::nearest, {2147483647, 2147483647}, 2147483647.0 / 2147483648.0},
    };
    for (const auto& t : table) {
        const Quantised q = formats::quantise(t.x, {t.bits, t.fraction_bits, t.rounding, Scaling::max});
        EXPECT_EQ(q.taps, t.taps) << t.bits << " bits";
        EXPECT_TRUE(q.clipped.empty());
        EXPECT_TRUE(q.scaled);
        EXPECT_DOUBLE_EQ(q.gain, t.gain);
    }
    // nothing to scale
    const Quantised zeros = formats::quantise({0.0, -0.0}, {16, -1, Rounding::nearest, Scaling::max});
    EXPECT_FALSE(zeros.scaled);
    EXPECT_EQ(zeros.gain, 1.0);
    EXPECT_EQ(zeros.taps, (std::vector<std::int64_t>{0, 0}));
    EXPECT_NE(formats::quantisation_description(zeros)[1].find("nothing scaled"), std::string::npos);
    EXPECT_NEAR(formats::gain_in_db(127.0 / 64), 5.9524, 1e-4);
}

TEST(Quantise, TheFilesDescriptionAndTheMessagesNameFormatRoundingScaleAndEveryClippedTap)
{
    const Quantised q = formats::quantise({0.1, 3.8197186f, -1.5}, {16, -1, Rounding::truncate, Scaling::none});
    const std::vector<std::string> lines = formats::quantisation_description(q);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "fixed point: 16-bit signed integers (two's complement), Q1.15: each integer is the coefficient times "
              "2^15, truncated toward zero, saturated to -32768 .. 32767");
    EXPECT_EQ(lines[1], "no scale: the integers stand for the coefficients themselves (gain 1, 0 dB)");
    EXPECT_EQ(lines[2], "warning: 2 taps did not fit and were saturated: 1 (3.8197186), 2 (-1.5)");
    EXPECT_EQ(formats::clipped_messages(q),
              (std::vector<std::string>{"tap 1 (3.8197186) does not fit Q1.15: saturated to 32767",
                                        "tap 2 (-1.5) does not fit Q1.15: saturated to -32768"}));
    const Quantised s = formats::quantise({0.5, -0.25}, {12, 11, Rounding::nearest, Scaling::max});
    EXPECT_EQ(formats::quantisation_description(s)[1],
              "scale max: the coefficients were multiplied by 1.9990234375 (6.0163577204538745 dB) so that the largest "
              "magnitude is 2047; divide the filter's output by that factor to undo it");
}

TEST(FixedPointFormat, WordLengthsAndFractionBitsOutsideTheirRangesAreRefused)
{
    const struct {
        int bits, fraction_bits;
        Scaling scaling;
        const char* problem;
    } table[] = {
        {2, -1, Scaling::none, ""},
        {32, -1, Scaling::none, ""},
        {16, 0, Scaling::none, ""},
        {16, 15, Scaling::none, ""},
        {1, -1, Scaling::none, "--quantize takes a word length from 2 to 32 bits"},
        {33, -1, Scaling::none, "--quantize takes a word length from 2 to 32 bits"},
        {0, -1, Scaling::max, "--quantize takes a word length from 2 to 32 bits"},
        {16, 16, Scaling::none,
         "--fraction-bits must be less than the --quantize word length (16), unless --scale=max sets the scale"},
        {16, 16, Scaling::max, ""},
        {16, 62, Scaling::max, ""},
        {16, 63, Scaling::max, "--fraction-bits takes a number from 0 to 62"},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(std::to_string(t.bits) + " bits, F " + std::to_string(t.fraction_bits));
        EXPECT_EQ(formats::format_problem({t.bits, t.fraction_bits, Rounding::nearest, t.scaling}), t.problem);
    }
    formats::Rounding r;
    EXPECT_TRUE(formats::rounding_named("floor", r) && r == Rounding::floor);
    EXPECT_FALSE(formats::rounding_named("round", r));
    formats::Scaling s;
    EXPECT_TRUE(formats::scaling_named("max", s) && s == Scaling::max);
    EXPECT_FALSE(formats::scaling_named("maximum", s));
}

TEST(FixedPointFormat, CIntegersAndTypes)
{
    const struct {
        std::int64_t q;
        int bits;
        const char* type;
        const char* text;
    } table[] = {
        {-128, 8, "int8_t", "(-127 - 1)"},     {-128, 12, "int16_t", "-128"},
        {-32768, 16, "int16_t", "(-32767 - 1)"}, {32767, 16, "int16_t", "32767"},
        {-2147483648LL, 32, "int32_t", "(-2147483647 - 1)"}, {-65536, 17, "int32_t", "-65536"},
    };
    for (const auto& t : table) {
        EXPECT_STREQ(formats::c_integer_type(t.bits), t.type);
        EXPECT_EQ(formats::c_integer(t.q, t.bits), t.text);
    }
}

}  // namespace
