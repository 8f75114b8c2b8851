// terminal_start: the terminal's answers, the run's display and the console's set-up.
#include "app/terminal_start.h"

#include "platform/displays/terminal/terminal_probe.h"

namespace app {

namespace {

// How long the terminal's answers are waited for; longer by the grace only while one is
// arriving.  A terminal that answers ends the wait at once.
constexpr int probe_bound_ms = 100;
constexpr int probe_grace_ms = 200;

}  // namespace

platform::TerminalAnswers ask_terminal(platform::DisplayKind kind, const platform::Environment& env,
                                       std::string& typed)
{
    if (!platform::may_use_terminal(kind) || !platform::may_probe(env)) return {};
    return platform::probe_terminal(0, 1, probe_bound_ms, probe_grace_ms, typed, platform::probe_queries(env));
}

std::unique_ptr<platform::PlotDisplay> open_run_display(platform::DisplayKind kind, const platform::Environment& env,
                                                        std::string& typed, std::string& why, const std::string& save_dir)
{
    const platform::TerminalAnswers answers = ask_terminal(kind, env, typed);
    return platform::open_display(kind, platform::Surroundings(env, answers), why, save_dir);
}

platform::ConsoleSetup console_setup(const platform::Environment& env)
{
    platform::ConsoleSetup setup;
    setup.input_is_terminal = env.stdin_is_terminal;
    setup.output_is_terminal = env.stdout_is_terminal;
    const char* term = env.get("TERM");
    setup.escapes = !(term && std::string(term) == "dumb");
    return setup;
}

}  // namespace app
