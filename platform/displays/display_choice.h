// display_choice: which display a run uses, decided here and nowhere else from the program's
// environment: a forced kind, or `automatic`, which tries the displays of one table in turn.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/displays/display.h"

namespace platform {

enum class DisplayKind { automatic, window, terminal, none };

// What the choice of `automatic` looks at.
struct Capabilities {
    bool stdout_is_terminal = false;
    TerminalGraphics terminal = TerminalGraphics::none;  // what the terminal can show
    // Whether an X11 or Wayland server answers: asked when called (the first call asks, within
    // a bound), so only when the table's window row is reached.
    std::function<bool()> display_server = [] { return false; };
};
Capabilities capabilities_of(const Surroundings& s);

// The displays `automatic` may choose, and the order it tries those whose needs are met.
enum class DisplayChoice { terminal_pixels, window, terminal_symbols, none };
std::vector<DisplayChoice> automatic_order(const Capabilities& caps);

// Opens a display of the given kind in `s`.  `automatic` tries automatic_order in turn and
// ends at none (on a terminal, one that notes why nothing is shown and where `plots_dir`, the
// directory of --save-plots if any, has the plot), and then says in `why` why each display
// could not show the plots; a forced kind that cannot be opened returns nullptr and sets `why`.
std::unique_ptr<PlotDisplay> open_display(DisplayKind kind, const Surroundings& s, std::string& why,
                                          const std::string& plots_dir = "");
// Whether a display of this kind may be the terminal itself: then the terminal is asked what it
// can do first (terminal_probe.h).
bool may_use_terminal(DisplayKind kind);

}  // namespace platform
