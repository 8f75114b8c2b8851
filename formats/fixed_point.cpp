// fixed_point: the rounding, the saturation and the scale, and how they are described.
#include "formats/fixed_point.h"

#include <algorithm>

#include <cmath>
#include <cstdio>

#include "platform/encode/number_text.h"

namespace formats {

namespace {

double round_by(double v, Rounding r)
{
    switch (r) {
    case Rounding::truncate: return std::trunc(v);
    case Rounding::floor: return std::floor(v);
    case Rounding::convergent: {
        const double down = std::floor(v);
        const double rest = v - down;  // exact: v and its floor share the exponent's range
        if (rest != 0.5) return std::round(v);
        return std::fmod(down, 2) == 0 ? down : down + 1;
    }
    case Rounding::nearest: break;
    }
    return std::round(v);  // halves away from zero, exactly: v is the true product
}

using Wide = unsigned __int128;

// The integer significand and exponent of a finite double: v = s * 2^e, |s| < 2^53.
void split(double v, std::int64_t& s, int& e)
{
    int exponent = 0;
    const double fraction = std::frexp(v, &exponent);  // in [0.5, 1)
    s = static_cast<std::int64_t>(std::ldexp(fraction, 53));
    e = exponent - 53;
}

// round(v * h / m) with one rounding of the exact quotient: v finite, m > 0 finite, |v| <= m,
// 0 < h < 2^32.  v = a 2^ev and m = c 2^em with integer significands, so the quotient is
// a h / (c 2^(em - ev)), and em - ev >= 0 when |v| <= m (each significand is normalised).
double scaled_round(double v, double m, std::int64_t h, Rounding r)
{
    if (v == 0) return 0;
    std::int64_t a = 0, c = 0;
    int ev = 0, em = 0;
    split(v, a, ev);
    split(m, c, em);
    const bool negative = a < 0;
    const Wide numerator = static_cast<Wide>(negative ? -a : a) * static_cast<Wide>(h);  // < 2^85
    const int shift = em - ev;
    Wide quotient = 0, remainder = numerator, denominator = 0;
    bool huge = shift >= 72;  // c 2^shift would pass 2^125: the quotient is 0, far below a half
    if (!huge) {
        denominator = static_cast<Wide>(c) << shift;
        quotient = numerator / denominator;
        remainder = numerator % denominator;
    }
    // how the dropped part compares with a half: -1 below, 0 exactly, 1 above
    int half = -1;
    if (!huge) {
        const Wide twice = remainder * 2;
        half = twice < denominator ? -1 : twice == denominator ? 0 : 1;
    }
    const bool inexact = remainder != 0;
    bool up = false;  // away from zero, in magnitude
    switch (r) {
    case Rounding::truncate: up = false; break;
    case Rounding::floor: up = negative && inexact; break;
    case Rounding::nearest: up = half >= 0 && inexact; break;
    case Rounding::convergent: up = half > 0 || (half == 0 && inexact && (quotient & 1) != 0); break;
    }
    const double magnitude = static_cast<double>(quotient + (up ? 1 : 0));  // <= 2^31, exact
    return negative ? -magnitude : magnitude;
}

// A coefficient in the shortest form that reads back to it; a double that is exactly a float
// (the classic's coefficients) in the float's shorter form.
std::string value_text(double v)
{
    const float f = static_cast<float>(v);
    if (std::isfinite(v) && static_cast<double>(f) == v) return platform::shortest_text(f);
    return platform::shortest_text(v);
}

}  // namespace

int fraction_bits_of(const FixedPointFormat& format)
{
    return format.fraction_bits < 0 ? format.bits - 1 : format.fraction_bits;
}

std::string format_problem(const FixedPointFormat& format)
{
    if (format.bits < min_bits || format.bits > max_bits) return "--quantize takes a word length from 2 to 32 bits";
    const int f = fraction_bits_of(format);
    if (format.scaling == Scaling::max) {
        if (f > max_fraction_bits) return "--fraction-bits takes a number from 0 to 62";
    } else if (f >= format.bits) {
        return "--fraction-bits must be less than the --quantize word length (" + std::to_string(format.bits) +
               "), unless --scale=max sets the scale";
    }
    return "";
}

double Quantised::value_of(std::int64_t q) const { return std::ldexp(static_cast<double>(q), -fraction_bits); }

Quantised quantise(const std::vector<double>& x, const FixedPointFormat& format)
{
    Quantised q;
    q.bits = format.bits;
    q.fraction_bits = fraction_bits_of(format);
    q.rounding = format.rounding;
    q.scaling = format.scaling;
    const double lowest = static_cast<double>(q.min_integer()), highest = static_cast<double>(q.max_integer());

    double largest = 0;  // the largest finite magnitude
    if (format.scaling == Scaling::max)
        for (double v : x)
            if (std::isfinite(v)) largest = std::fmax(largest, std::fabs(v));
    const bool scaled = q.scaled = largest > 0;
    if (scaled) q.gain = highest / std::ldexp(largest, q.fraction_bits);

    q.taps.reserve(x.size());
    for (std::size_t i = 0; i < x.size(); i++) {
        const double v = x[i];
        double r;
        if (std::isnan(v))
            r = NAN;
        else if (scaled && std::isfinite(v))
            r = scaled_round(v, largest, q.max_integer(), format.rounding);
        else
            r = round_by(std::ldexp(v, q.fraction_bits), format.rounding);
        std::int64_t t;
        if (std::isnan(r))
            t = 0;
        else if (r < lowest)
            t = q.min_integer();
        else if (r > highest)
            t = q.max_integer();
        else
            t = static_cast<std::int64_t>(r);  // + 0: an integer-valued double in range, -0 becomes 0
        if (std::isnan(r) || r < lowest || r > highest) q.clipped.push_back({i, v, t});
        q.taps.push_back(t);
    }
    q.all_zero = !x.empty() && std::all_of(q.taps.begin(), q.taps.end(), [](std::int64_t t) { return t == 0; }) &&
                 std::any_of(x.begin(), x.end(), [](double v) { return v != 0; });
    return q;
}

double gain_in_db(double gain) { return 20 * std::log10(gain); }

const char* rounding_word(Rounding r)
{
    switch (r) {
    case Rounding::truncate: return "truncate";
    case Rounding::floor: return "floor";
    case Rounding::convergent: return "convergent";
    case Rounding::nearest: break;
    }
    return "nearest";
}

const char* rounding_words(Rounding r)
{
    switch (r) {
    case Rounding::truncate: return "truncated toward zero";
    case Rounding::floor: return "rounded down (floor, toward minus infinity)";
    case Rounding::convergent: return "rounded to nearest, halves to even (convergent)";
    case Rounding::nearest: break;
    }
    return "rounded to nearest, halves away from zero";
}

bool rounding_named(const std::string& word, Rounding& r)
{
    for (Rounding each : {Rounding::nearest, Rounding::truncate, Rounding::floor, Rounding::convergent})
        if (word == rounding_word(each)) {
            r = each;
            return true;
        }
    return false;
}

bool scaling_named(const std::string& word, Scaling& s)
{
    if (word == "none") {
        s = Scaling::none;
        return true;
    }
    if (word == "max") {
        s = Scaling::max;
        return true;
    }
    return false;
}

std::string q_format(int bits, int fraction_bits)
{
    return "Q" + std::to_string(bits - fraction_bits) + "." + std::to_string(fraction_bits);
}

std::vector<std::string> quantisation_description(const Quantised& q)
{
    std::vector<std::string> lines;
    lines.push_back("fixed point: " + std::to_string(q.bits) + "-bit signed integers (two's complement), " +
                    q_format(q.bits, q.fraction_bits) + ": each integer is the coefficient times 2^" +
                    std::to_string(q.fraction_bits) + ", " + rounding_words(q.rounding) + ", saturated to " +
                    std::to_string(q.min_integer()) + " .. " + std::to_string(q.max_integer()));
    if (q.scaling == Scaling::max) {
        if (!q.scaled)
            lines.push_back("scale max: no coefficient is other than 0, nothing scaled (gain 1, 0 dB)");
        else
            lines.push_back("scale max: the coefficients were multiplied by " + platform::shortest_text(q.gain) + " (" +
                            platform::shortest_text(gain_in_db(q.gain)) +
                            " dB) so that the largest magnitude is " + std::to_string(q.max_integer()) +
                            "; divide the filter's output by that factor to undo it");
    } else {
        lines.push_back("no scale: the integers stand for the coefficients themselves (gain 1, 0 dB)");
    }
    if (!q.clipped.empty()) {
        std::string list;
        for (const ClippedTap& c : q.clipped)
            list += (list.empty() ? "" : ", ") + std::to_string(c.index) + " (" + value_text(c.value) + ")";
        lines.push_back("warning: " + std::to_string(q.clipped.size()) + (q.clipped.size() == 1 ? " tap" : " taps") +
                        " did not fit and " + (q.clipped.size() == 1 ? "was" : "were") + " saturated: " + list);
    }
    return lines;
}

std::vector<std::string> clipped_messages(const Quantised& q)
{
    std::vector<std::string> lines;
    // What leaves no filter at all comes first: the figures of such a filter (a stopband "at
    // -inf dB") would read as an improvement.
    if (q.all_zero)
        lines.push_back("every tap quantises to 0 in " + q_format(q.bits, q.fraction_bits) +
                        ": the quantised filter passes nothing (give more fraction bits, or --scale=max)");
    if (!q.taps.empty() && q.clipped.size() == q.taps.size())
        lines.push_back("every tap is clipped in " + q_format(q.bits, q.fraction_bits) +
                        ": the quantised filter is not the design (give fewer fraction bits, or --scale=max)");
    for (const ClippedTap& c : q.clipped)
        lines.push_back("tap " + std::to_string(c.index) + " (" + value_text(c.value) + ") does not fit " +
                        q_format(q.bits, q.fraction_bits) + ": saturated to " + std::to_string(c.to));
    return lines;
}

TapFigures tap_figures(const std::vector<std::int64_t>& taps)
{
    TapFigures f;
    for (std::int64_t t : taps) {
        f.sum += t;
        f.magnitude_sum += static_cast<std::uint64_t>(t < 0 ? -t : t);
    }
    while (f.growth_bits < 64 && (std::uint64_t{1} << f.growth_bits) < f.magnitude_sum) f.growth_bits++;
    return f;
}

int full_precision_bits(const std::vector<std::int64_t>& taps, int input_bits)
{
    // The largest sum takes the input's top for every positive tap and its bottom for every
    // negative one, the smallest the other way round; in 128 bits, as 2^31 * 65535 * 2^32 fits.
    using Signed = __int128;
    const Signed top = (Signed{1} << (input_bits - 1)) - 1, bottom = -(Signed{1} << (input_bits - 1));
    Signed highest = 0, lowest = 0;
    for (std::int64_t t : taps) {
        highest += t > 0 ? t * top : t * bottom;
        lowest += t > 0 ? t * bottom : t * top;
    }
    int bits = 1;
    while (bits < 127 && (highest > (Signed{1} << (bits - 1)) - 1 || lowest < -(Signed{1} << (bits - 1)))) bits++;
    return bits;
}

std::vector<std::string> tap_figure_lines(const std::vector<std::int64_t>& taps, int input_bits)
{
    const TapFigures f = tap_figures(taps);
    return {"sum of the integers: " + std::to_string(f.sum) + " (the gain at DC, in LSBs)",
            "sum of their magnitudes: " + std::to_string(f.magnitude_sum) + " (at most 2^" + std::to_string(f.growth_bits) +
                "): a sum of products grows by up to " + std::to_string(f.growth_bits) +
                (f.growth_bits == 1 ? " bit" : " bits") + " over its input's width",
            "full-precision output: " + std::to_string(full_precision_bits(taps, input_bits)) + " bits for " +
                std::to_string(input_bits) + "-bit inputs (every sum of products held exactly)"};
}

const char* c_integer_type(int bits)
{
    if (bits <= 8) return "int8_t";
    if (bits <= 16) return "int16_t";
    return "int32_t";
}

std::string c_integer(std::int64_t q, int bits)
{
    const int width = bits <= 8 ? 8 : bits <= 16 ? 16 : 32;
    const std::int64_t type_min = -(std::int64_t{1} << (width - 1));
    if (q == type_min) return "(" + std::to_string(q + 1) + " - 1)";
    return std::to_string(q);
}

}  // namespace formats
