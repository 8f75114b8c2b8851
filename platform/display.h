// display: where a plot's canvas is shown while it is drawn and during its key wait: a window,
// the terminal itself, or nothing.  Which one is decided here, in one place, from a table and the
// program's environment.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/environment.h"
#include "platform/outputs.h"
#include "platform/pump.h"

namespace platform {

enum class DisplayKind { automatic, window, terminal, none };

// A display is the first of the run's outputs, and what the waits pump.
class Display : public Output, public Pump {
public:
    // Shows the canvas completely, now (the plot is complete; its key wait follows).
    virtual void show(const Canvas& canvas) = 0;
    void plot_complete(const Plot& plot) override { show(*plot.canvas); }

    virtual const char* name() const = 0;
};

// What a terminal can show.
enum class TerminalGraphics { none, symbols, sixel, kitty, iterm2 };
const char* terminal_graphics_name(TerminalGraphics g);
// The best graphics of the terminal that `env` describes, assuming its standard output is one:
// none when it cannot show colours at all (TERM=dumb).  Decided in terminal_traits.h.
TerminalGraphics terminal_graphics(const Environment& env);

// What the choice of `automatic` looks at.
struct Capabilities {
    bool stdout_is_terminal = false;
    TerminalGraphics terminal = TerminalGraphics::none;  // what the terminal can show
    bool display_server = false;                          // an X11 or Wayland server answers
};
Capabilities capabilities_of(const Environment& env);

// The displays `automatic` may choose, and the order it tries those whose needs are met.
enum class DisplayChoice { terminal_pixels, window, terminal_symbols, none };
std::vector<DisplayChoice> automatic_order(const Capabilities& caps);

// Opens a display of the given kind in `env`.  `automatic` tries automatic_order in turn and
// ends at none (on a terminal, one that notes why nothing is shown and where `plots_dir`, the
// directory of --save-plots if any, has the plot); a forced kind that cannot be opened returns
// nullptr and sets `why`.
std::unique_ptr<Display> open_display(DisplayKind kind, const Environment& env, std::string& why,
                                      const std::string& plots_dir = "");
// Whether a display of this kind may be the terminal itself: then the terminal is asked what it
// can do first (terminal_probe.h).
bool may_use_terminal(DisplayKind kind);

}  // namespace platform
