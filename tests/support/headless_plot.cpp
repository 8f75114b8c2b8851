// headless_plot: one design of the program, run in the test process without a display.
#include "support/headless_plot.h"

#include <cstring>
#include <memory>
#include <sstream>

#include "fir/fir.h"

namespace firtest {

float from_bits(std::uint32_t bits)
{
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

std::uint32_t to_bits(float v)
{
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

namespace {

// Hands everything on to an output the caller keeps.
class Forward : public platform::Output {
public:
    explicit Forward(platform::Output& to) : to_(to) {}
    void plot_begins(const platform::Canvas& c) override { to_.plot_begins(c); }
    void canvas_changed(const platform::Canvas& c) override { to_.canvas_changed(c); }
    void plot_complete(const platform::Plot& p) override { to_.plot_complete(p); }
    void plot_ends() override { to_.plot_ends(); }

private:
    platform::Output& to_;
};

platform::Canvas run(const Design& d, DesignArrays& a, float fill, platform::Output* output = nullptr)
{
    for (int i = 0; i < 200; i++) a.q[i] = a.x[i] = a.r[i] = fill;
    static std::istringstream no_keys;
    no_keys.clear();
    no_keys.str("");
    platform::ConsoleSetup setup;
    setup.input = &no_keys;
    platform::console_open(setup, nullptr);
    platform::Outputs outputs;
    if (output) outputs.add(std::make_unique<Forward>(*output));
    // no key source: the plot's key wait returns at once
    platform::connect_graphics(output ? &outputs : nullptr, nullptr);
    const short b = 0;  // the designs set the centre index themselves
    switch (d.kind) {
    case Kind::lowpass: lpfrec(pi, b, d.n, d.u, a.q, a.x, a.r); break;
    case Kind::highpass: hpfrec(pi, b, d.n, d.u, a.q, a.x, a.r); break;
    case Kind::bandpass: bpfrec(pi, b, d.n, d.l, d.u, a.q, a.x, a.r); break;
    case Kind::bandreject: brfrec(pi, b, d.n, d.l, d.u, a.q, a.x, a.r); break;
    }
    if (output) platform::connect_graphics(nullptr, nullptr);  // `outputs` goes now
    platform::console_close();
    return platform::screen();
}
}  // namespace

platform::Canvas run_design(const Design& d, DesignArrays& a) { return run(d, a, from_bits(sentinel_bits)); }
platform::Canvas run_design(const Design& d, DesignArrays& a, float fill) { return run(d, a, fill); }

platform::Canvas run_design(const Design& d, DesignArrays& a, platform::Output& output)
{
    return run(d, a, from_bits(sentinel_bits), &output);
}

platform::Canvas run_design(const Design& d)
{
    static DesignArrays a;
    return run_design(d, a);
}

}  // namespace firtest
