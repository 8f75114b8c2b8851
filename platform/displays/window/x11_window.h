// x11_window: what the window display asks of the X server itself, below SDL, on the x11 driver:
// whether another client has destroyed its window; bringing it to the front at each plot, and the
// window manager's answer (a window marked as demanding attention: refused); and
// the keyboard focus, which the window gives back to the terminal after a plot's key so that
// what the user types next reaches the dialogue, with the terminal above the plot.  Kept apart
// so that Xlib's macros stay out of every other file.
#pragma once

struct SDL_Window;
union SDL_Event;

namespace platform {

// The X connection and window behind an SDL window; empty when it is not an X11 window.
struct X11Window {
    void* display = nullptr;  // Xlib's Display*
    unsigned long window = 0;
    explicit operator bool() const { return display != nullptr; }
};
X11Window x11_window_of(SDL_Window* window);

// One round trip to the server: a connection that has died since it was last used is noticed
// now (x11_errors.h), before SDL is asked for anything on it.
void x11_sync(const X11Window& on);

// Makes the server show `window` black where nothing has been drawn (SDL leaves it undefined):
// a new window is black from the start, before its first paint.
void x11_black_background(const X11Window& window);

// Makes the server tell the window's changes of properties (SDL asks for them as well; asked
// again here, added to what the window's connection listens to already, so as not to rest on
// that): the window manager's answer to an activation comes as a change of _NET_WM_STATE.
void x11_watch_state(const X11Window& window);

// Whether `event` (an SDL_SYSWMEVENT) tells that the window manager has marked `window` as
// demanding attention (_NET_WM_STATE_DEMANDS_ATTENTION): the way a manager that stops focus
// stealing says that it has refused the window's activation.
bool x11_attention_demanded(const SDL_Event& event, const X11Window& window);

// Whether `event` (an SDL_SYSWMEVENT) tells that `window` has been destroyed.
bool x11_destroyed(const SDL_Event& event, const X11Window& window);

// Which window has the keyboard focus: an X window id; 0 for none; 1 for "the window under the
// pointer" (as on an X server without a window manager).
unsigned long x11_focus(const X11Window& on);

// The X time of a key pressed in `window`, from an SDL_SYSWMEVENT; 0 when it is not one.
unsigned long x11_key_time(const SDL_Event& event, const X11Window& window);

// Brings `window` to the front at a new plot: shown again if it was iconified, raised, and given
// the focus; through the window manager where one runs (which may refuse, to stop focus
// stealing), else directly.  `time`: the X time of the user's action, 0 when not known.
void x11_bring_forward(const X11Window& window, unsigned long time);

// Whether `window` has the keyboard focus now (after a round trip to the server).
bool x11_has_focus(const X11Window& window);

// When `window` has the focus, or nobody has it (the window was closed while it had it), or the
// terminal has it while the plot window lies above it: gives it to `first` if that window is
// shown, else to `second` (0: not known), with the window manager asked to activate it, and
// puts `window` just below it.  Otherwise the user has moved on elsewhere, and the focus is left
// alone.  `time`: the X time of the plot's key, 0 when not known.
void x11_give_back_focus(const X11Window& window, unsigned long first, unsigned long second, unsigned long time);

// After the connection of the plot window has been lost with its window (another client killed
// it, xkill): when nobody has the focus now, gives it back as above through a connection of its
// own to `display_name`, opened and closed here.
void x11_give_back_focus_anew(const char* display_name, unsigned long first, unsigned long second);

}  // namespace platform
