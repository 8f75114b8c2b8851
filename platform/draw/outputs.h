// outputs: where a plot goes.  A run has one list of outputs, built once from the command line
// (the display, and the files asked for: the plot as PNG, the coefficients, the response).
// Graphics tells every output, in the list's order, when a plot begins, when its canvas
// changes, when it is complete (before its key wait) and when its
// key has ended it.  Nothing an output does flows back up: a display that can end the plot's
// key wait does so as a source of the wait loop (see system/wait_loop.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/draw/canvas.h"

namespace platform {

// A complete plot.
struct Plot {
    int number = 0;  // the design's number in the run, from 1
    const Canvas* canvas = nullptr;
    std::string title;  // what names the plot, for a window's title ("fir: low-pass, length 21, cutoff 1")
    // What ends the plot, for a display to show beside it ("press any key to close the plot");
    // empty where the canvas says so itself (the classic's plots do).
    std::string key_hint;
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

// DIR/STEM-NNN.EXT, NNN the number with at least three digits: the name under which the files
// outputs save plot NNN (stem "plot", "coefficients", "response").
std::string numbered_path(const std::string& dir, const char* stem, int number, const char* extension);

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
