// designer_bench: what fir design costs inside the process for the largest design, 65,535 taps
// with a Kaiser window and its response at 65,537 points: the design, the response, the figures,
// the response file's text and the picture apart, and all of them together.  bench/scipy_design.py does the
// same with scipy.signal.firwin and freqz, for the comparison of computation with computation.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "analysis/figures.h"
#include "analysis/response.h"
#include "methods/window_design.h"
#include "formats/response_csv.h"
#include "picture/plot.h"

namespace {

methods::DesignRequest largest()
{
    methods::DesignRequest r;
    r.type = methods::FilterType::lowpass;
    r.taps = 65535;
    r.cutoffs = {0.1};
    r.window = methods::Window{methods::WindowKind::kaiser, 8};
    return r;
}

void DesignerTaps(benchmark::State& state)
{
    const methods::DesignRequest r = largest();
    for (auto _ : state) benchmark::DoNotOptimize(methods::design_taps(r));
}
BENCHMARK(DesignerTaps)->Unit(benchmark::kMillisecond);

void DesignerResponse(benchmark::State& state)
{
    const std::vector<double> taps = methods::design_taps(largest());
    for (auto _ : state) benchmark::DoNotOptimize(analysis::frequency_response(taps, 65537));
}
BENCHMARK(DesignerResponse)->Unit(benchmark::kMillisecond);

void DesignerFigures(benchmark::State& state)
{
    const methods::DesignRequest r = largest();
    const std::vector<double> taps = methods::design_taps(r);
    for (auto _ : state) benchmark::DoNotOptimize(analysis::figures_of(taps, methods::design_passbands(r)));
}
BENCHMARK(DesignerFigures)->Unit(benchmark::kMillisecond);

// firwin + freqz's share: the taps and the response, nothing else.
void DesignerTapsAndResponse(benchmark::State& state)
{
    const methods::DesignRequest r = largest();
    for (auto _ : state) {
        const std::vector<double> taps = methods::design_taps(r);
        benchmark::DoNotOptimize(analysis::frequency_response(taps, 65537));
    }
}
BENCHMARK(DesignerTapsAndResponse)->Unit(benchmark::kMillisecond);

void DesignerResponseText(benchmark::State& state)
{
    const analysis::Response resp = analysis::frequency_response(methods::design_taps(largest()), 65537);
    for (auto _ : state)
        benchmark::DoNotOptimize(formats::response_csv({&resp.frequency, &resp.magnitude, &resp.gain_db, &resp.phase}));
}
BENCHMARK(DesignerResponseText)->Unit(benchmark::kMillisecond);

// The picture of the largest design's magnitude at 65,537 points, as PNG (cairo loaded before).
void DesignerPicture(benchmark::State& state)
{
    const std::vector<double> taps = methods::design_taps(largest());
    analysis::Response resp = analysis::frequency_response(taps, 65537, false);
    picture::PlotRequest r;
    r.title = "lowpass, 65535 taps, kaiser:8, cutoff 0.1";
    picture::Curve c;
    c.frequency = resp.frequency;
    c.gain_db = resp.gain_db;
    r.curves.push_back(c);
    r.deepest_db = -80;
    std::string bytes, why;
    for (auto _ : state) {
        if (!picture::plot_file_bytes(r, picture::FileKind::png, bytes, why)) state.SkipWithError(why.c_str());
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(DesignerPicture)->Unit(benchmark::kMillisecond);

extern "C" char** environ;

void DesignerLargestProcess(benchmark::State& state)
{
    char dir[] = "/tmp/fir-bench-XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::string response = std::string("--response=") + dir + "/response.csv";
    const char* argv[] = {FIR_BINARY, "design", "lowpass", "--taps=65535", "--cutoff=0.1", "--window=kaiser:8",
                          response.c_str(), "--points=65537", nullptr};
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, FIR_BINARY, &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("fir design failed");
            break;
        }
    }
    std::remove((std::string(dir) + "/response.csv").c_str());
    rmdir(dir);
}
BENCHMARK(DesignerLargestProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
