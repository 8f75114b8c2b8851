// display_backends: the individual displays and how each may be opened, for the choice in
// display_choice.cpp and for the tests of each display.  The program itself goes through open_display.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/displays/display.h"

namespace platform {

// What the display that shows nothing says during a plot's key wait.
struct NoneOptions {
    // Standard output is a terminal that cannot show the plot: a one-line note says so (and
    // where the plot is saved), as nothing else on the screen does.
    bool note = false;
    std::string plots_dir;  // --save-plots, or empty
};
std::unique_ptr<PlotDisplay> make_none_display(const NoneOptions& options = {});
// The note for plot `number`.
std::string note_text(const std::string& plots_dir, int number);

// Which display servers answer, for `s`: asked at the first call (display_server_probe.h,
// within its bound), kept in `s` for the later ones (a test may set s.display_servers to
// describe a world).
const DisplayServers& display_servers(const Surroundings& s);
// A bare environment would be asked anew at every call, its answer kept nowhere.
const DisplayServers& display_servers(const Environment&) = delete;

// An X server whose last client leaves resets itself, and for some 50 ms answers no one; the
// probe may be its only client (a terminal that is not an X client, a fresh Xvfb).  So the
// probe keeps its connection to an X server that answered until SDL has one of its own; this
// closes it.  (The connection is idle: nothing is asked on it, nothing read.)
void release_probe_connection();

// How a window display may be opened.  The program uses the defaults; tests ask for SDL's
// dummy driver, which shows nothing but draws the same way.
struct WindowOptions {
    // The SDL video drivers tried, in order.  Empty: x11 and wayland, those whose server is named
    // by DISPLAY or WAYLAND_DISPLAY and answers the probe (never an offscreen or dummy driver,
    // which would "succeed" with a window nobody sees).
    std::vector<std::string> drivers;
    // Pixel scale of the canvas in the window; 0: the largest integer scale that fits about 90%
    // of the desktop (at least 1).
    int scale = 0;
    // What shows the plots instead once no window can be shown (the display server is gone, or
    // SDL cannot open a window on it); null: nothing does.
    std::function<std::unique_ptr<PlotDisplay>()> fallback;
    // Open SDL's video now rather than at the first plot: a forced window that SDL cannot open
    // is then refused before the menu.
    bool open_now = false;
    // Load SDL2 now rather than at the first plot, so that a machine without it is told before
    // the menu (a window asked for by name); otherwise it is loaded with SDL's video.
    bool load_now = false;
};
// nullptr and a reason when no display server answers (or, with load_now, SDL2 cannot be
// loaded).  SDL's video is opened at the first plot.
std::unique_ptr<PlotDisplay> make_window_display(const Surroundings& s, const WindowOptions& options, std::string& why);

// What a window display shows, read back as 0xRRGGBB per pixel, row by row, with its size; and
// the window's place on the screen and its SDL window id.  False when `d` is not a window
// display or has no window.
bool read_window(PlotDisplay& d, std::vector<std::uint32_t>& pixels, int& width, int& height);
bool window_geometry(PlotDisplay& d, int& x, int& y, int& width, int& height, std::uint32_t& id);

// How a terminal display may be opened.  The program uses the defaults; tests write to a
// captured std::cout and name the terminal's size themselves.
struct TerminalOptions {
    bool pixels_allowed = true;  // false: Unicode symbols even if pixel graphics are detected
    // The terminal's size in cells and its cell size in pixels; 0: asked of the terminal
    // (TIOCGWINSZ), with 80 x 24 cells of 8 x 16 pixels when it does not say.
    int columns = 0, rows = 0;
    int cell_width = 0, cell_height = 0;
};
// nullptr and a reason when standard output (as `s` says) is not a terminal that can show a plot.
std::unique_ptr<PlotDisplay> make_terminal_display(const Surroundings& s, const TerminalOptions& options, std::string& why);

}  // namespace platform
