// designer_command: the subcommands fir design and fir analyse, from their command line to
// their outputs: the coefficients (--output or standard output, --format), the true response
// (--response), the plot (--plot, --show on --display); and fir verify (designer_verify.cpp).
#pragma once

#include <string>

namespace app {

// Whether argv[1] names a subcommand ("design", "analyse", "analyze" or "verify").
bool is_subcommand(int argc, char* argv[]);

// Runs the subcommand of argv[1].  Returns the exit status: 0 when done, 2 for a bad command
// line (one line naming the option and what it takes, then the usage, on standard error), 1 for
// a file that cannot be read or written (its path and the system's reason).
int run_subcommand(int argc, char* argv[]);

// Descriptor 0 was closed when the program started (it holds /dev/null now): fir analyse of
// standard input then says so instead of reading no taps.
void note_standard_input_closed();

}  // namespace app
