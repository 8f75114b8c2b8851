// display: the display in use, and the choice of a display from what the outside world offers.
// The choice is made here and nowhere else, from a table: each row names a display, what it
// needs of the environment, and how to open it.  `automatic` takes the first row whose needs
// are met and that opens; a forced kind takes its own row and reports why it cannot open.
#include "platform/display.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern char** environ;

namespace platform {

namespace {

std::unique_ptr<Display> current = make_none_display();

// What the environment offers, probed once when a display is chosen.  The display server is
// not in here: the only trustworthy probe is opening SDL's video, done by the window row itself.
struct Capabilities {
    bool stdout_is_terminal;
    TerminalGraphics terminal;  // what the terminal on standard output can show
};

bool terminal_pixels(const Capabilities& c)
{
    return c.stdout_is_terminal && (c.terminal == TerminalGraphics::kitty || c.terminal == TerminalGraphics::sixel ||
                                    c.terminal == TerminalGraphics::iterm2);
}
bool terminal_symbols(const Capabilities& c)
{
    return c.stdout_is_terminal && c.terminal != TerminalGraphics::none;
}
bool always(const Capabilities&)
{
    return true;
}

using Opener = std::unique_ptr<Display> (*)(const DisplayEnvironment&, std::string&);

std::unique_ptr<Display> open_terminal(const DisplayEnvironment& env, bool pixels, std::string& why)
{
    TerminalOptions options;
    options.pixels_allowed = pixels;
    options.envp = env.envp;
    options.assume_terminal = env.stdout_is_terminal;
    return make_terminal_display(options, why);
}
std::unique_ptr<Display> open_terminal_pixels(const DisplayEnvironment& env, std::string& why)
{
    return open_terminal(env, true, why);
}
std::unique_ptr<Display> open_terminal_symbols(const DisplayEnvironment& env, std::string& why)
{
    return open_terminal(env, false, why);
}
std::unique_ptr<Display> open_window(const DisplayEnvironment& env, std::string& why)
{
    return make_window_display(env.window, why);
}
std::unique_ptr<Display> open_none(const DisplayEnvironment&, std::string&)
{
    return make_none_display();
}

struct Row {
    DisplayKind kind;
    bool (*needs)(const Capabilities&);  // checked for `automatic` only
    Opener open;
};

// In the order `automatic` tries them.  A terminal that draws pixels beats a window (it is where
// the user is looking); a window beats symbol art; none is the last resort.
const Row table[] = {
    {DisplayKind::terminal, terminal_pixels, open_terminal_pixels},
    {DisplayKind::window, always, open_window},
    {DisplayKind::terminal, terminal_symbols, open_terminal_symbols},
    {DisplayKind::none, always, open_none},
};

}  // namespace

DisplayEnvironment actual_display_environment()
{
    DisplayEnvironment env;
    env.stdout_is_terminal = isatty(1) != 0;
    env.envp = environ;
    return env;
}

std::unique_ptr<Display> open_display(DisplayKind kind, std::string& why)
{
    return open_display(kind, actual_display_environment(), why);
}

std::unique_ptr<Display> open_display(DisplayKind kind, const DisplayEnvironment& env, std::string& why)
{
    switch (kind) {
    case DisplayKind::none:
        return make_none_display();
    case DisplayKind::window:
        return open_window(env, why);
    case DisplayKind::terminal:
        // pixel graphics when the terminal has them, else symbols
        return open_terminal_pixels(env, why);
    case DisplayKind::automatic:
        break;
    }
    Capabilities caps{env.stdout_is_terminal,
                      env.stdout_is_terminal ? detect_terminal_graphics(env.envp) : TerminalGraphics::none};
    for (const Row& row : table) {
        if (!row.needs(caps)) continue;
        std::string ignored;
        if (std::unique_ptr<Display> d = row.open(env, ignored)) return d;
    }
    return make_none_display();
}

Display& display()
{
    return *current;
}

void set_display(std::unique_ptr<Display> d)
{
    current = d ? std::move(d) : make_none_display();
}

}  // namespace platform
