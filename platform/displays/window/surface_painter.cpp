// surface_painter: the canvas scaled into an SDL surface, the rows that changed (see
// surface_painter.h).
#include "platform/displays/window/surface_painter.h"

#include "platform/draw/downscale.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace platform {

void SurfacePainter::forget()
{
    painted_.clear();
    shrunk_.clear();
}

namespace {

// The palette as `s` takes it: mapped for a 32-bit surface, else ARGB8888 for SDL to convert.
std::array<std::uint32_t, 16> surface_colours(SDL_Surface* s, bool direct)
{
    std::array<std::uint32_t, 16> colour;
    for (int i = 0; i < 16; i++)
        colour[i] = direct ? sdl().MapRGB(s->format, palette[i].r, palette[i].g, palette[i].b)
                           : 0xFF000000u | static_cast<std::uint32_t>(palette[i].r) << 16 |
                                 static_cast<std::uint32_t>(palette[i].g) << 8 | palette[i].b;
    return colour;
}

}  // namespace

bool SurfacePainter::paint_shrunk(const Canvas& canvas, SDL_Surface* s, SDL_Rect& changed)
{
    // the largest 4:3 picture that fits, centred
    int pw = std::min(s->w, s->h * canvas_width / canvas_height);
    int ph = pw * canvas_height / canvas_width;
    pw = std::max(pw, 1);
    ph = std::max(ph, 1);
    int ox = (s->w - pw) / 2, oy = (s->h - ph) / 2;
    std::vector<std::uint8_t> picture = downscale_with_texts(canvas, pw, ph);
    bool all = shrunk_.size() != picture.size();
    if (!all && picture == shrunk_) return false;
    if (SDL_MUSTLOCK(s) && sdl().LockSurface(s) != 0) return false;
    if (all) {
        Uint32 black = sdl().MapRGB(s->format, 0, 0, 0);
        SDL_Rect whole = {0, 0, s->w, s->h};
        sdl().FillRect(s, &whole, black);
    }
    bool direct = s->format->BytesPerPixel == 4;
    std::array<std::uint32_t, 16> colour = surface_colours(s, direct);
    row_.resize(static_cast<std::size_t>(pw));
    auto* pixels = static_cast<std::uint8_t*>(s->pixels);
    for (int y = 0; y < ph; y++) {
        const std::uint8_t* src = picture.data() + static_cast<std::size_t>(y) * pw;
        for (int x = 0; x < pw; x++) row_[x] = colour[src[x] & 15];
        std::uint8_t* first = pixels + static_cast<std::size_t>(oy + y) * s->pitch +
                              static_cast<std::size_t>(ox) * s->format->BytesPerPixel;
        if (direct)
            std::memcpy(first, row_.data(), row_.size() * 4);
        else
            sdl().ConvertPixels(pw, 1, SDL_PIXELFORMAT_ARGB8888, row_.data(), pw * 4, s->format->format, first, s->pitch);
    }
    if (SDL_MUSTLOCK(s)) sdl().UnlockSurface(s);
    shrunk_ = std::move(picture);
    changed = all ? SDL_Rect{0, 0, s->w, s->h} : SDL_Rect{ox, oy, pw, ph};
    return true;
}

bool SurfacePainter::paint(const Canvas& canvas, SDL_Surface* s, SDL_Rect& changed)
{
    if (s != surface_ || s->w != width_ || s->h != height_) {
        surface_ = s;
        width_ = s->w;
        height_ = s->h;
        painted_.clear();
        shrunk_.clear();
    }
    if (s->w < canvas_width || s->h < canvas_height) return paint_shrunk(canvas, s, changed);
    int scale = std::max(1, std::min(s->w / canvas_width, s->h / canvas_height));
    int pw = canvas_width * scale, ph = canvas_height * scale;
    int ox = (s->w - pw) / 2, oy = (s->h - ph) / 2;  // negative in a window smaller than the canvas
    const std::size_t size = static_cast<std::size_t>(canvas_width) * canvas_height;
    bool all = painted_.size() != size;
    if (all) {
        painted_.assign(size, 0);
        if (ox > 0 || oy > 0) {
            Uint32 black = sdl().MapRGB(s->format, 0, 0, 0);
            SDL_Rect borders[4] = {{0, 0, s->w, std::max(oy, 0)},
                                   {0, oy + ph, s->w, s->h - oy - ph},
                                   {0, std::max(oy, 0), std::max(ox, 0), std::min(ph, s->h)},
                                   {ox + pw, std::max(oy, 0), s->w - ox - pw, std::min(ph, s->h)}};
            for (const SDL_Rect& r : borders)
                if (r.w > 0 && r.h > 0) sdl().FillRect(s, &r, black);
        }
    }
    if (SDL_MUSTLOCK(s) && sdl().LockSurface(s) != 0) return false;
    // 32-bit surfaces (X11's, the dummy driver's) take the mapped colours directly; any
    // other goes through SDL's conversion a row at a time.
    bool direct = s->format->BytesPerPixel == 4;
    std::array<std::uint32_t, 16> colour = surface_colours(s, direct);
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
            sdl().ConvertPixels(x1 - x0, 1, SDL_PIXELFORMAT_ARGB8888, row_.data(), (x1 - x0) * 4, s->format->format,
                              first, s->pitch);
        for (int y = y0 + 1; y < y1; y++)
            std::memcpy(first + static_cast<std::size_t>(y - y0) * s->pitch, first,
                        static_cast<std::size_t>(x1 - x0) * s->format->BytesPerPixel);
        top = std::min(top, y0);
        bottom = std::max(bottom, y1);
    }
    if (SDL_MUSTLOCK(s)) sdl().UnlockSurface(s);
    if (all) {
        changed = {0, 0, s->w, s->h};
        return true;
    }
    changed = {x0, top, x1 - x0, bottom - top};
    return bottom > top;
}

}  // namespace platform
