// displays_built_without: what stands in for a display that this build leaves out (a packager
// can build fir without SDL2 or without libchafa).  The display's constructors answer nullptr
// with the reason, so `auto` passes over it and a forced one is refused before the menu, as a
// display that cannot open is.  Compiled only when a display is left out.
#include "platform/displays/display_backends.h"

namespace platform {

#if !FIR_WINDOW_DISPLAY
std::unique_ptr<PlotDisplay> make_window_display(const Surroundings&, const WindowOptions&, std::string& why)
{
    why = "cannot open a window: this fir was built without window support";
    return nullptr;
}

bool read_window(PlotDisplay&, std::vector<std::uint32_t>&, int&, int&)
{
    return false;
}

bool window_geometry(PlotDisplay&, int&, int&, int&, int&, std::uint32_t&)
{
    return false;
}

// No display server is asked: no window could be shown anyway.
const DisplayServers& display_servers(const Surroundings& s)
{
    if (!s.display_servers) {
        DisplayServers none;
        none.why = "this fir was built without window support";
        s.display_servers = none;
    }
    return *s.display_servers;
}

void release_probe_connection() {}
#endif

#if !FIR_TERMINAL_DISPLAY
// Nothing can be shown in the terminal, whatever it is.
TerminalGraphics terminal_graphics(const Surroundings&)
{
    return TerminalGraphics::none;
}

std::unique_ptr<PlotDisplay> make_terminal_display(const Surroundings&, const TerminalOptions&, std::string& why)
{
    why = "cannot show plots in the terminal: this fir was built without terminal support";
    return nullptr;
}
#endif

}  // namespace platform
