// coefficient_reader_fuzz: libFuzzer target over the readers of coefficient files (every form:
// lines, CSV, COE, JSON) and, for what they accept, the figures of the taps read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/coefficient_formats.h"
#include "analysis/figures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<double> taps;
    formats::ReadProblem problem;
    if (formats::read_coefficients(text, taps, problem) && taps.size() <= 256) analysis::figures_of(taps, {});
    return 0;
}
