// display: where a plot's canvas is shown while it is drawn and during its key wait:
// a window, the terminal itself, or nothing.  Which one is decided here, in one place.
#pragma once

#include <memory>
#include <string>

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
    // Must be async-signal-safe in what it writes (see emergency_restore).
    virtual void close() {}
    // Async-signal-safe: writes what undoes this display's terminal state (alternate screen).
    virtual void emergency_restore() {}

    virtual const char* name() const = 0;
};

// Opens a display of the given kind.  `automatic` chooses: the terminal's pixel graphics when
// detected and standard output is a terminal; else a window when a display server answers;
// else symbols in the terminal when standard output is a terminal; else none.
// A forced kind that cannot be opened returns nullptr and sets `why`.
std::unique_ptr<Display> open_display(DisplayKind kind, std::string& why);

// The display in use (never null once the program has started; a none display by default).
Display& display();
void set_display(std::unique_ptr<Display> d);

// Constructors of the individual displays, used by open_display and by tests.
std::unique_ptr<Display> make_none_display();
std::unique_ptr<Display> make_window_display(std::string& why);              // nullptr + why on failure
std::unique_ptr<Display> make_terminal_display(bool pixels_allowed, std::string& why);  // nullptr + why
// Whether the terminal on standard output supports pixel graphics (kitty, sixel, iTerm2).
bool terminal_has_pixel_graphics();

}  // namespace platform
