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
// same way and the plots go on in what `automatic` would choose without a server (one line says
// so).  After a plot's key the keyboard focus goes back to the terminal (WINDOWID, else the
// window that had it before the plot window took it), so what the user types next reaches the
// dialogue without a click.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/display_backends.h"
#include "platform/display_server_probe.h"
#include "platform/messages.h"
#include "platform/refresh_clock.h"
#include "platform/x11_errors.h"
#include "platform/x11_window.h"

namespace platform {

namespace {

// Sets environment variables for as long as it lives, then puts them back.
class TemporaryVariables {
public:
    void set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        saved_.push_back({name, old != nullptr, old ? old : ""});
        setenv(name, value, 1);
    }
    ~TemporaryVariables()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->had)
                setenv(it->name.c_str(), it->value.c_str(), 1);
            else
                unsetenv(it->name.c_str());
        }
    }

private:
    struct Saved {
        std::string name;
        bool had;
        std::string value;
    };
    std::vector<Saved> saved_;
};

// Opens SDL's video with `driver` (overriding SDL_VIDEODRIVER from the environment, so that
// only the drivers chosen here are ever tried).  Returns SDL's reason otherwise.
bool open_video(const std::string& driver, const Environment& env, std::string& why)
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the program handles its own signals
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_APP_NAME, "fir");
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
    // X11 has a window framebuffer of its own (shared memory with the server); without this SDL
    // may put a renderer, and with it OpenGL, behind the window surface.  SDL2's Wayland driver
    // has none and needs its renderer.
    if (driver == "wayland")
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    else
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Before SDL opens the display: SDL keeps the handler it finds as the one to hand errors on
    // to, and puts it back when it quits, so these stay in force to the end of the program.
    if (driver == "x11") install_x11_error_handlers(env.get("DISPLAY"));
    int failed;
    {
        // SDL opens the X input method for text entry, which in a UTF-8 locale reads the whole
        // Compose table (some 12 ms); the window takes key presses only, so it is opened in
        // the C locale, without an input method server.
        TemporaryVariables c_locale;  // the process's own environment, for SDL and Xlib alone
        c_locale.set("LC_ALL", "C");
        c_locale.set("XMODIFIERS", "@im=none");
        // Without a session bus libdbus would start one through the X server (dbus-launch), and
        // leave it running; SDL uses the bus for what the window does not need (screensaver,
        // input methods).
        if (!env.get_set("DBUS_SESSION_BUS_ADDRESS")) c_locale.set("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        failed = SDL_Init(SDL_INIT_VIDEO);
        // An X server whose last client leaves resets itself, and refuses connections for some
        // 50 ms: the probe may have been its last client.  It answered the probe, so it is
        // given a little time; one that has gone costs a second at most.
        for (int tries = 0; failed && driver == "x11" && tries < 20; tries++) {
            SDL_Quit();
            SDL_Delay(50);
            failed = SDL_Init(SDL_INIT_VIDEO);
        }
    }
    if (!failed) {
        SDL_StopTextInput();  // keys, not text: no input method between the key and the window
        if (driver == "x11") SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);  // to see the window destroyed
        return true;
    }
    why = SDL_GetError();
    SDL_Quit();
    return false;
}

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

// The shortest decimal that reads back as `v`: a cutoff as the user typed it.
std::string shortest(float v)
{
    char buf[32];
    for (int digits = 1; digits <= 9; digits++) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    return buf;
}

// "fir: low-pass, length 21, cutoff 1"; "fir: band-pass, length 31, cutoffs 0.8 and 1.6".
std::string title_of(const Design& d)
{
    std::string t = std::string("fir: ") + d.kind + ", length " + std::to_string(d.n);
    if (d.band) return t + ", cutoffs " + shortest(d.u) + " and " + shortest(d.l);
    return t + ", cutoff " + shortest(d.u);
}

class WindowDisplay : public Display {
public:
    WindowDisplay(const Environment& env, const WindowOptions& options, std::vector<std::string> drivers)
        : env_(env), options_(options), drivers_(std::move(drivers)), clock_(16667)
    {
        if (const char* id = env_.get_set("WINDOWID")) terminal_window_ = std::strtoul(id, nullptr, 0);
    }
    ~WindowDisplay() override { close(); }

    void plot_begins(const Canvas& canvas) override
    {
        if (!fallback_ && !window_) open_window();
        if (fallback_) {
            fallback_shows_ = true;
            return fallback_->plot_begins(canvas);
        }
        canvas_ = &canvas;
        key_wait_ = false;
        draw(canvas);
    }
    void canvas_changed(const Canvas& canvas) override
    {
        if (fallback_shows_) return fallback_->canvas_changed(canvas);
        if (!window_ || !clock_.due()) return;
        handle_events();  // keeps the window answering while a long plot is drawn
        if (window_) draw(canvas);
    }
    void plot_complete(const Plot& plot) override
    {
        if (fallback_shows_) return fallback_->plot_complete(plot);
        title_ = title_of(plot.design);
        if (window_) SDL_SetWindowTitle(window_, title_.c_str());
        show(*plot.canvas);
    }
    void show(const Canvas& canvas) override
    {
        if (fallback_shows_) return fallback_->show(canvas);
        canvas_ = &canvas;
        key_wait_ = true;
        if (window_) draw(canvas);
    }
    void plot_ends() override
    {
        if (fallback_shows_) return fallback_->plot_ends();
        key_wait_ = false;
        // The plot's key is done: the keys that follow are the dialogue's.
        if (!lost_) x11_give_back_focus(x11_, terminal_window_, focus_before_);
    }

    bool pump_events() override
    {
        if (fallback_shows_) return fallback_->pump_events();
        return handle_events();
    }
    int pump_interval_ms() const override
    {
        if (fallback_shows_) return fallback_->pump_interval_ms();
        return window_ ? 16 : -1;
    }
    void terminal_resized() override
    {
        if (fallback_shows_) fallback_->terminal_resized();
    }
    bool resumed() override { return fallback_shows_ && fallback_->resumed(); }

    void close() override
    {
        if (fallback_) fallback_->close();
        if (lost_) return;  // SDL must not touch the dead connection again, not even to quit
        if (window_) x11_give_back_focus(x11_, terminal_window_, focus_before_);
        destroy_window();
        if (video_open_) {
            SDL_Quit();
            video_open_ = false;
        }
    }
    const char* name() const override { return fallback_shows_ ? fallback_->name() : "window"; }

    bool read_back(std::vector<std::uint32_t>& pixels, int& width, int& height)
    {
        SDL_Surface* s = window_ ? SDL_GetWindowSurface(window_) : nullptr;
        if (!s) return false;
        width = s->w;
        height = s->h;
        pixels.resize(static_cast<std::size_t>(width) * height);
        if (SDL_ConvertPixels(width, height, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_ARGB8888,
                              pixels.data(), width * 4) != 0)
            return false;
        for (std::uint32_t& p : pixels) p &= 0xFFFFFFu;
        return true;
    }
    bool geometry(int& x, int& y, int& w, int& h, std::uint32_t& id)
    {
        if (!window_) return false;
        SDL_GetWindowPosition(window_, &x, &y);
        SDL_GetWindowSize(window_, &w, &h);
        id = SDL_GetWindowID(window_);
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

    // From now on the plots go to the fallback display; `why` says what happened, for the user.
    void give_way(const std::string& why)
    {
        fallback_ = options_.fallback ? options_.fallback() : make_none_display();
        bool shown = std::string(fallback_->name()) != "none";
        report_notice("fir: " + why + "; plots are " + (shown ? "shown in the terminal" : "not shown") + " from now on");
    }

    // SDL's video at the first plot, and a window for each plot after the last one was closed.
    void open_window()
    {
        if (!video_open_) {
            std::string reasons;
            for (const std::string& d : drivers_) {
                std::string failure;
                if (open_video(d, env_, failure)) {
                    video_open_ = true;
                    driver_ = d;
                    break;
                }
                if (!reasons.empty()) reasons += "; ";
                reasons += "SDL's " + d + " driver: " + failure;
            }
            if (!video_open_) return give_way("cannot open a window (" + reasons + ")");
        }
        int scale = choose_scale();
        window_ = SDL_CreateWindow("fir", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, canvas_width * scale,
                                   canvas_height * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
        if (!window_) return give_way("cannot open a window on " + server() + " (" + SDL_GetError() + ")");
        x11_ = x11_window_of(window_);
        if (x11_) {
            survive_lost_connection(x11_.display);
            focus_before_ = x11_focus(x11_);  // before the window is shown and takes it
        }
        SDL_ShowWindow(window_);
        check_lost();
    }

    void destroy_window()
    {
        if (window_) SDL_DestroyWindow(window_);
        window_ = nullptr;
        surface_ = nullptr;
        painted_.clear();
    }

    // After SDL has talked to the server: when the connection has been lost, the window is
    // forgotten (SDL must not be called again) and the plots give way.  True when lost now.
    bool check_lost()
    {
        if (lost_ || !x11_ || !x11_connection_lost()) return false;
        lost_ = true;
        window_ = nullptr;
        end_wait_ = key_wait_;  // as if the window had been closed
        give_way("lost the connection to " + server());
        return true;
    }

    int choose_scale() const
    {
        if (options_.scale > 0) return options_.scale;
        SDL_Rect usable;
        int scale = 1;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 || SDL_GetDisplayBounds(0, &usable) == 0) {
            int sx = usable.w * 9 / 10 / canvas_width;
            int sy = usable.h * 9 / 10 / canvas_height;
            scale = sx < sy ? sx : sy;
        }
        return scale < 1 ? 1 : scale;
    }

    // Paints what has changed of the canvas into the window surface and hands that part to the
    // server.  A plot changes a few rows between two refreshes; copying only those keeps a
    // refresh well under a millisecond, where the whole surface (at scale 2, 4.9 MB) takes
    // some.
    void draw(const Canvas& canvas)
    {
        SDL_Surface* s = window_ ? SDL_GetWindowSurface(window_) : nullptr;
        if (s) {
            if (s != surface_ || s->w != surface_w_ || s->h != surface_h_) {
                surface_ = s;
                surface_w_ = s->w;
                surface_h_ = s->h;
                painted_.clear();  // a new surface: paint it all
            }
            SDL_Rect changed;
            if (paint(canvas, s, changed)) SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
        }
        clock_.refreshed();
        check_lost();
    }

    // The surface again, as painted (the server has lost what the window showed).
    void present()
    {
        if (SDL_UpdateWindowSurface(window_) != 0 && canvas_) {  // resized: paint anew
            painted_.clear();
            draw(*canvas_);
        }
        check_lost();
    }

    // The canvas at the largest whole scale that fits the surface, centred on black: all of it
    // on a new surface, else the rows that differ from what was painted last.  Pixels are
    // copied, never blended: every pixel of the window is one of the 16 colours.  Returns false
    // when nothing changed, else sets `changed` to the part of the surface painted.
    bool paint(const Canvas& canvas, SDL_Surface* s, SDL_Rect& changed)
    {
        int scale = std::max(1, std::min(s->w / canvas_width, s->h / canvas_height));
        int pw = canvas_width * scale, ph = canvas_height * scale;
        int ox = (s->w - pw) / 2, oy = (s->h - ph) / 2;  // negative in a window smaller than the canvas
        const std::size_t size = static_cast<std::size_t>(canvas_width) * canvas_height;
        bool all = painted_.size() != size;
        if (all) {
            painted_.assign(size, 0);
            if (ox > 0 || oy > 0) {
                Uint32 black = SDL_MapRGB(s->format, 0, 0, 0);
                SDL_Rect borders[4] = {{0, 0, s->w, std::max(oy, 0)},
                                       {0, oy + ph, s->w, s->h - oy - ph},
                                       {0, std::max(oy, 0), std::max(ox, 0), std::min(ph, s->h)},
                                       {ox + pw, std::max(oy, 0), s->w - ox - pw, std::min(ph, s->h)}};
                for (const SDL_Rect& r : borders)
                    if (r.w > 0 && r.h > 0) SDL_FillRect(s, &r, black);
            }
        }
        if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
        // 32-bit surfaces (X11's, the dummy driver's) take the mapped colours directly; any
        // other goes through SDL's conversion a row at a time.
        bool direct = s->format->BytesPerPixel == 4;
        std::array<std::uint32_t, 16> colour;
        for (int i = 0; i < 16; i++)
            colour[i] = direct ? SDL_MapRGB(s->format, palette[i].r, palette[i].g, palette[i].b)
                               : 0xFF000000u | static_cast<std::uint32_t>(palette[i].r) << 16 |
                                     static_cast<std::uint32_t>(palette[i].g) << 8 | palette[i].b;
        int x0 = std::max(ox, 0), x1 = std::min(ox + pw, s->w);  // the columns shown
        row_.resize(static_cast<std::size_t>(std::max(x1 - x0, 0)));
        auto* pixels = static_cast<std::uint8_t*>(s->pixels);
        int top = s->h, bottom = 0;  // the surface rows painted
        for (int cy = 0; cy < canvas_height && x1 > x0; cy++) {
            const std::uint8_t* src = canvas.data() + static_cast<std::size_t>(cy) * canvas_width;
            std::uint8_t* was = painted_.data() + static_cast<std::size_t>(cy) * canvas_width;
            if (!all && std::memcmp(src, was, canvas_width) == 0) continue;
            std::memcpy(was, src, canvas_width);
            int y0 = std::max(oy + cy * scale, 0), y1 = std::min(oy + (cy + 1) * scale, s->h);
            if (y0 >= y1) continue;
            for (int dx = x0; dx < x1; dx++) row_[dx - x0] = colour[src[(dx - ox) / scale] & 15];
            std::uint8_t* first = pixels + static_cast<std::size_t>(y0) * s->pitch +
                                  static_cast<std::size_t>(x0) * s->format->BytesPerPixel;
            if (direct)
                std::memcpy(first, row_.data(), row_.size() * 4);
            else
                SDL_ConvertPixels(x1 - x0, 1, SDL_PIXELFORMAT_ARGB8888, row_.data(), (x1 - x0) * 4, s->format->format,
                                  first, s->pitch);
            for (int y = y0 + 1; y < y1; y++)
                std::memcpy(first + static_cast<std::size_t>(y - y0) * s->pitch, first,
                            static_cast<std::size_t>(x1 - x0) * s->format->BytesPerPixel);
            top = std::min(top, y0);
            bottom = std::max(bottom, y1);
        }
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        if (all) {
            changed = {0, 0, s->w, s->h};
            return true;
        }
        changed = {x0, top, x1 - x0, bottom - top};
        return bottom > top;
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
        std::uint32_t id = SDL_GetWindowID(window_);
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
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
                break;
            case SDL_SYSWMEVENT:
                // another client destroyed the window (xdotool windowclose, xkill): as good as closed
                if (x11_destroyed(e, x11_)) closed = true;
                break;
            case SDL_KEYDOWN:
                // one key, once: not its auto-repeat, nor a modifier on its own
                if (key_wait_ && !e.key.repeat && !is_modifier(e.key.keysym.sym)) ended = true;
                break;
            default:
                break;
            }
        }
        if (check_lost()) {
            ended = end_wait_;
            end_wait_ = false;
        } else if (closed) {
            // Gone until the next plot.  During a key wait that counts as the key.
            destroy_window();
            if (key_wait_) ended = true;
        } else if (resized && canvas_) {
            painted_.clear();
            draw(*canvas_);
        } else if (exposed) {
            present();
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
    const Canvas* canvas_ = nullptr;
    std::string title_;
    SDL_Window* window_ = nullptr;
    X11Window x11_;                      // the last window's, also after it is gone
    unsigned long terminal_window_ = 0;  // WINDOWID: the terminal's own X window
    unsigned long focus_before_ = 0;     // what had the focus before the window took it
    std::vector<std::uint32_t> row_;
    std::vector<std::uint8_t> painted_;  // the canvas as last painted on the surface; empty: nothing
    SDL_Surface* surface_ = nullptr;     // the surface it was painted on, and its size
    int surface_w_ = 0, surface_h_ = 0;
    std::unique_ptr<Display> fallback_;  // what shows the plots once no window can
    bool fallback_shows_ = false;        // it does, from the plot after it was made
};

}  // namespace

std::unique_ptr<Display> make_window_display(const Environment& env, const WindowOptions& options, std::string& why)
{
    std::vector<std::string> drivers = options.drivers;
    if (drivers.empty()) {
        const DisplayServers& servers = display_servers(env);
        if (servers.x11) drivers.push_back("x11");
        if (servers.wayland) drivers.push_back("wayland");
        if (drivers.empty()) {
            why = "cannot open a window: " + servers.why;
            return nullptr;
        }
    }
    return std::make_unique<WindowDisplay>(env, options, drivers);
}

bool read_window(Display& d, std::vector<std::uint32_t>& pixels, int& width, int& height)
{
    auto* w = dynamic_cast<WindowDisplay*>(&d);
    return w && w->read_back(pixels, width, height);
}

bool window_geometry(Display& d, int& x, int& y, int& width, int& height, std::uint32_t& id)
{
    auto* w = dynamic_cast<WindowDisplay*>(&d);
    return w && w->geometry(x, y, width, height, id);
}

}  // namespace platform
