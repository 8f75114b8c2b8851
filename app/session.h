// session: the dialogue's machinery wired as a run of the program wires it: the console opened
// over its input, graphics connected to the outputs with each plot's key from the console, a
// body run (the whole dialogue, or one design), and everything closed again in order.  The
// program runs its dialogue through it; the tests, the benchmarks and the fuzzer run theirs
// through it with an injected input, no display and outputs of their own.
#pragma once

#include <functional>
#include <string>

#include "platform/classic/console.h"
#include "platform/draw/outputs.h"

namespace platform {
class WaitSource;
}

namespace app {

struct Session {
    platform::ConsoleSetup console;      // the input, the terminal's traits, the key budget
    platform::WaitSource* source = nullptr;  // what waits with the console (the display)
    platform::Outputs* outputs = nullptr;  // where the plots go (none: nullptr)
    // The plot's key wait: a key from the console; without it a complete plot ends at once.
    bool plot_key_wait = true;
    std::string typed;  // keys typed before the session began (those the terminal probe read)
    bool discard_output = false;  // what the dialogue writes on standard output is thrown away
};

// Runs `body` in the session: 0 when it returns or the input ends; 1 when it throws anything
// else, with the reason on standard error ("fir: ...").  The outputs are closed at the end.
int run_session(const Session& session, const std::function<void()>& body);

// A finished picture shown on `outputs` as the classic's plots are: begun, complete (shown
// whole), its key waited for (the end of the input is the key), ended.  For a body run in a
// session whose outputs these are.
void show_picture(platform::Outputs& outputs, const platform::Canvas& canvas, const std::string& title);

}  // namespace app
