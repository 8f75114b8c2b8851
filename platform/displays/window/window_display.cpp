// window_display: the plot in a window of its own (SDL2), drawn without OpenGL: the 640 x 480
// canvas is scaled by a whole number, centred, into SDL's window surface (on X11 an image shared
// with the server), and the surface is handed to the server; no renderer, no texture.
//
// The display is made once the probe has found a server that answers; SDL's video is opened at
// the first plot, and the window created then, so a run that never plots opens neither.  The
// window keeps the last plot until the next one or the end of the program; during a plot's key
// wait a key in the window, or closing it, ends the wait.  Its title names the design.
//
// A good citizen: when another client destroys the window, the plot ends as if it had been
// closed, and the next plot opens a new one.  When the X server goes away, the display is
// gone: the fallback display it is wrapped in (fallback_display.h) hands the plots on to what
// `automatic` would choose without a server, the plot shown then included.  Every plot brings
// the window to the front with the focus (shown again if it was minimised); after a plot's key
// the keyboard focus goes back to the terminal (WINDOWID, else the window that had it before the
// plot; inside tmux or screen the other way round: focus_first), which comes in front of the plot, so what the user types next reaches the dialogue
// without a click and where it is seen.  Where the window manager keeps the window from the
// front, its title and a line on the terminal say that the plot waits for a key.
#include "platform/displays/window/window_display.h"

#include <utility>

#include "platform/displays/window/display_server_probe.h"
#include "platform/displays/window/window_events.h"

namespace platform {

void WindowDisplay::plot_begins(const Canvas& canvas)
{
    bool new_window = !window_;
    if (new_window)
        open_window();
    else
        bring_forward();
    if (gone()) return;
    canvas_ = &canvas;
    key_wait_ = false;
    drawing_ = true;
    // The canvas has just been cleared.  A new window is black already (its background), and
    // its first paint, the costly one (every page of a new surface is touched), is left to
    // the first refresh; a window that shows the last plot is cleared now.
    if (new_window)
        clock_.refreshed();
    else
        draw(canvas);
}

void WindowDisplay::canvas_changed(const Canvas& canvas)
{
    if (!window_ || !clock_.due()) return;
    handle_events();  // keeps the window answering while a long plot is drawn
    if (window_) draw(canvas);
}

void WindowDisplay::plot_complete(const Plot& plot)
{
    if (gone()) return;
    title_ = plot.key_hint.empty() ? plot.title : plot.title + " (" + plot.key_hint + ")";
    waiting_title_ = false;
    bool focused = true;
    if (window_ && !guarded([&] {
            sdl().SetWindowTitle(window_, title_.c_str());
            if (x11_) focused = x11_has_focus(x11_);
        }))
        return;  // (connection_gone: the plot moves on)
    // The window manager answers the window's activation in its own time: without the focus
    // yet, the window waits for it a while during the key wait (see handle_events).
    judging_ = x11_ && window_ && !focused && !check_lost();
    show(*plot.canvas);
}

void WindowDisplay::show(const Canvas& canvas)
{
    canvas_ = &canvas;
    key_wait_ = true;
    drawing_ = false;
    if (window_) draw(canvas);
}

void WindowDisplay::plot_ends()
{
    key_wait_ = false;
    drawing_ = false;
    judging_ = false;
    // The plot's key is done: the keys that follow are the dialogue's, and the terminal
    // they are typed in comes above the plot.
    if (!lost_) guarded([&] { x11_give_back_focus(x11_, focus_first(), focus_second(), key_time_); });
    if (window_ && driver_ == "wayland") step_aside();
}

bool WindowDisplay::pump_events()
{
    bool ended = handle_events();
    // Drawing may have read events off the connection into the library's queue, where the
    // wait's poll would not see them: they are handled before the wait sleeps.
    for (int rounds = 0; !ended && window_ && connection_ >= 0 && rounds < 8; rounds++) {
        bool more = false;
        if (!guarded([&] {
                sdl().PumpEvents();
                more = sdl().HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
            }))
            break;
        if (!more) break;
        ended = handle_events();
    }
    if (!ended && end_wait_) {  // the connection was lost just now, during the key wait
        end_wait_ = key_wait_ = false;
        ended = true;
    }
    return ended;
}

int WindowDisplay::wait_descriptor() const
{
    return window_ && !lost_ ? connection_ : -1;
}

int WindowDisplay::pump_interval_ms() const
{
    if (end_wait_) return 0;  // the wait is to end at the next pump
    if (window_ && connection_ < 0) return 16;  // only a driver without a connection is polled
    if (judging_ && key_wait_) {  // ... or a window whose manager has a second to answer
        if (refused_) return 0;     // (it has answered already: the word is said at once)
        std::int64_t left_ms = (activated_us_ + judge_us - monotonic_us()) / 1000 + 1;
        return left_ms > 0 ? static_cast<int>(left_ms) : 0;
    }
    return -1;
}

void WindowDisplay::close()
{
    if (lost_) return;  // SDL must not touch the dead connection again, not even to quit
    if (window_) guarded([&] { x11_give_back_focus(x11_, focus_first(), focus_second(), key_time_); });
    destroy_window();
    if (video_open_ && !lost_) {
        guarded([] { sdl().Quit(); });
        video_open_ = false;
    }
}

bool WindowDisplay::read_back(std::vector<std::uint32_t>& pixels, int& width, int& height)
{
    SDL_Surface* s = window_ ? sdl().GetWindowSurface(window_) : nullptr;
    if (!s) return false;
    width = s->w;
    height = s->h;
    pixels.resize(static_cast<std::size_t>(width) * height);
    if (sdl().ConvertPixels(width, height, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_ARGB8888,
                          pixels.data(), width * 4) != 0)
        return false;
    for (std::uint32_t& p : pixels) p &= 0xFFFFFFu;
    return true;
}

bool WindowDisplay::geometry(int& x, int& y, int& w, int& h, std::uint32_t& id)
{
    if (!window_) return false;
    sdl().GetWindowPosition(window_, &x, &y);
    sdl().GetWindowSize(window_, &w, &h);
    id = sdl().GetWindowID(window_);
    return true;
}

// Paints what has changed of the canvas into the window surface and hands that part to the
// server.
void WindowDisplay::draw(const Canvas& canvas)
{
    SDL_Surface* s = nullptr;
    if (window_ && !guarded([&] { s = sdl().GetWindowSurface(window_); })) return;
    if (s) {
        SDL_Rect changed;
        if (painter_.paint(canvas, s, changed) &&
            !guarded([&] { sdl().UpdateWindowSurfaceRects(window_, &changed, 1); }))
            return;
        painted_ = true;
    }
    clock_.refreshed();
    check_lost();
}

// The surface again, as painted (the server has lost what the window showed).
void WindowDisplay::present()
{
    int failed = 0;
    if (!guarded([&] { failed = sdl().UpdateWindowSurface(window_); })) return;
    if (failed != 0 && canvas_) {  // resized: paint anew
        painter_.forget();
        draw(*canvas_);
    }
    check_lost();
}

// Returns true when a key wait has been ended by the window.
bool WindowDisplay::handle_events()
{
    if (end_wait_) {
        end_wait_ = key_wait_ = false;
        return true;
    }
    if (!window_) return false;
    bool ended = false;
    std::uint32_t id = 0;
    if (!guarded([&] { id = sdl().GetWindowID(window_); })) return end_wait_ ? (end_wait_ = key_wait_ = false, true) : false;
    WindowEvents seen;
    auto poll = [&] {
        seen = poll_window_events(id, x11_);
        if (seen.key_time) key_time_ = seen.key_time;  // for the focus given back
        if (seen.attention) refused_ = true;  // the window manager's answer, whenever it comes
        if (seen.focus_gained) {
            judging_ = false;
            refused_ = false;
            if (waiting_title_) {
                waiting_title_ = false;  // the window manager has brought it to the front after all
                sdl().SetWindowTitle(window_, title_.c_str());
            }
        }
    };
    bool closed = false;
    if (!guarded(poll)) {
        ended = end_wait_;
        end_wait_ = key_wait_ = false;
        return ended;
    }
    closed = seen.closed;
    ended = key_wait_ && seen.key;
    bool resized = seen.resized, exposed = seen.exposed;
    if (!closed && !ended) judge_activation();
    if (check_lost()) {
        ended = end_wait_;
        end_wait_ = false;
    } else if (closed) {
        // Gone until the next plot.  During a key wait that counts as the key.
        destroy_window();
        if (key_wait_) ended = true;
    } else if (resized && canvas_) {
        painter_.forget();  // a new surface
        draw(*canvas_);
    } else if (exposed && painted_) {
        present();  // (before the first paint there is nothing to put back)
    }
    if (end_wait_) {  // the connection was lost while painting just now
        end_wait_ = false;
        ended = true;
    }
    if (ended) key_wait_ = false;  // once
    return ended;
}


std::unique_ptr<PlotDisplay> make_window_display(const Surroundings& s, const WindowOptions& options, std::string& why)
{
    std::vector<std::string> drivers = options.drivers;
    if (drivers.empty()) {
        const DisplayServers& servers = display_servers(s);
        if (servers.x11) drivers.push_back("x11");
        if (servers.wayland) drivers.push_back("wayland");
        if (drivers.empty()) {
            why = "cannot open a window: " + servers.why;
            return nullptr;
        }
    }
    std::string failure;
    if (options.load_now && !load_sdl(failure)) {
        why = "cannot open a window: " + failure;
        return nullptr;
    }
    auto display = std::make_unique<WindowDisplay>(s.env, options, drivers);
    std::string reasons;
    if (options.open_now && !display->prove_video(reasons)) {
        why = "cannot open a window (" + reasons + ")";
        return nullptr;
    }
    // Messages are held during a plot, for the screen after it, where the dialogue is on a
    // terminal (a transcript keeps them where they came).
    return make_fallback_display(std::move(display), options.fallback, s.env.stdout_is_terminal);
}

bool read_window(PlotDisplay& d, std::vector<std::uint32_t>& pixels, int& width, int& height)
{
    auto* w = dynamic_cast<WindowDisplay*>(&first_display(d));
    return w && w->read_back(pixels, width, height);
}

bool window_geometry(PlotDisplay& d, int& x, int& y, int& width, int& height, std::uint32_t& id)
{
    auto* w = dynamic_cast<WindowDisplay*>(&first_display(d));
    return w && w->geometry(x, y, width, height, id);
}

}  // namespace platform
