// display: where a plot's canvas is shown while it is drawn and during its key wait:
// a window, the terminal itself, or nothing.  Which one is decided here, in one place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/canvas.h"

namespace platform {

enum class DisplayKind { automatic, window, terminal, none };

class Display {
public:
    virtual ~Display() = default;

    // initgraph was called: a new plot begins (the canvas has just been cleared).
    virtual void plot_begins(const Canvas& canvas) = 0;
    // The canvas has changed.  Cheap to call after every pixel: the display refreshes at most
    // about 60 times a second.
    virtual void canvas_changed(const Canvas& canvas) = 0;
    // Shows the canvas completely, now (before a key wait).
    virtual void show(const Canvas& canvas) = 0;
    // The plot's key has been pressed.
    virtual void plot_ends() = 0;

    // Handles pending window events without blocking.  Returns true when, during a key wait,
    // a key was pressed in the display or the window was closed: either ends the wait.
    virtual bool pump_events() { return false; }
    // How often, in milliseconds, a waiting console should call pump_events (-1: never).
    virtual int pump_interval_ms() const { return -1; }
    // The terminal was resized (SIGWINCH): redraw if the plot is on the screen.
    virtual void terminal_resized() {}
    // Called once at the end of the program and from the exit paths: leave the terminal as found.
    virtual void close() {}
    // Async-signal-safe: writes what undoes this display's terminal state (alternate screen).
    virtual void emergency_restore() {}

    virtual const char* name() const = 0;
};

// How a window display may be opened.  The program uses the defaults; tests ask for SDL's
// dummy driver, which shows nothing but renders the same way.
struct WindowOptions {
    // The SDL video drivers tried, in order.  Empty: x11 and wayland, those whose server is named
    // by DISPLAY or WAYLAND_DISPLAY (never an offscreen or dummy driver, which would "succeed"
    // with a window nobody sees).
    std::vector<std::string> drivers;
    // Pixel scale of the canvas in the window; 0: the largest integer scale that fits about 90%
    // of the desktop (at least 1).
    int scale = 0;
    // Render with SDL's software renderer even when an accelerated one exists (read-back tests).
    bool software = false;
};

// How a terminal display may be opened.  The program uses the defaults; tests write to a
// captured std::cout and name the terminal's size and kind themselves.
struct TerminalOptions {
    bool pixels_allowed = true;   // false: Unicode symbols even if pixel graphics are detected
    char** envp = nullptr;        // the environment the terminal is detected from; null: environ
    bool assume_terminal = false; // treat standard output as a terminal (tests capture it)
    // The terminal's size in cells and its cell size in pixels; 0: asked of the terminal
    // (TIOCGWINSZ), with 80 x 24 cells of 8 x 16 pixels when it does not say.
    int columns = 0, rows = 0;
    int cell_width = 0, cell_height = 0;
};

// What a terminal offers, as detected from its environment.
enum class TerminalGraphics { none, symbols, sixel, kitty, iterm2 };
// The best graphics of the terminal described by `envp` (null: this process's environment),
// assuming it is one: none when it cannot show colours at all (TERM=dumb).
TerminalGraphics detect_terminal_graphics(char** envp);
const char* terminal_graphics_name(TerminalGraphics g);

// What open_display may use of the outside world, probed once at start-up.
struct DisplayEnvironment {
    bool stdout_is_terminal = false;
    char** envp = nullptr;  // null: environ
    WindowOptions window;
};
DisplayEnvironment actual_display_environment();

// Opens a display of the given kind.  `automatic` chooses: the terminal's pixel graphics when
// detected and standard output is a terminal; else a window when a display server answers;
// else symbols in the terminal when standard output is a terminal; else none.
// A forced kind that cannot be opened returns nullptr and sets `why`.
std::unique_ptr<Display> open_display(DisplayKind kind, std::string& why);
std::unique_ptr<Display> open_display(DisplayKind kind, const DisplayEnvironment& env, std::string& why);

// The display in use (never null once the program has started; a none display by default).
Display& display();
void set_display(std::unique_ptr<Display> d);

// Constructors of the individual displays, used by open_display and by tests.
std::unique_ptr<Display> make_none_display();
std::unique_ptr<Display> make_window_display(std::string& why);  // nullptr + why on failure
std::unique_ptr<Display> make_window_display(const WindowOptions& options, std::string& why);
std::unique_ptr<Display> make_terminal_display(bool pixels_allowed, std::string& why);  // nullptr + why
std::unique_ptr<Display> make_terminal_display(const TerminalOptions& options, std::string& why);
// Whether the terminal on standard output supports pixel graphics (kitty, sixel, iTerm2).
bool terminal_has_pixel_graphics();

// For tests: what a window display shows, read back from its renderer as 0xRRGGBB per pixel,
// row by row, with its size.  False when `d` is not a window display or has no window.
bool read_window(Display& d, std::vector<std::uint32_t>& pixels, int& width, int& height);
// For tests: the window's position on the screen and its SDL window id (0 without a window).
bool window_geometry(Display& d, int& x, int& y, int& width, int& height, std::uint32_t& id);

}  // namespace platform
