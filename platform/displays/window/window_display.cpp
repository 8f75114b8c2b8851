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
// closed, and the next plot opens a new one.  When the X server goes away, the plot ends the
// same way and the display is gone: the fallback display it is wrapped in (fallback_display.h)
// hands the plots on to what `automatic` would choose without a server.  Every plot brings
// the window to the front with the focus (shown again if it was minimised); after a plot's key
// the keyboard focus goes back to the terminal (WINDOWID, else the window that had it before the
// plot), which comes in front of the plot, so what the user types next reaches the dialogue
// without a click and where it is seen.  Where the window manager keeps the window from the
// front, its title and a line on the terminal say that the plot waits for a key.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/displays/display_backends.h"
#include "platform/displays/fallback_display.h"
#include "platform/displays/window/display_server_probe.h"
#include "platform/system/messages.h"
#include "platform/displays/refresh_clock.h"
#include "platform/displays/window/sdl_library.h"
#include "platform/displays/window/sdl_video.h"
#include "platform/displays/window/surface_painter.h"
#include "platform/displays/window/x11_errors.h"
#include "platform/displays/window/x11_window.h"

namespace platform {

namespace {

bool is_modifier(SDL_Keycode k)
{
    switch (k) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL: case SDLK_LALT: case SDLK_RALT:
    case SDLK_LGUI: case SDLK_RGUI: case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR: case SDLK_SCROLLLOCK:
    case SDLK_MODE:
        return true;
    default:
        return false;
    }
}

class WindowDisplay : public YieldingDisplay {
public:
    WindowDisplay(const Environment& env, const WindowOptions& options, std::vector<std::string> drivers)
        : env_(env), options_(options), drivers_(std::move(drivers)), clock_(16667)
    {
        if (const char* id = env_.get_set("WINDOWID")) terminal_window_ = std::strtoul(id, nullptr, 0);
    }
    ~WindowDisplay() override { close(); }

    void plot_begins(const Canvas& canvas) override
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
    void canvas_changed(const Canvas& canvas) override
    {
        if (!window_ || !clock_.due()) return;
        handle_events();  // keeps the window answering while a long plot is drawn
        if (window_) draw(canvas);
    }
    void plot_complete(const Plot& plot) override
    {
        if (gone()) return;
        title_ = plot.title;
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
    void show(const Canvas& canvas) override
    {
        canvas_ = &canvas;
        key_wait_ = true;
        drawing_ = false;
        if (window_) draw(canvas);
    }
    void plot_ends() override
    {
        key_wait_ = false;
        drawing_ = false;
        judging_ = false;
        // The plot's key is done: the keys that follow are the dialogue's, and the terminal
        // they are typed in comes above the plot.
        if (!lost_) guarded([&] { x11_give_back_focus(x11_, terminal_window_, focus_before_, key_time_); });
        if (window_ && driver_ == "wayland") step_aside();
    }

    bool pump_events() override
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
    int wait_descriptor() const override
    {
        return window_ && !lost_ ? connection_ : -1;
    }
    int pump_interval_ms() const override
    {
        if (end_wait_) return 0;  // the wait is to end at the next pump
        if (window_ && connection_ < 0) return 16;  // only a driver without a connection is polled
        if (judging_ && key_wait_) {  // ... or a window whose manager has a second to answer
            std::int64_t left_ms = (activated_us_ + judge_us - monotonic_us()) / 1000 + 1;
            return left_ms > 0 ? static_cast<int>(left_ms) : 0;
        }
        return -1;
    }
    void close() override
    {
        if (lost_) return;  // SDL must not touch the dead connection again, not even to quit
        if (window_) guarded([&] { x11_give_back_focus(x11_, terminal_window_, focus_before_, key_time_); });
        destroy_window();
        if (video_open_ && !lost_) {
            guarded([] { sdl().Quit(); });
            video_open_ = false;
        }
    }
    const char* name() const override { return "window"; }
    const std::string& gone_why() const override { return gone_why_; }
    bool gone_in_key_wait() const override { return gone_in_key_wait_; }

    bool read_back(std::vector<std::uint32_t>& pixels, int& width, int& height)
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
    bool geometry(int& x, int& y, int& w, int& h, std::uint32_t& id)
    {
        if (!window_) return false;
        sdl().GetWindowPosition(window_, &x, &y);
        sdl().GetWindowSize(window_, &w, &h);
        id = sdl().GetWindowID(window_);
        return true;
    }

private:
    // The server's name, for the messages.
    std::string server() const
    {
        if (driver_ == "x11") return std::string("the X display ") + (env_.get("DISPLAY") ? env_.get("DISPLAY") : "");
        if (driver_ == "wayland")
            return std::string("the Wayland display ") + (env_.get("WAYLAND_DISPLAY") ? env_.get("WAYLAND_DISPLAY") : "");
        return "SDL's " + driver_ + " driver";
    }

    // A window that shows the last plot, at the next: shown again if it was minimised, raised,
    // and given the focus, as far as the window system lets it.
    void bring_forward()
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
    void step_aside()
    {
        if (!guarded([&] { sdl().HideWindow(window_); })) return;
        hidden_ = true;
        if (told_hidden_) return;
        told_hidden_ = true;
        report_notice("fir: the plot window hides after its key (Wayland); if what you type does not reach the "
                      "menu, click the terminal");
    }

    // No plot can be shown from now on; `why` says what happened, for the user.
    void give_way(const std::string& why)
    {
        if (gone()) return;
        gone_why_ = why;
        gone_in_key_wait_ = key_wait_;
    }
    bool gone() const { return !gone_why_.empty(); }

public:
    // Whether SDL's video opens, before the menu for a forced window (so that a window that
    // cannot be opened is refused then).  It is closed again: SDL learns what the desktop is
    // (its window manager above all) when it opens, and that is done at the first plot.
    bool prove_video(std::string& reasons)
    {
        if (!open_video(reasons)) return false;
        if (!lost_ && guarded([] { sdl().Quit(); })) video_open_ = false;
        return true;
    }

    // SDL's video, once, at the first plot.  False with the reasons.
    bool open_video(std::string& reasons)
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

private:
    // Runs SDL's and Xlib's calls so that a connection lost meanwhile is survived (x11_errors.h);
    // when it is lost, the window is forgotten and the plots give way.  False when lost.
    template <typename Step>
    bool guarded(Step&& step)
    {
        if (lost_) return false;
        if (x11_guarded(step)) return true;
        connection_gone();
        return false;
    }

    // SDL's video at the first plot, and a window for each plot after the last one was closed.
    void open_window()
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
            }
            sdl().ShowWindow(made);
            if (x11_) x11_bring_forward(x11_, 0);
        });
        if (!kept) return;
        if (!made) return give_way("cannot open a window on " + server() + " (" + sdl().GetError() + ")");
        window_ = made;
        check_lost();
        activated_us_ = monotonic_us();
    }

    // Where the window manager has not given the window the focus within a second of asking,
    // it keeps the window from the front (focus stealing prevention): the title and a line on the
    // terminal say that the plot waits for a key.  A focus that comes later takes the word back.
    void judge_activation()
    {
        if (!judging_ || !key_wait_ || monotonic_us() - activated_us_ < judge_us) return;
        judging_ = false;
        bool focused = false;
        if (!guarded([&] { focused = x11_has_focus(x11_); }) || focused || check_lost()) return;
        waiting_title_ = true;
        const std::string waiting = title_ + " (waiting for a key)";
        if (!guarded([&] { sdl().SetWindowTitle(window_, waiting.c_str()); })) return;
        std::cerr << "fir: the window manager keeps the plot window from the front; it waits for a key, here or in "
                     "the window\n";
    }

    void destroy_window()
    {
        if (window_) guarded([&] { sdl().DestroyWindow(window_); });
        window_ = nullptr;
        hidden_ = false;
        painter_.forget();
        painted_ = false;
    }

    // After SDL has talked to the server: when the connection has been lost, the window is
    // forgotten (SDL must not be called again) and the plots give way.  True when lost now.
    bool check_lost()
    {
        if (lost_ || !x11_ || !x11_connection_lost()) return false;
        connection_gone();
        return true;
    }

    // The X connection is dead: SDL is called no more, a key wait ends as if the window had
    // been closed, and the display is gone.
    void connection_gone()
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
            x11_give_back_focus_anew(name, terminal_window_, focus_before_);
        give_way("lost the connection to " + server());
        drawing_ = false;  // a plot being drawn moves on, from what it has so far
    }

    int choose_scale()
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

    // Paints what has changed of the canvas into the window surface and hands that part to the
    // server.
    void draw(const Canvas& canvas)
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
    void present()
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
    bool handle_events()
    {
        if (end_wait_) {
            end_wait_ = key_wait_ = false;
            return true;
        }
        if (!window_) return false;
        bool ended = false, closed = false, resized = false, exposed = false;
        std::uint32_t id = 0;
        if (!guarded([&] { id = sdl().GetWindowID(window_); })) return end_wait_ ? (end_wait_ = key_wait_ = false, true) : false;
        SDL_Event e;
        // Each event is looked at before the next is polled: a window-system event's message
        // lives only until then.
        auto poll = [&] {
            while (sdl().PollEvent(&e)) {
                switch (e.type) {
                case SDL_QUIT:
                    closed = true;
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.windowID != id) break;
                    if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed = true;
                    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) resized = true;
                    if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_RESTORED)
                        exposed = true;
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                        judging_ = false;
                        if (waiting_title_) {
                            waiting_title_ = false;  // the window manager has brought it to the front after all
                            sdl().SetWindowTitle(window_, title_.c_str());
                        }
                    }
                    break;
                case SDL_SYSWMEVENT:
                    // another client destroyed the window (xdotool windowclose, xkill): as good as closed
                    if (x11_destroyed(e, x11_)) closed = true;
                    if (unsigned long t = x11_key_time(e, x11_)) key_time_ = t;  // for the focus given back
                    break;
                case SDL_KEYDOWN:
                    // one key, once: not its auto-repeat, nor a modifier on its own
                    if (key_wait_ && !e.key.repeat && !is_modifier(e.key.keysym.sym)) ended = true;
                    break;
                default:
                    break;
                }
            }
        };
        if (!guarded(poll)) {
            ended = end_wait_;
            end_wait_ = key_wait_ = false;
            return ended;
        }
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

    Environment env_;
    WindowOptions options_;
    std::vector<std::string> drivers_;
    RefreshClock clock_;
    std::string driver_;  // the one SDL's video was opened with
    bool video_open_ = false;
    bool lost_ = false;   // the X connection is dead: SDL is not called any more
    bool key_wait_ = false;
    bool end_wait_ = false;  // the key wait is to end at the next pump (the server was lost)
    bool drawing_ = false;   // a plot is being drawn in the window (before its key wait)
    const Canvas* canvas_ = nullptr;
    SDL_Window* window_ = nullptr;
    int connection_ = -1;  // the display server's connection, whose input brings the window's events
    X11Window x11_;                      // the last window's, also after it is gone
    unsigned long terminal_window_ = 0;  // WINDOWID: the terminal's own X window
    unsigned long focus_before_ = 0;     // what had the focus before the window took it
    unsigned long key_time_ = 0;         // the X time of the last key pressed in the window
    std::string title_;                  // the plot's, as the window shows it
    bool waiting_title_ = false;         // ... with a word that it waits for a key
    static constexpr std::int64_t judge_us = 1000000;  // how long the window manager has to answer
    std::int64_t activated_us_ = 0;      // when the window manager was asked to bring it forward
    bool judging_ = false;               // the key wait waits for the manager's answer
    bool hidden_ = false;                // hidden after its plot's key (Wayland)
    bool told_hidden_ = false;
    SurfacePainter painter_;
    bool painted_ = false;  // the window's surface holds a picture
    std::string gone_why_;                // no window can be shown any more: why not
    bool gone_in_key_wait_ = false;      // ... and that happened during a plot's key wait
};

}  // namespace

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
