// fixed_point: the rounding, the saturation and the scale, and how they are described.
#include "formats/fixed_point.h"

#include <cmath>
#include <cstdio>

#include "platform/encode/number_text.h"

namespace formats {

namespace {

// The three differ on halves and on negative values: -2.5 gives -2 by truncate, -3 by floor and -3
// by nearest, and 2.5 gives 2, 2 and 3. Nearest leaves the switch and is handled by the final
// return.
double round_by(double v, Rounding r)
{
    switch (r) {
    case Rounding::truncate: return std::trunc(v);
    case Rounding::floor: return std::floor(v);
    case Rounding::nearest: break;
    }
    return std::round(v);  // halves away from zero, exactly: v is the true product
}

// A coefficient in the shortest form that reads back to it; a double that is exactly a float
// (the classic's coefficients) in the float's shorter form.
std::string value_text(double v)
{
    const float f = static_cast<float>(v);
    // A float's value widened to double, such as 0.10000000149011612, is thus listed as 0.1.
    // Infinity equals its own float and would pass the comparison, so it is sent to the double
    // form by isfinite.
    if (std::isfinite(v) && static_cast<double>(f) == v) return platform::shortest_text(f);
    return platform::shortest_text(v);
}

}  // namespace

int fraction_bits_of(const FixedPointFormat& format)
{
    // Any negative value means the default, not just -1: 16 bits give 15.
    return format.fraction_bits < 0 ? format.bits - 1 : format.fraction_bits;
}

std::string format_problem(const FixedPointFormat& format)
{
    // The word length is checked first, because the default F and the limits below are derived
    // from it.
    if (format.bits < min_bits || format.bits > max_bits) return "--quantize takes a word length from 2 to 32 bits";
    const int f = fraction_bits_of(format);
    // With scale max, F may exceed the word length, as the gain fits the values to the word
    // whatever F is: 16 bits with F = 20 passes. Without it F = 16 is already refused for 16 bits,
    // since the sign bit needs a place.
    if (format.scaling == Scaling::max) {
        if (f > max_fraction_bits) return "--fraction-bits takes a number from 0 to 62";
    } else if (f >= format.bits) {
        return "--fraction-bits must be less than the --quantize word length (" + std::to_string(format.bits) +
               "), unless --scale=max sets the scale";
    }
    return "";
}

// With F = 15 the integer 16384 stands for 0.5.
double Quantised::value_of(std::int64_t q) const { return std::ldexp(static_cast<double>(q), -fraction_bits); }

Quantised quantise(const std::vector<double>& x, const FixedPointFormat& format)
{
    Quantised q;
    q.bits = format.bits;
    q.fraction_bits = fraction_bits_of(format);
    q.rounding = format.rounding;
    q.scaling = format.scaling;
    // q.bits must be set before this line, as both limits are computed from it. They are at most
    // 2^31 in magnitude and so exact as doubles.
    const double lowest = static_cast<double>(q.min_integer()), highest = static_cast<double>(q.max_integer());

    // An infinity is kept out because dividing by it would turn every finite tap into 0.
    double largest = 0;  // the largest finite magnitude
    if (format.scaling == Scaling::max)
        for (double v : x)
            if (std::isfinite(v)) largest = std::fmax(largest, std::fabs(v));
    // `largest` stays 0 when no scale was asked for, and also when no finite tap is other than 0.
    // Both then take the plain 2^F path below, with the gain left at 1, and no division by 0 can
    // occur.
    const bool scaled = q.scaled = largest > 0;
    // The gain is only for the report; the taps are not computed from it. With a largest magnitude
    // of 0.5, 16 bits and F = 15 it is 32767 / 16384, about 1.99994.
    if (scaled) q.gain = highest / std::ldexp(largest, q.fraction_bits);

    q.taps.reserve(x.size());
    for (std::size_t i = 0; i < x.size(); i++) {
        const double v = x[i];
        // The scaled branch divides first, so the largest tap becomes exactly 1 or -1 and lands on
        // the limit; a tap half its size gives 16383.5 at 16 bits and rounds to 16384. An infinity
        // fails isfinite even when scaling, stays infinite through ldexp and is saturated below.
        double r;
        if (std::isnan(v))
            r = NAN;
        else if (scaled && std::isfinite(v))
            r = round_by(v / largest * highest, format.rounding);
        else
            r = round_by(std::ldexp(v, q.fraction_bits), format.rounding);
        // The limits are compared as doubles before the cast, as converting NaN or an out-of-range
        // double to an integer is undefined. They apply to the rounded value: 0.99999 in Q1.15 is
        // about 32767.67, which nearest takes to 32768 and clips, while truncate gives 32767,
        // which fits.
        std::int64_t t;
        if (std::isnan(r))
            t = 0;
        else if (r < lowest)
            t = q.min_integer();
        else if (r > highest)
            t = q.max_integer();
        else
            t = static_cast<std::int64_t>(r);  // + 0: an integer-valued double in range, -0 becomes 0
        // The condition repeats the three cases above and must change with them. The value
        // recorded is the tap as given, before any scale, and the list is in rising index order.
        if (std::isnan(r) || r < lowest || r > highest) q.clipped.push_back({i, v, t});
        q.taps.push_back(t);
    }
    return q;
}

// The factor is 20 because the gain is an amplitude: 2 gives about 6.02 dB and 1 gives 0.
double gain_in_db(double gain) { return 20 * std::log10(gain); }

// These words are also what rounding_named accepts, so a change here changes the accepted spelling
// as well as the output.
const char* rounding_word(Rounding r)
{
    switch (r) {
    case Rounding::truncate: return "truncate";
    case Rounding::floor: return "floor";
    case Rounding::nearest: break;
    }
    return "nearest";
}

const char* rounding_words(Rounding r)
{
    switch (r) {
    case Rounding::truncate: return "truncated toward zero";
    case Rounding::floor: return "rounded down (floor, toward minus infinity)";
    case Rounding::nearest: break;
    }
    return "rounded to nearest, halves away from zero";
}

bool rounding_named(const std::string& word, Rounding& r)
{
    // Each enumerator is tried through rounding_word, so a new rounding must be added to this list
    // to be accepted. When no word matches, r keeps its value.
    for (Rounding each : {Rounding::nearest, Rounding::truncate, Rounding::floor})
        if (word == rounding_word(each)) {
            r = each;
            return true;
        }
    return false;
}

bool scaling_named(const std::string& word, Scaling& s)
{
    // The match is exact, and s keeps its value when the word is neither of the two.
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
    // The integer part can be zero or negative when F reaches the word length or exceeds it: 16
    // bits with F = 20 give "Q-4.20".
    return "Q" + std::to_string(bits - fraction_bits) + "." + std::to_string(fraction_bits);
}

std::vector<std::string> quantisation_description(const Quantised& q)
{
    std::vector<std::string> lines;
    lines.push_back("fixed point: " + std::to_string(q.bits) + "-bit signed integers (two's complement), " +
                    q_format(q.bits, q.fraction_bits) + ": each integer is the coefficient times 2^" +
                    std::to_string(q.fraction_bits) + ", " + rounding_words(q.rounding) + ", saturated to " +
                    std::to_string(q.min_integer()) + " .. " + std::to_string(q.max_integer()));
    // The setting is tested apart from q.scaled, so a file for which a scale was asked but not
    // possible says so instead of "no scale".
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
        // `list` is still empty for the first tap only, which is how the comma is left out there.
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
    for (const ClippedTap& c : q.clipped)
        lines.push_back("tap " + std::to_string(c.index) + " (" + value_text(c.value) + ") does not fit " +
                        q_format(q.bits, q.fraction_bits) + ": saturated to " + std::to_string(c.to));
    return lines;
}

const char* c_integer_type(int bits)
{
    if (bits <= 8) return "int8_t";
    if (bits <= 16) return "int16_t";
    return "int32_t";
}

std::string c_integer(std::int64_t q, int bits)
{
    // The width is that of the type c_integer_type picks, not the word length: a 12-bit -2048 sits
    // in an int16_t and is written plainly, while a 16-bit -32768 is the type's minimum and
    // becomes (-32767 - 1).
    const int width = bits <= 8 ? 8 : bits <= 16 ? 16 : 32;
    const std::int64_t type_min = -(std::int64_t{1} << (width - 1));
    if (q == type_min) return "(" + std::to_string(q + 1) + " - 1)";
    return std::to_string(q);
}

}  // namespace formats
