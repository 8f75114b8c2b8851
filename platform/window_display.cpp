// window_display: the plot in a window of its own (SDL2).  SDL's video is opened when the display
// is made, which proves that a display server answers; the window itself is created at the first
// plot, so a run that never plots opens none.  The canvas is shown at an integer scale with sharp
// (nearest-neighbour) pixels.  The window keeps the last plot until the next one or the end of
// the program; during a plot's key wait a key in the window, or closing it, ends the wait.
#include <SDL.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <netdb.h>
#include <poll.h>
#include <unistd.h>
#include <fcntl.h>

#include <array>
#include <utility>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/display_backends.h"
#include "platform/refresh_clock.h"
#include "platform/x11_errors.h"

namespace platform {

namespace {

// An X display on another host is reached over TCP, where connecting to a host that does not
// answer can hang for minutes.  Bounds that: true when the display is local, or when its port
// accepts a connection within `ms`.
bool x_server_reachable(const char* display, int ms)
{
    std::string d = display;
    std::size_t colon = d.rfind(':');
    if (colon == std::string::npos) return false;
    std::string host = d.substr(0, colon);
    if (host.empty() || host == "unix" || host[0] == '/') return true;  // a local socket
    int number = std::atoi(d.c_str() + colon + 1);
    std::string port = std::to_string(6000 + number);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return false;
    bool ok = false;
    for (addrinfo* a = found; a && !ok; a = a->ai_next) {
        int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            ok = true;
        } else if (errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int err = 0;
            socklen_t len = sizeof err;
            ok = poll(&p, 1, ms) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
        }
        ::close(fd);
    }
    freeaddrinfo(found);
    return ok;
}

// Opens SDL's video with `driver` (overriding SDL_VIDEODRIVER from the environment, so that
// only the drivers chosen here are ever tried).  Returns SDL's reason otherwise.
bool open_video(const std::string& driver, const char* x_display, std::string& why)
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the program handles its own signals
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_APP_NAME, "fir");
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
    // Before SDL opens the display: SDL keeps the handler it finds as the one to hand errors on
    // to, and puts it back when it quits, so these stay in force to the end of the program.
    if (driver == "x11") install_x11_error_handlers(x_display);
    if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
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

class WindowDisplay : public Display {
public:
    WindowDisplay(const Environment& env, const WindowOptions& options) : env_(env), options_(options), clock_(16667)
    {
        for (int i = 0; i < 16; i++)
            argb_[i] = 0xFF000000u | static_cast<std::uint32_t>(palette[i].r) << 16 |
                       static_cast<std::uint32_t>(palette[i].g) << 8 | palette[i].b;
    }
    ~WindowDisplay() override { close(); }

    void plot_begins(const Canvas& canvas) override
    {
        canvas_ = &canvas;
        key_wait_ = false;
        if (!window_) create_window();
        draw(canvas);
    }
    void canvas_changed(const Canvas& canvas) override
    {
        if (!window_ || !clock_.due()) return;
        handle_events();  // keeps the window answering while a long plot is drawn
        draw(canvas);
    }
    void show(const Canvas& canvas) override
    {
        canvas_ = &canvas;
        key_wait_ = true;
        if (window_) draw(canvas);
    }
    void plot_ends() override { key_wait_ = false; }

    bool pump_events() override { return handle_events(); }
    int pump_interval_ms() const override { return window_ ? 16 : -1; }

    void close() override
    {
        destroy_window();
        if (video_open_) {
            SDL_Quit();
            video_open_ = false;
        }
    }
    const char* name() const override { return "window"; }

    bool open(std::string& why)
    {
        // (driver, what it needs, for the reason when it fails)
        std::vector<std::pair<std::string, std::string>> tries;
        for (const std::string& d : options_.drivers) tries.emplace_back(d, "SDL's " + d + " driver");
        std::string reasons;
        if (options_.drivers.empty()) {
            const char* x = env_.get("DISPLAY");
            const char* wayland = env_.get("WAYLAND_DISPLAY");
            if (x && *x) {
                if (x_server_reachable(x, 1500))
                    tries.emplace_back("x11", std::string("the X display ") + x);
                else
                    reasons = std::string("the X display ") + x + " does not answer";
            }
            if (wayland && *wayland) tries.emplace_back("wayland", std::string("the Wayland display ") + wayland);
            if (tries.empty() && reasons.empty())
                reasons = "no display server (DISPLAY and WAYLAND_DISPLAY are unset)";
        }
        for (const auto& t : tries) {
            std::string failure;
            if (open_video(t.first, env_.get("DISPLAY"), failure)) {
                video_open_ = true;
                return true;
            }
            if (!reasons.empty()) reasons += "; ";
            reasons += t.second + " does not answer (" + failure + ")";
        }
        why = "cannot open a window: " + reasons;
        return false;
    }

    bool read_back(std::vector<std::uint32_t>& pixels, int& width, int& height)
    {
        if (!window_) return false;
        if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return false;
        render();
        std::vector<std::uint32_t> argb(static_cast<std::size_t>(width) * height);
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), width * 4) != 0)
            return false;
        pixels.resize(argb.size());
        for (std::size_t i = 0; i < argb.size(); i++) pixels[i] = argb[i] & 0xFFFFFFu;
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

    void create_window()
    {
        int scale = choose_scale();
        window_ = SDL_CreateWindow("fir", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, canvas_width * scale,
                                   canvas_height * scale, SDL_WINDOW_RESIZABLE);
        if (!window_) return;  // nothing to show in; the plot goes on without a window
        if (!options_.software) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (renderer_) {
            SDL_RenderSetLogicalSize(renderer_, canvas_width, canvas_height);
            SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                         canvas_width, canvas_height);
        }
        if (!texture_) destroy_window();
    }

    void destroy_window()
    {
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
    }

    // Converts the canvas into the texture and presents it.
    void draw(const Canvas& canvas)
    {
        if (!texture_) return;
        void* pixels;
        int pitch;
        if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
        const std::uint8_t* src = canvas.data();
        for (int y = 0; y < canvas_height; y++) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
            for (int x = 0; x < canvas_width; x++) row[x] = argb_[*src++ & 15];
        }
        SDL_UnlockTexture(texture_);
        render();
        SDL_RenderPresent(renderer_);
        clock_.refreshed();
    }

    void render()
    {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    }

    // Returns true when a key wait has been ended by the window.
    bool handle_events()
    {
        if (!video_open_) return false;
        bool ended = false;
        bool closed = false;
        bool redraw = false;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT:
                closed = true;
                break;
            case SDL_WINDOWEVENT:
                if (window_ && e.window.windowID == SDL_GetWindowID(window_)) {
                    if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed = true;
                    if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                        e.window.event == SDL_WINDOWEVENT_RESTORED)
                        redraw = true;
                }
                break;
            case SDL_KEYDOWN:
                // one key, once: not its auto-repeat, nor a modifier on its own
                if (key_wait_ && window_ && !e.key.repeat && !is_modifier(e.key.keysym.sym)) ended = true;
                break;
            default:
                break;
            }
        }
        if (closed && window_) {
            // The user closed the window: it is gone until the next plot.  During a key wait
            // that counts as the key.
            destroy_window();
            if (key_wait_) ended = true;
        } else if (redraw && canvas_) {
            draw(*canvas_);
        }
        if (ended) key_wait_ = false;  // once
        return ended;
    }

    Environment env_;
    WindowOptions options_;
    RefreshClock clock_;
    std::array<std::uint32_t, 16> argb_;
    bool video_open_ = false;
    bool key_wait_ = false;
    const Canvas* canvas_ = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
};

}  // namespace

std::unique_ptr<Display> make_window_display(const Environment& env, const WindowOptions& options, std::string& why)
{
    auto d = std::make_unique<WindowDisplay>(env, options);
    if (!d->open(why)) return nullptr;
    return d;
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
