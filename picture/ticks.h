// ticks: the round numbers an axis is marked at (steps of 1, 2 or 5 times a power of ten), the
// unit a frequency axis reads in (Hz, kHz, MHz or GHz), the labels of those ticks, and a title
// shortened in its middle to fit a width.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace picture {

// The step of 1, 2 or 5 times a power of ten that puts at most `most` intervals into
// [low, high] (low < high, both finite); `most` at least 1.
double round_step(double low, double high, int most);

// The multiples of `step` in [low, high] (a tick a rounding error outside still counts).
std::vector<double> ticks_between(double low, double high, double step);

// The ticks of a logarithmic axis over [low, high] (0 < low < high): 1, 2 and 5 times each power
// of ten, or only the powers of ten when the axis spans more than three decades.
std::vector<double> log_ticks(double low, double high);

// A frequency unit: what a value in Hz is divided by, and its name.
struct FrequencyUnit {
    double scale;      // 1, 1e3, 1e6 or 1e9
    const char* name;  // "Hz", "kHz", "MHz", "GHz"
};
// The unit in which the largest magnitude of an axis (Hz) reads with at most three digits
// before the point.
FrequencyUnit frequency_unit(double largest_hz);

// A tick's label: `value` with as many decimals as `step` needs (no "1e+04", no "0.30000000004").
std::string tick_label(double value, double step);

// `text` shortened in its middle, whole UTF-8 characters out and an ellipsis in, until
// `width_of` says it fits in `width`; the text itself when it fits already.
std::string shortened_in_middle(const std::string& text, double width,
                                const std::function<double(const std::string&)>& width_of);

}  // namespace picture
