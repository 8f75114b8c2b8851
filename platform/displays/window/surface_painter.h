// surface_painter: the canvas in the plot window's SDL surface, at the largest whole scale that
// fits, centred on black, with sharp pixels; in a window smaller than the canvas (a tiling window
// manager makes one) the whole plot shrunk to the largest 4:3 picture that fits, every line kept
// and the texts drawn again at its size (downscale.h), never cropped.  After the first paint of a surface only the rows of
// the canvas that changed are painted again: a plot changes a few rows between two refreshes, and
// the whole surface (4.9 MB at scale 2) costs milliseconds to write and to hand to the server.
#pragma once

#include "platform/displays/window/sdl_library.h"

#include <cstdint>
#include <vector>

#include "platform/draw/canvas.h"

namespace platform {

class SurfacePainter {
public:
    // Paints into `s` what differs from the last paint (all of it on another surface or after
    // forget()).  Pixels are copied, never blended: every pixel is one of the 16 colours.
    // Returns false when nothing changed, else sets `changed` to the part of `s` painted.
    bool paint(const Canvas& canvas, SDL_Surface* s, SDL_Rect& changed);
    // The next paint is a whole one (the surface was replaced or its content lost).
    void forget();

private:
    std::vector<std::uint8_t> painted_;  // the canvas as last painted; empty: nothing yet
    const SDL_Surface* surface_ = nullptr;  // the surface it was painted on, and its size
    int width_ = 0, height_ = 0;
    std::vector<std::uint32_t> row_;
    std::vector<std::uint8_t> shrunk_;  // the shrunk picture as last painted

    bool paint_shrunk(const Canvas& canvas, SDL_Surface* s, SDL_Rect& changed);
};

}  // namespace platform
