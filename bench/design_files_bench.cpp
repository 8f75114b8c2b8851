// design_files_bench: what --save-coefficients and --save-response add to a plot.  Each
// iteration runs a whole low-pass plot of length 200 twice, once alone and once with both
// outputs writing their files into a temporary directory, alternating so that both see the
// same machine.  `ratio` is the mean plot with the files over the mean plot without them; the
// goal is at most 1.10.  The files are new in each iteration, as in a run into a fresh
// directory (removed between iterations, outside the timed runs); the `replacing` case keeps
// them, so that each plot replaces the files of the one before, as when a run is repeated
// into the same directory (the file system then has more to do at the rename).  The odd length
// 199 is there as well (fewer response rows, cheaper plot).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_support.h"
#include "designs/design_files.h"
#include "platform/draw/outputs.h"

namespace {

double seconds_of(bench::Kind kind, short n, platform::Outputs* outputs)
{
    auto start = std::chrono::steady_clock::now();
    bench::run_plot(kind, n, outputs);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

void design_files(benchmark::State& state, short n, bool replacing)
{
    char tmpl[] = "/tmp/fir-bench-XXXXXX";
    if (!mkdtemp(tmpl)) {
        state.SkipWithError("cannot create a temporary directory");
        return;
    }
    const std::filesystem::path dir(tmpl);
    std::string error;
    platform::Outputs outputs;
    auto coefficients = designs::make_coefficient_files(dir.string(), designs::Format::text, error);
    auto responses = designs::make_response_files(dir.string(), error);
    if (!coefficients || !responses) {
        state.SkipWithError(("design files: " + error).c_str());
        return;
    }
    outputs.add(std::move(coefficients));
    outputs.add(std::move(responses));

    double plain = 0, with_files = 0, plain_best = 1e30, with_best = 1e30;
    for (auto _ : state) {
        const double a = seconds_of(bench::Kind::lowpass, n, nullptr);
        const double b = seconds_of(bench::Kind::lowpass, n, &outputs);
        if (!replacing) {
            state.counters["response_bytes"] = static_cast<double>(std::filesystem::file_size(dir / "response-001.csv"));
            std::filesystem::remove(dir / "coefficients-001.txt");
            std::filesystem::remove(dir / "response-001.csv");
        }
        plain += a;
        with_files += b;
        plain_best = std::min(plain_best, a);
        with_best = std::min(with_best, b);
    }
    const double count = static_cast<double>(state.iterations());
    state.counters["plain_ms"] = plain / count * 1e3;
    state.counters["with_files_ms"] = with_files / count * 1e3;
    state.counters["ratio"] = with_files / plain;
    state.counters["ratio_best"] = with_best / plain_best;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace

BENCHMARK_CAPTURE(design_files, lowpass_200, 200, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(design_files, lowpass_200_replacing, 200, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(design_files, lowpass_199, 199, false)->Unit(benchmark::kMillisecond)->UseRealTime();
