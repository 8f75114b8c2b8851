// ticks: round steps, frequency units and labels, the shortened title (see ticks.h).
#include "picture/ticks.h"

#include <cmath>
#include <cstdio>

namespace picture {

// Rounds span / most up to the nearest 1, 2 or 5 times a power of ten, so the span holds at most
// `most` steps: 0 to 120 with most 7 gives 17.14, hence 20. An empty, reversed or non-finite span
// gives 1.
double round_step(double low, double high, int most)
{
    if (most < 1) most = 1;
    const double span = high - low;
    if (!(span > 0) || !std::isfinite(span)) return 1;
    const double raw = span / most;
    double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (;;) {
        // The tolerance keeps a raw step that is already round from being pushed to the next size
        // by rounding error.
        for (double m : {1.0, 2.0, 5.0})
            if (m * power >= raw * (1 - 1e-9)) return m * power;
        // Reached when raw lies above 5 * power: 7 fails 1, 2 and 5, then takes 10.
        power *= 10;
    }
}

std::vector<double> ticks_between(double low, double high, double step)
{
    std::vector<double> t;
    if (!(step > 0) || !(high >= low)) return t;
    const double slack = 1e-9 * step;
    const double first = std::ceil((low - slack) / step);
    // Each tick is k * step rather than a running sum, so rounding errors don't build up along the
    // axis.
    for (double k = first;; k++) {
        double v = k * step;
        if (v > high + slack) break;
        if (std::fabs(v) < slack) v = 0;
        t.push_back(v);
        // Bounds the list at 1001 ticks when the step is tiny against the range.
        if (t.size() > 1000) break;
    }
    return t;
}

std::vector<double> log_ticks(double low, double high)
{
    std::vector<double> t;
    if (!(low > 0) || !(high > low)) return t;
    // Over more than three decades the 2s and 5s are dropped; 20 to 20000 is exactly three and
    // keeps them.
    const bool decades_only = std::log10(high / low) > 3;
    for (int e = static_cast<int>(std::floor(std::log10(low))); e <= static_cast<int>(std::ceil(std::log10(high))); e++)
        for (double m : {1.0, 2.0, 5.0}) {
            if (decades_only && m != 1.0) continue;
            const double v = m * std::pow(10.0, e);
            if (v >= low * (1 - 1e-9) && v <= high * (1 + 1e-9)) t.push_back(v);
        }
    return t;
}

FrequencyUnit frequency_unit(double largest_hz)
{
    const double f = std::fabs(largest_hz);
    if (f >= 1e9) return {1e9, "GHz"};
    if (f >= 1e6) return {1e6, "MHz"};
    if (f >= 1e3) return {1e3, "kHz"};
    return {1, "Hz"};
}

std::string tick_label(double value, double step)
{
    int decimals = 0;
    if (step > 0 && step < 1) {
        // A step of 0.05 gives 1.30, so 2 decimals; the 1e-9 keeps 0.01 from rounding up to 3.
        decimals = static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
        // a step of 2.5 or 0.25 is not one of ours, but a label must still hold it
        const double scaled = step * std::pow(10.0, decimals);
        // 0.25 first gets 1 decimal and scales to 2.5, not whole, so it takes a second.
        if (std::fabs(scaled - std::round(scaled)) > 1e-6) decimals++;
        if (decimals > 12) decimals = 12;
    }
    if (std::fabs(value) < 0.5 * std::pow(10.0, -decimals)) value = 0;  // no "-0"
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

std::string shortened_in_middle(const std::string& text, double width,
                                const std::function<double(const std::string&)>& width_of)
{
    if (width_of(text) <= width) return text;
    // the starts of the characters
    std::vector<std::size_t> starts;
    // UTF-8 continuation bytes (10xxxxxx) are skipped, so a cut never splits a character.
    for (std::size_t i = 0; i < text.size(); i++)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    const std::size_t n = starts.size();
    const std::string ellipsis = "\xE2\x80\xA6";
    // keep `head` characters at the front and `tail` at the back, the front one longer
    for (std::size_t kept = n - 1;; kept--) {
        const std::size_t head = (kept + 1) / 2, tail = kept / 2;
        const std::string front = text.substr(0, head < n ? starts[head] : text.size());
        const std::string back = tail ? text.substr(starts[n - tail]) : std::string();
        const std::string s = front + ellipsis + back;
        // With nothing kept the ellipsis alone is returned, even if wider than `width`, which ends
        // the loop.
        if (kept == 0 || width_of(s) <= width) return s;
    }
}

}  // namespace picture
