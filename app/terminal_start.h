// terminal_start: what every command that may show a plot does with the terminal before it
// shows one, the classic dialogue and fir design --show alike: the display the command line
// names, the terminal asked what it can show (within a short bound), and the console set up for
// the terminal or the plain streams it runs on.
#pragma once

#include <memory>
#include <string>

#include "platform/classic/console.h"
#include "platform/displays/display_choice.h"
#include "platform/displays/surroundings.h"
#include "platform/system/environment.h"

namespace app {

// The terminal's answers when the display may be the terminal and the terminal may be asked
// (none otherwise); keys typed meanwhile are added to `typed`.  The restorer must be installed:
// the terminal's modes change for a moment.
platform::TerminalAnswers ask_terminal(platform::DisplayKind kind, const platform::Environment& env,
                                       std::string& typed);

// The display a run shows its plots on, for the classic and fir design --show alike: the terminal
// asked (as ask_terminal), then the display of `kind` opened; nullptr with the reason when a
// forced one cannot open.  `save_dir`: where the plots are saved too (see open_display).
std::unique_ptr<platform::PlotDisplay> open_run_display(platform::DisplayKind kind, const platform::Environment& env,
                                                        std::string& typed, std::string& why,
                                                        const std::string& save_dir = "");

// The console over the process's own terminal or streams.
platform::ConsoleSetup console_setup(const platform::Environment& env);

}  // namespace app
