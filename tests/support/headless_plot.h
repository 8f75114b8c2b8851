// headless_plot: runs one design of the program in the test process, with no display and no
// wait: the console reads from an empty injected input, whose end counts as the plot's key.
// The arrays are filled with a sentinel first, so entries a design must not write stay visible.
#pragma once

#include <cstdint>

#include "platform/canvas.h"
#include "platform/outputs.h"
#include "support/design_model.h"

namespace firtest {

// A value no design produces; entries beyond n must still hold it afterwards.
constexpr std::uint32_t sentinel_bits = 0x7fa5a5a5;  // a quiet NaN with a marked payload

struct DesignArrays {
    float q[200], x[200], r[200];
};

// Fills q, x and r with the sentinel (or `fill`, when given), runs the design (its plot included)
// and returns a copy of the canvas as the plot left it (the next plot draws over the screen).
platform::Canvas run_design(const Design& d, DesignArrays& a);
platform::Canvas run_design(const Design& d, DesignArrays& a, float fill);
platform::Canvas run_design(const Design& d);
// The same with `output` as the run's one output: it sees the plot begin, change, complete
// (with its design and response) and end, as the program's outputs do.
platform::Canvas run_design(const Design& d, DesignArrays& a, platform::Output& output);

float from_bits(std::uint32_t bits);
std::uint32_t to_bits(float v);

}  // namespace firtest
