// test_vectors: the stimuli, the exact filter and its files.
#include "formats/test_vectors.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "formats/hardware_formats.h"
#include "platform/encode/number_text.h"

namespace formats {

namespace {

using Wide = __int128;

// Reduces v modulo 2^bits into the signed range from -2^(bits-1) to 2^(bits-1) - 1. At 4 bits, 9
// becomes -7 and -9 becomes 7.
Wide wrap(Wide v, int bits)
{
    // From 127 bits up, the modulus or its shift would not fit a signed 128-bit integer, so v
    // passes through unchanged.
    if (bits >= 127) return v;
    const Wide m = Wide{1} << bits;
    Wide r = v % m;
    // C++ gives the remainder the sign of v, so a negative one is lifted into 0 to m - 1 before
    // the upper half is folded down.
    if (r < 0) r += m;
    return r >= m / 2 ? r - m : r;
}

// v / 2^s rounded; >> of a negative __int128 is arithmetic (floor) with GCC and Clang
Wide shift_round(Wide v, int s, Rounding r)
{
    if (s <= 0) return v;
    // As q is the floor, rest lies from 0 to 2^s - 1 even for negative v, and every mode below
    // only decides whether to add 1 to q. For v = -5 and s = 1, q = -3 and rest = half = 1.
    const Wide q = v >> s, rest = v - q * (Wide{1} << s), half = Wide{1} << (s - 1);
    switch (r) {
    case Rounding::floor: return q;
    // A negative v with a remainder has its floor one step further from zero, so adding 1 moves it
    // back: -5 / 2 gives -2.
    case Rounding::truncate: return v >= 0 || rest == 0 ? q : q + 1;
    // Ties go away from zero, which is why the comparison is strict for negative v: 5 / 2 gives 3
    // and -5 / 2 gives -3.
    case Rounding::nearest: return v >= 0 ? q + (rest >= half ? 1 : 0) : q + (rest > half ? 1 : 0);
    // A tie goes to the even neighbour, q & 1 being 1 just when q is odd: 5 / 2 gives 2 and -5 / 2
    // gives -2.
    case Rounding::convergent: return rest > half ? q + 1 : rest < half ? q : q + (q & 1);
    }
    return q;
}

// ceil(W/4) hex digits of the W-bit two's-complement word, sign-extended into the top digit
std::string hex_word(std::int64_t v, int bits)
{
    const int digits = (bits + 3) / 4;
    // Going through the 64-bit unsigned pattern is what repeats the sign into a partly used top
    // digit: -2 at 10 bits prints as ffe. At 64 bits the largest shift is 60, still within the
    // word.
    const std::uint64_t word = static_cast<std::uint64_t>(v);
    std::string out;
    for (int d = digits - 1; d >= 0; d--) out += "0123456789abcdef"[(word >> (4 * d)) & 15];
    return out;
}

// The caller's state moves on by a fixed odd step and only a copy of it is mixed, so equal seeds
// replay the same sequence and a seed of 0 works like any other. The unsigned arithmetic wraps by
// design.
std::uint64_t splitmix(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// The stem comes from the stimulus as it was typed, so random:7 and random:07 give different file
// names for the same samples.
std::string file_stem(const Stimulus& s)
{
    std::string out = s.text;
    for (char& c : out)
        if (c == ':') c = '-';
    return out;
}

}  // namespace

std::string parse_stimuli(const std::string& list, std::vector<Stimulus>& out)
{
    // Words are appended as they are accepted, so after an error out can still hold the stimuli
    // before the bad one; use it only when the returned text is empty.
    out.clear();
    const std::string says = "--stimulus takes impulse, step, random:SEED or sine:F (F from 0 to 1), separated by commas";
    // getline yields no empty word after a final comma, so that case has to be caught here. An
    // empty word elsewhere, as in impulse,,step, matches no name below and is refused there.
    if (list.empty() || list.back() == ',') return says;
    std::stringstream in(list);
    std::string word;
    while (std::getline(in, word, ',')) {
        Stimulus s;
        s.text = word;
        const std::size_t colon = word.find(':');
        // Without a colon, colon + 1 would wrap to 0 and value would repeat the whole word, hence
        // the explicit empty string.
        const std::string head = word.substr(0, colon), value = colon == std::string::npos ? "" : word.substr(colon + 1);
        if (head == "impulse" && colon == std::string::npos) {
            s.kind = Stimulus::Kind::impulse;
        } else if (head == "step" && colon == std::string::npos) {
            s.kind = Stimulus::Kind::step;
        } else if (head == "random" && !value.empty()) {
            s.kind = Stimulus::Kind::random;
            const auto r = std::from_chars(value.data(), value.data() + value.size(), s.seed);
            // The seed must be plain decimal digits that fit 64 bits: from_chars accepts no minus
            // sign for an unsigned type and reports overflow in ec, and the pointer test refuses a
            // tail such as 7x.
            if (r.ec != std::errc() || r.ptr != value.data() + value.size()) return says;
        } else if (head == "sine" && !value.empty()) {
            s.kind = Stimulus::Kind::sine;
            char* end = nullptr;
            s.frequency = std::strtod(value.c_str(), &end);
            // The range test is written as a negation so that nan, which strtod accepts, is
            // refused too.
            if (*end != '\0' || !(s.frequency >= 0 && s.frequency <= 1)) return says;
        } else {
            return says;
        }
        out.push_back(s);
    }
    if (out.empty()) return says;
    return "";
}

ResolvedVectors resolve_vectors(const Quantised& q, const VectorSettings& s)
{
    ResolvedVectors r;
    // This branch takes nothing from the width, rounding or saturation settings; just the
    // coefficient width counts.
    if (s.cmsis) {
        r.input_bits = r.output_bits = q.bits;
        r.accumulator_bits = 64;
        r.shift = q.bits - 1;
        r.rounding = Rounding::floor;
        r.saturate = true;
        return r;
    }
    r.input_bits = s.input_bits;
    r.accumulator_bits = s.accumulator_bits > 0 ? s.accumulator_bits : full_precision_bits(q.taps, s.input_bits);
    // The accumulator must be settled first, because an output width of 0 copies it and so gives a
    // shift of 0. With A = 40 and O = 16 the shift is 24.
    r.output_bits = s.output_bits > 0 ? s.output_bits : r.accumulator_bits;
    r.shift = r.accumulator_bits - r.output_bits;
    r.rounding = s.output_rounding;
    r.saturate = s.saturate;
    return r;
}

std::string vectors_problem(const Quantised& q, const VectorSettings& s)
{
    if (s.cmsis) return q.bits == 16 || q.bits == 32 ? "" : "--vectors with --format=cmsis takes --quantize=16 or 32";
    // The input width is checked before resolve_vectors uses it to work out the full-precision
    // width.
    if (s.input_bits < 2 || s.input_bits > 32) return "--input-bits takes a width from 2 to 32 bits";
    if (s.accumulator_bits != 0 && (s.accumulator_bits < 2 || s.accumulator_bits > 96))
        return "--accumulator-bits takes a width from 2 to 96 bits";
    const ResolvedVectors r = resolve_vectors(q, s);
    // The resolved width is tested, not the setting: an accumulator of 72 bits with no output
    // width given is refused here, as the samples are held in 64-bit integers.
    if (r.output_bits < 2 || r.output_bits > 64) return "--output-bits takes a width from 2 to 64 bits";
    // This keeps the shift, A - O, from going negative.
    if (r.output_bits > r.accumulator_bits)
        return "--output-bits (" + std::to_string(r.output_bits) + ") must not exceed the accumulator's " +
               std::to_string(r.accumulator_bits) + " bits";
    return "";
}

std::vector<std::int64_t> stimulus_samples(const Stimulus& s, int input_bits, std::size_t taps)
{
    // An N-tap filter has its whole history filled from sample N - 1 on, so this length shows the
    // complete impulse response and the settled step.
    const std::size_t length = 2 * taps + 32;
    const std::int64_t top = (std::int64_t{1} << (input_bits - 1)) - 1;
    std::vector<std::int64_t> x(length, 0);
    // The generator runs on a copy, so the stimulus stays unchanged and every call returns the
    // same samples.
    std::uint64_t state = s.seed;
    for (std::size_t n = 0; n < length; n++) {
        switch (s.kind) {
        case Stimulus::Kind::impulse: x[n] = n == 0 ? top : 0; break;
        case Stimulus::Kind::step: x[n] = top; break;
        case Stimulus::Kind::random:
            // the top I bits of splitmix64, as a two's-complement word: every value equally likely
            x[n] = static_cast<std::int64_t>(splitmix(state) >> (64 - input_bits)) - (top + 1);
            break;
        case Stimulus::Kind::sine:
            // The peaks are at most top in size, so the most negative word is not reached. At
            // frequency 0.5 the samples run 0, top, 0, -top.
            x[n] = static_cast<std::int64_t>(std::round(static_cast<double>(top) * std::sin(M_PI * s.frequency * static_cast<double>(n))));
            break;
        }
    }
    return x;
}

std::vector<std::int64_t> expected_outputs(const std::vector<std::int64_t>& taps, const std::vector<std::int64_t>& x,
                                           const ResolvedVectors& r)
{
    std::vector<std::int64_t> y;
    y.reserve(x.size());
    const Wide top = (Wide{1} << (r.output_bits - 1)) - 1, bottom = -(Wide{1} << (r.output_bits - 1));
    for (std::size_t n = 0; n < x.size(); n++) {
        Wide acc = 0;
        // Wrapping after each addition ends at the same value as wrapping once at the end, while
        // keeping the running sum within A bits. The bound k <= n stands for zero samples before
        // the first.
        for (std::size_t k = 0; k < taps.size() && k <= n; k++) acc = wrap(acc + Wide{taps[k]} * x[n - k], r.accumulator_bits);
        Wide v = shift_round(acc, r.shift, r.rounding);
        // Rounding up can leave the range even when the shift is A - O: with A = 8, O = 4 and
        // nearest, 127 / 16 becomes 8, which saturates to 7 or wraps to -8.
        v = r.saturate ? (v > top ? top : v < bottom ? bottom : v) : wrap(v, r.output_bits);
        y.push_back(static_cast<std::int64_t>(v));
    }
    return y;
}

std::vector<VectorFile> vector_files(const Quantised& q, const VectorSettings& s, const std::vector<std::string>& comments)
{
    const ResolvedVectors r = resolve_vectors(q, s);
    const int full = full_precision_bits(q.taps, r.input_bits);
    std::vector<Stimulus> stimuli = s.stimuli;
    // The result is ignored because this fixed list always parses.
    if (stimuli.empty()) parse_stimuli("impulse,step,random:1", stimuli);

    auto parameters = [&](const std::string& stimulus, std::size_t samples) {
        std::vector<std::string> p = {
            "TAPS=" + std::to_string(q.taps.size()),
            "COEFFICIENT_BITS=" + std::to_string(q.bits),
            "COEFFICIENT_FRACTION_BITS=" + std::to_string(q.fraction_bits),
            "INPUT_BITS=" + std::to_string(r.input_bits),
            "ACCUMULATOR_BITS=" + std::to_string(r.accumulator_bits),
            "FULL_PRECISION_BITS=" + std::to_string(full),
            "OUTPUT_BITS=" + std::to_string(r.output_bits),
            "OUTPUT_SHIFT=" + std::to_string(r.shift),
            std::string("OUTPUT_ROUNDING=") + rounding_word(r.rounding),
            std::string("OUTPUT_SATURATE=") + (r.saturate ? "1" : "0"),
            "SAMPLES=" + std::to_string(samples),
            "STIMULUS=" + stimulus,
        };
        p.push_back(std::string("the filter: acc[n] = sum h[k] x[n-k] (x before the first sample 0) in ") +
                    std::to_string(r.accumulator_bits) + " bits" +
                    (r.accumulator_bits >= full ? " (exact)" : " (two's complement, wrapping)") + "; y[n] = acc[n] / 2^" +
                    std::to_string(r.shift) + " " + rounding_words(r.rounding) + ", " +
                    (r.saturate ? "saturated" : "wrapped") + " to " + std::to_string(r.output_bits) + " bits" +
                    (s.cmsis ? std::string(": arm_fir_q") + (q.bits == 16 ? "15" : "31") + "'s documented arithmetic" : ""));
        for (const std::string& c : comments) p.push_back(c);
        return p;
    };
    // Only the start of each entry is marked, so an entry must not contain a line break, or its
    // remainder would be read as data.
    auto commented = [](const std::vector<std::string>& lines) {
        std::string out;
        for (const std::string& l : lines) out += "// " + l + "\n";
        return out;
    };

    std::vector<VectorFile> files;
    {
        std::string c = commented(parameters("(none: the coefficients)", q.taps.size()));
        for (std::int64_t t : q.taps) c += hex_word(t, q.bits) + "\n";
        files.push_back({"coefficients.mem", c});
    }
    for (const Stimulus& st : stimuli) {
        // The resolved input width is used because the CMSIS case replaces the one in the
        // settings.
        const std::vector<std::int64_t> x = stimulus_samples(st, r.input_bits, q.taps.size());
        const std::vector<std::int64_t> y = expected_outputs(q.taps, x, r);
        const std::string stem = file_stem(st);
        const std::string head = commented(parameters(st.text, x.size()));
        std::string in = head, out = head, csv = "n,input,expected\n";
        for (std::size_t n = 0; n < x.size(); n++) {
            in += hex_word(x[n], r.input_bits) + "\n";
            out += hex_word(y[n], r.output_bits) + "\n";
            csv += std::to_string(n) + "," + std::to_string(x[n]) + "," + std::to_string(y[n]) + "\n";
        }
        files.push_back({stem + "-input.mem", in});
        files.push_back({stem + "-expected.mem", out});
        files.push_back({stem + ".csv", csv});
    }
    return files;
}

}  // namespace formats
