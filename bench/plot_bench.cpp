// plot_bench: one whole plot of each filter type (design, peak search, search pass, drawing
// pass) against the bare arithmetic of its cosines.  The counter `ratio` is the plot's time
// over the baseline's; the goal is at most 1.3.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "bench/bench_support.h"

namespace {

void plot(benchmark::State& state, bench::Kind kind, short n)
{
    double base = bench::baseline_seconds(n);
    double best = 1e30, total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        bench::run_plot(kind, n);
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
        total += took.count();
    }
    double mean = total / static_cast<double>(state.iterations());
    // ratio: the mean plot over the fastest baseline run, which errs on the side of a larger
    // ratio; ratio_best: the fastest plot over the fastest baseline run.
    state.counters["cosines"] = static_cast<double>(bench::cosines(n));
    state.counters["baseline_ms"] = base * 1e3;
    state.counters["ratio"] = mean / base;
    state.counters["ratio_best"] = best / base;
}

void arithmetic(benchmark::State& state, short n)
{
    for (auto _ : state) benchmark::DoNotOptimize(bench::baseline(n));
    state.counters["cosines"] = static_cast<double>(bench::cosines(n));
    state.counters["evaluations"] = static_cast<double>(bench::sum_evaluations(n));
}

}  // namespace

BENCHMARK_CAPTURE(arithmetic, baseline_200, 200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(arithmetic, baseline_199, 199)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plot, lowpass_200, bench::Kind::lowpass, 200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(plot, highpass_200, bench::Kind::highpass, 200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(plot, bandpass_200, bench::Kind::bandpass, 200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(plot, bandreject_200, bench::Kind::bandreject, 200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(plot, lowpass_199, bench::Kind::lowpass, 199)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(plot, highpass_199, bench::Kind::highpass, 199)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(plot, bandpass_199, bench::Kind::bandpass, 199)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(plot, bandreject_199, bench::Kind::bandreject, 199)->Unit(benchmark::kMillisecond)->UseRealTime();
