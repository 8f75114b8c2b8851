// window_lifetime: the plot window's life: SDL's video opened at the first plot, the window
// made for a plot and destroyed when closed, brought to the front at each plot and stepping
// aside after its key (Wayland), the window manager's answer judged, and the X connection's
// loss survived: the display is then gone (fallback_display.h takes over).
#include <cstring>
#include <iostream>

#include "platform/displays/window/display_server_probe.h"
#include "platform/displays/window/sdl_video.h"
#include "platform/displays/window/window_display.h"
#include "platform/system/messages.h"

namespace platform {

// The server's name, for the messages.
std::string WindowDisplay::server() const
{
    if (driver_ == "x11") return std::string("the X display ") + (env_.get("DISPLAY") ? env_.get("DISPLAY") : "");
    if (driver_ == "wayland")
        return std::string("the Wayland display ") + (env_.get("WAYLAND_DISPLAY") ? env_.get("WAYLAND_DISPLAY") : "");
    return "SDL's " + driver_ + " driver";
}

// A window that shows the last plot, at the next: shown again if it was minimised, raised,
// and given the focus, as far as the window system lets it.
void WindowDisplay::bring_forward()
{
    if (!window_) return;
    if (x11_) {
        if (!guarded([&] {
                unsigned long focus = x11_focus(x11_);
                if (focus != x11_.window && focus != 0) focus_before_ = focus;  // the terminal, as a rule
                x11_bring_forward(x11_, 0);
            }))
            return;
        activated_us_ = monotonic_us();
        refused_ = false;
        check_lost();
        return;
    }
    if (hidden_) {
        // mapped anew: the compositor puts a new window in front, with the focus
        if (!guarded([&] { sdl().ShowWindow(window_); })) return;
        hidden_ = false;
        painter_.forget();
        return;
    }
    guarded([&] {
        if (sdl().GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) sdl().RestoreWindow(window_);
        sdl().RaiseWindow(window_);  // by xdg-activation, where the compositor has it
    });
}

// Wayland lets no client give the focus to another's window (xdg-activation activates only
// the asker's own), so after the plot's key the window is hidden: compositors give the focus
// to the window that had it before, and the next plot maps it anew, in front.  Said once.
void WindowDisplay::step_aside()
{
    if (!guarded([&] { sdl().HideWindow(window_); })) return;
    hidden_ = true;
    if (told_hidden_) return;
    told_hidden_ = true;
    report_notice("fir: the plot window hides after its key (Wayland); if what you type does not reach the "
                  "menu, click the terminal");
}

// No plot can be shown from now on; `why` says what happened, for the user.
void WindowDisplay::give_way(const std::string& why)
{
    if (gone()) return;
    gone_why_ = why;
    gone_in_key_wait_ = key_wait_;
}

// Whether SDL's video opens, before the menu for a forced window (so that a window that
// cannot be opened is refused then).  It is closed again: SDL learns what the desktop is
// (its window manager above all) when it opens, and that is done at the first plot.
bool WindowDisplay::prove_video(std::string& reasons)
{
    if (!open_video(reasons)) return false;
    if (!lost_ && guarded([] { sdl().Quit(); })) video_open_ = false;
    return true;
}

// SDL's video, once, at the first plot.  False with the reasons.
bool WindowDisplay::open_video(std::string& reasons)
{
    if (video_open_) return true;
    for (const std::string& d : drivers_) {
        std::string failure;
        bool opened = open_sdl_video(d, env_, failure);
        release_probe_connection();  // SDL has its own connection now, or none is to be had
        if (opened) {
            video_open_ = true;
            driver_ = d;
            return true;
        }
        if (!reasons.empty()) reasons += "; ";
        reasons += "SDL's " + d + " driver: " + failure;
        if (x11_connection_lost()) {
            // SDL is half open on a dead connection: no other driver is tried through it
            driver_ = d;
            lost_ = true;
            break;
        }
    }
    return false;
}

// SDL's video at the first plot, and a window for each plot after the last one was closed.
void WindowDisplay::open_window()
{
    if (!video_open_) {
        std::string reasons;
        if (!open_video(reasons)) {
            if (lost_) return give_way("lost the connection to " + server());
            return give_way("cannot open a window (" + reasons + ")");
        }
    } else {
        // The server may have gone while no window was open: SDL would crash creating one.
        if (!guarded([&] { x11_sync(x11_); })) return;
        if (check_lost()) return;
    }
    int scale = choose_scale();
    if (lost_) return;
    SDL_Window* made = nullptr;
    bool kept = guarded([&] {
        made = sdl().CreateWindow("fir", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, canvas_width * scale,
                                canvas_height * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
        if (!made) return;
        x11_ = x11_window_of(made);
        connection_ = sdl_window_connection(made);
        if (x11_) {
            survive_lost_connection(x11_.display);
            focus_before_ = x11_focus(x11_);  // before the window is shown and takes it
            x11_black_background(x11_);
            x11_watch_state(x11_);
        }
        sdl().ShowWindow(made);
        if (x11_) x11_bring_forward(x11_, 0);
    });
    if (!kept) return;
    if (!made) return give_way("cannot open a window on " + server() + " (" + sdl().GetError() + ")");
    window_ = made;
    check_lost();
    activated_us_ = monotonic_us();
    refused_ = false;
}

// Where the window manager keeps the window from the front (focus stealing prevention), the
// title and a line on the terminal say that the plot waits for a key.  A manager that refuses
// says so by marking the window as demanding attention, and that is decided at once; a manager
// that says nothing is taken to have refused when it has not given the window the focus within
// a second of asking.  A focus that comes later takes the word back.
void WindowDisplay::judge_activation()
{
    if (!judging_ || !key_wait_ || (!refused_ && monotonic_us() - activated_us_ < judge_us)) return;
    judging_ = false;
    bool focused = false;
    if (!guarded([&] { focused = x11_has_focus(x11_); }) || focused || check_lost()) return;
    waiting_title_ = true;
    const std::string waiting = title_ + " (waiting for a key)";
    if (!guarded([&] { sdl().SetWindowTitle(window_, waiting.c_str()); })) return;
    std::cerr << "fir: the window manager keeps the plot window from the front; it waits for a key, here or in "
                 "the window\n";
}

void WindowDisplay::destroy_window()
{
    if (window_) guarded([&] { sdl().DestroyWindow(window_); });
    window_ = nullptr;
    hidden_ = false;
    painter_.forget();
    painted_ = false;
}

// After SDL has talked to the server: when the connection has been lost, the window is
// forgotten (SDL must not be called again) and the plots give way.  True when lost now.
bool WindowDisplay::check_lost()
{
    if (lost_ || !x11_ || !x11_connection_lost()) return false;
    connection_gone();
    return true;
}

// The X connection is dead: SDL is called no more, a key wait ends as if the window had
// been closed, and the display is gone.
void WindowDisplay::connection_gone()
{
    if (lost_) return;
    lost_ = true;
    bool had_window = window_ != nullptr;
    window_ = nullptr;
    end_wait_ = key_wait_;  // as if the window had been closed
    // The window went with the connection (another client killed it): the focus it had is
    // given back through a connection of its own, where the server is this machine's.
    const char* name = env_.get("DISPLAY");
    if (had_window && name && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0))
        x11_give_back_focus_anew(name, focus_first(), focus_second());
    give_way("lost the connection to " + server());
    drawing_ = false;  // a plot being drawn moves on, from what it has so far
}

int WindowDisplay::choose_scale()
{
    if (options_.scale > 0) return options_.scale;
    SDL_Rect usable;
    int scale = 1;
    bool bounds = false;
    guarded([&] { bounds = sdl().GetDisplayUsableBounds(0, &usable) == 0 || sdl().GetDisplayBounds(0, &usable) == 0; });
    if (bounds) {
        int sx = usable.w * 9 / 10 / canvas_width;
        int sy = usable.h * 9 / 10 / canvas_height;
        scale = sx < sy ? sx : sy;
    }
    return scale < 1 ? 1 : scale;
}

// The terminal's own window (WINDOWID) first, else the window that had the focus before the
// plot.  Inside tmux or GNU screen WINDOWID is the window of the terminal the multiplexer was
// started from, which may show another session by now while the user types in a terminal
// attached later: there the window that had the focus before the plot comes first, and WINDOWID
// only when that is not known.
unsigned long WindowDisplay::focus_first() const
{
    bool before_known = focus_before_ > 1;  // (0: none, 1: the pointer's window)
    return multiplexed_ && before_known ? focus_before_ : terminal_window_;
}

unsigned long WindowDisplay::focus_second() const
{
    return focus_first() == terminal_window_ ? focus_before_ : terminal_window_;
}

}  // namespace platform
