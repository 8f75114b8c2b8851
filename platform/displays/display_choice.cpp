// display_choice: the choice of a display from what the environment offers.  The choice is made here
// and nowhere else, from a table: each row names a display, what it needs, and how to open it.
// `automatic` takes the first row whose needs are met and that opens; a forced kind opens its
// own display and reports why it cannot.
#include "platform/displays/display_choice.h"

#include "platform/displays/display_backends.h"

namespace platform {

namespace {

bool terminal_pixels(const Capabilities& c)
{
    return c.stdout_is_terminal && (c.terminal == TerminalGraphics::kitty || c.terminal == TerminalGraphics::sixel ||
                                    c.terminal == TerminalGraphics::iterm2);
}
bool terminal_symbols(const Capabilities& c)
{
    return c.stdout_is_terminal && c.terminal != TerminalGraphics::none;
}
bool display_server(const Capabilities& c)
{
    return c.display_server();
}
bool always(const Capabilities&)
{
    return true;
}

struct Row {
    DisplayChoice choice;
    bool (*needs)(const Capabilities&);
};

// In the order `automatic` tries them.  A terminal that draws pixels beats a window (it is where
// the user is looking); a window beats symbol art; none is the last resort.
const Row table[] = {
    {DisplayChoice::terminal_pixels, terminal_pixels},
    {DisplayChoice::window, display_server},
    {DisplayChoice::terminal_symbols, terminal_symbols},
    {DisplayChoice::none, always},
};

// forced: the display was asked for by name (a window then loads its library and proves its video before the menu).
std::unique_ptr<PlotDisplay> open_choice(DisplayChoice choice, const Surroundings& s, std::string& why,
                                         bool forced = false);

// What a window gives way to when its server is gone: what `automatic` would choose without one.
std::unique_ptr<PlotDisplay> open_without_window(const Surroundings& s)
{
    Capabilities caps = capabilities_of(s);
    caps.display_server = [] { return false; };
    for (DisplayChoice choice : automatic_order(caps)) {
        std::string ignored;
        if (std::unique_ptr<PlotDisplay> d = open_choice(choice, s, ignored)) return d;
    }
    return make_none_display();
}

std::unique_ptr<PlotDisplay> open_choice(DisplayChoice choice, const Surroundings& s, std::string& why, bool forced)
{
    TerminalOptions terminal;
    switch (choice) {
    case DisplayChoice::terminal_pixels:
        return make_terminal_display(s, terminal, why);
    case DisplayChoice::terminal_symbols:
        terminal.pixels_allowed = false;
        return make_terminal_display(s, terminal, why);
    case DisplayChoice::window: {
        WindowOptions window;
        window.fallback = [s] { return open_without_window(s); };
        window.load_now = window.open_now = forced;  // a forced window is proved before the menu
        return make_window_display(s, window, why);
    }
    case DisplayChoice::none:
        break;
    }
    return make_none_display();
}

}  // namespace

const char* terminal_graphics_name(TerminalGraphics g)
{
    switch (g) {
    case TerminalGraphics::symbols: return "terminal (symbols)";
    case TerminalGraphics::sixel: return "terminal (sixel)";
    case TerminalGraphics::kitty: return "terminal (kitty)";
    case TerminalGraphics::iterm2: return "terminal (iTerm2)";
    case TerminalGraphics::none: break;
    }
    return "none";
}

Capabilities capabilities_of(const Surroundings& s)
{
    Capabilities caps;
    caps.stdout_is_terminal = s.env.stdout_is_terminal;
    caps.terminal = s.env.stdout_is_terminal ? terminal_graphics(s) : TerminalGraphics::none;
    // Asked (within the probe's bound) only when a row that needs it is reached.
    caps.display_server = [&s] { return display_servers(s).x11 || display_servers(s).wayland; };
    return caps;
}

std::vector<DisplayChoice> automatic_order(const Capabilities& caps)
{
    std::vector<DisplayChoice> order;
    for (const Row& row : table)
        if (row.needs(caps)) order.push_back(row.choice);
    return order;
}

namespace {

// Walks the table as automatic_order does, opening each display whose needs are met before the
// needs of the next row are looked at: a server is not asked when the terminal's pixels win.
template <typename Open>
std::unique_ptr<PlotDisplay> first_that_opens(const Capabilities& caps, Open open)
{
    for (const Row& row : table) {
        if (row.choice == DisplayChoice::none) break;
        if (!row.needs(caps)) continue;
        if (std::unique_ptr<PlotDisplay> d = open(row.choice)) return d;
    }
    return nullptr;
}

}  // namespace

bool may_use_terminal(DisplayKind kind)
{
    // (a build without the terminal display has no use for the terminal's answers)
    return FIR_TERMINAL_DISPLAY && (kind == DisplayKind::automatic || kind == DisplayKind::terminal);
}

std::unique_ptr<PlotDisplay> open_display(DisplayKind kind, const Surroundings& s, std::string& why,
                                          const std::string& plots_dir)
{
    switch (kind) {
    case DisplayKind::none:
        return make_none_display();
    case DisplayKind::window:
        return open_choice(DisplayChoice::window, s, why, true);
    case DisplayKind::terminal:
        // pixel graphics when the terminal has them, else symbols
        return open_choice(DisplayChoice::terminal_pixels, s, why);
    case DisplayKind::automatic:
        break;
    }
    std::unique_ptr<PlotDisplay> d = first_that_opens(capabilities_of(s), [&](DisplayChoice choice) {
        std::string ignored;
        std::unique_ptr<PlotDisplay> opened = open_choice(choice, s, ignored);
        if (opened && choice != DisplayChoice::window) release_probe_connection();  // no window to come
        return opened;
    });
    if (d) return d;
    release_probe_connection();
    // Why nothing can show the plots, display by display, in the order `automatic` tries them.
    std::string terminal_why, window_why;
    make_terminal_display(s, TerminalOptions{}, terminal_why);
    window_why = "cannot open a window: " + display_servers(s).why;
    if (terminal_why.empty()) terminal_why = "cannot show plots in the terminal";
    why = terminal_why + "; " + window_why;
    NoneOptions none;
    none.note = s.env.stdout_is_terminal;
    none.plots_dir = plots_dir;
    return make_none_display(none);
}

}  // namespace platform
