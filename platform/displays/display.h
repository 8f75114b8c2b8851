// display: where a plot's canvas is shown while it is drawn and during its key wait: a window,
// the terminal itself, or nothing (display_choice decides which).
#pragma once

#include "platform/draw/canvas.h"
#include "platform/draw/outputs.h"
#include "platform/displays/surroundings.h"
#include "platform/system/wait_loop.h"

namespace platform {

// A display is the first of the run's outputs, and a source of the wait loop (its window's
// events, the terminal's resizes).
class PlotDisplay : public Output, public WaitSource {
public:
    // Shows the canvas completely, now (the plot is complete; its key wait follows).
    virtual void show(const Canvas& canvas) = 0;
    void plot_complete(const Plot& plot) override { show(*plot.canvas); }

    virtual const char* name() const = 0;
    // Whether the plots are shown anywhere (the display that shows nothing says no): a plot that
    // is only to be looked at (fir design --show) then has no key to wait for.
    virtual bool shows_plots() const { return true; }
};

// What a terminal can show.
enum class TerminalGraphics { none, symbols, sixel, kitty, iterm2 };
const char* terminal_graphics_name(TerminalGraphics g);
// The best graphics of the terminal that `s` describes, assuming its standard output is one:
// none when it cannot show colours at all (TERM=dumb).  Decided in terminal_traits.h.
TerminalGraphics terminal_graphics(const Surroundings& s);

}  // namespace platform
