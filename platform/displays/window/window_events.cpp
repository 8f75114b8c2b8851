// window_events: one pass over SDL's queue for the plot window.
#include "platform/displays/window/window_events.h"

#include "platform/displays/window/sdl_library.h"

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

}  // namespace

WindowEvents poll_window_events(std::uint32_t id, const X11Window& x11)
{
    WindowEvents seen;
    SDL_Event e;
    // Each event is looked at before the next is polled: a window-system event's message lives
    // only until then.
    while (sdl().PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            seen.closed = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.windowID != id) break;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) seen.closed = true;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) seen.resized = true;
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_RESTORED)
                seen.exposed = true;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) seen.focus_gained = true;
            break;
        case SDL_SYSWMEVENT:
            // another client destroyed the window (xdotool windowclose, xkill): as good as closed
            if (x11_destroyed(e, x11)) seen.closed = true;
            if (unsigned long t = x11_key_time(e, x11)) seen.key_time = t;
            if (x11_attention_demanded(e, x11)) seen.attention = true;
            break;
        case SDL_KEYDOWN:
            if (!e.key.repeat && !is_modifier(e.key.keysym.sym)) seen.key = true;
            break;
        default:
            break;
        }
    }
    return seen;
}

}  // namespace platform
