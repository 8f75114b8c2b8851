// outputs: where a plot goes.  A run has one list of outputs, built once from the command line
// (the display, and the files asked for: the plot as PNG, the coefficients, the response).
// Graphics tells every output, in the list's order, when a plot begins, when its canvas
// changes, when it is complete (before its key wait, with the design's values) and when its
// key has ended it.  Nothing an output does flows back up, except that the display can end the
// plot's key wait (see pump.h).
#pragma once

#include <memory>
#include <vector>

#include "platform/canvas.h"

namespace platform {

// What a design hands on with its plot: the filter as typed and as computed.
struct Design {
    const char* kind = "";     // "low-pass", "high-pass", "band-pass" or "band-reject"
    bool band = false;         // a band design: u is the lower cutoff, l the upper one
    int n = 0;                 // window length, 0 to 200
    float u = 0;               // cutoff (band designs: the lower one), rad/s as typed
    float l = 0;               // upper cutoff of a band design, rad/s as typed
    float s = 0;               // peak amplitude, the reference of the gain
    const float* x = nullptr;  // the coefficients x[0] .. x[n-1]
};

// One frequency of the plot's drawing pass: z as the plot steps it and the amplitude A(z) as
// the plot computes it (before an exact 0 is replaced by the floor).
struct ResponsePoint {
    float z;
    float a;
};

// A complete plot.
struct Plot {
    int number = 0;  // the design's number in the run, from 1
    const Canvas* canvas = nullptr;
    Design design;
    std::vector<ResponsePoint> response;  // every frequency of the drawing pass, rising
};

class Output {
public:
    virtual ~Output() = default;
    // initgraph was called: a new plot begins (the canvas has just been cleared).
    virtual void plot_begins(const Canvas&) {}
    // The canvas has changed; cheap to call after every pixel.
    virtual void canvas_changed(const Canvas&) {}
    // The plot is complete and its key wait is about to begin: show it whole, save it.
    virtual void plot_complete(const Plot&) {}
    // The plot's key has been pressed.
    virtual void plot_ends() {}
    // The end of the run: release what the output holds.
    virtual void close() {}
};

// The run's outputs, in order: the display first, then the files.
class Outputs {
public:
    void add(std::unique_ptr<Output> o) { list_.push_back(std::move(o)); }
    void clear() { list_.clear(); }
    std::size_t size() const { return list_.size(); }
    void plot_begins(const Canvas& c) { for (auto& o : list_) o->plot_begins(c); }
    void canvas_changed(const Canvas& c) { for (auto& o : list_) o->canvas_changed(c); }
    void plot_complete(const Plot& p) { for (auto& o : list_) o->plot_complete(p); }
    void plot_ends() { for (auto& o : list_) o->plot_ends(); }
    void close() { for (auto& o : list_) o->close(); }

private:
    std::vector<std::unique_ptr<Output>> list_;
};

}  // namespace platform
