// downscale: every line kept (see downscale.h).
#include "platform/draw/downscale.h"

#include <algorithm>
#include <memory>

#include "platform/draw/fonts.h"

namespace platform {

namespace {

// The canvas pixels [first, last) that sample `i` of `samples` touches along an axis of `size`
// pixels: those its interval [i * size / samples, (i + 1) * size / samples) overlaps.  When
// enlarging, the pixel under the sample's centre.
void span(int i, int samples, int size, int& first, int& last)
{
    if (samples >= size) {
        first = static_cast<int>((2L * i + 1) * size / (2L * samples));
        last = first + 1;
        return;
    }
    first = static_cast<int>(static_cast<long>(i) * size / samples);
    last = static_cast<int>((static_cast<long>(i + 1) * size + samples - 1) / samples);
}

// The frame's and grid lines' colours: brown (both plots), dark grey (the designer's grid);
// and the traces': red and yellow (the classic's actual and normalised filter, the designer's
// trace).
bool is_grid(int c)
{
    return c == 6 || c == 8;
}
bool is_trace(int c)
{
    return c == 4 || c == 14;
}

}  // namespace

std::vector<std::uint8_t> downscale(const Canvas& canvas, int width, int height)
{
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height);
    std::vector<int> xa(width), xb(width);
    for (int sx = 0; sx < width; sx++) span(sx, width, canvas_width, xa[sx], xb[sx]);
    const std::uint8_t* src = canvas.data();
    for (int sy = 0; sy < height; sy++) {
        int ya, yb;
        span(sy, height, canvas_height, ya, yb);
        for (int sx = 0; sx < width; sx++) {
            int count[16] = {};
            for (int y = ya; y < yb; y++) {
                const std::uint8_t* row = src + static_cast<std::size_t>(y) * canvas_width;
                for (int x = xa[sx]; x < xb[sx]; x++) count[row[x] & 15]++;
            }
            // a trace that shares the sample with the frame or the grid wins it
            bool trace = false, grid = false;
            for (int c = 1; c < 16; c++) {
                trace = trace || (count[c] && is_trace(c));
                grid = grid || (count[c] && is_grid(c));
            }
            int colour = 0, best = 0;
            for (int c = 1; c < 16; c++)
                if (count[c] > best && !(trace && grid && is_grid(c))) {
                    best = count[c];
                    colour = c;
                }
            out[static_cast<std::size_t>(sy) * width + sx] = static_cast<std::uint8_t>(colour);
        }
    }
    return out;
}

namespace {

// The canvas without its texts: each text's pixels (where they still show its colour) black.
// `mask` is left black.
void take_texts_out(const Canvas& canvas, Canvas& lines, Canvas& mask)
{
    lines = canvas;
    for (const TextRun& run : canvas.texts()) {
        const int w = draw_text(mask, run.x, run.y, run.text.c_str(), run.font, run.size, 15);
        // the box the glyphs can reach (stroked ones a little beyond their advance and rows)
        const long reach = 30L * std::max(run.size, 1);
        const int x0 = static_cast<int>(std::max(0L, run.x - reach));
        const int x1 = static_cast<int>(std::min<long>(canvas_width, static_cast<long>(run.x) + w + reach));
        const int y0 = static_cast<int>(std::max(0L, run.y - reach));
        const int y1 = static_cast<int>(std::min<long>(canvas_height, run.y + 2 * reach));
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                if (mask.at(x, y)) {
                    if (lines.at(x, y) == (run.colour & 15)) lines.set(x, y, 0);
                    mask.set(x, y, 0);
                }
    }
}

}  // namespace

std::vector<std::uint8_t> downscale_with_texts(const Canvas& canvas, int width, int height)
{
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    if (canvas.texts().empty() || width > canvas_width || height > canvas_height ||
        (width == canvas_width && height == canvas_height))
        return downscale(canvas, width, height);
    auto lines = std::make_unique<Canvas>();
    auto mask = std::make_unique<Canvas>();  // one text's pixels at a time, then the shrunk texts
    take_texts_out(canvas, *lines, *mask);
    std::vector<std::uint8_t> out = downscale(*lines, width, height);
    // The texts at the picture's size, over it.
    Canvas& texts = *mask;
    const double sx = static_cast<double>(width) / canvas_width, sy = static_cast<double>(height) / canvas_height;
    for (const TextRun& run : canvas.texts()) draw_text_shrunk(texts, run, sx, sy);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            if (std::uint8_t c = texts.at(x, y)) out[static_cast<std::size_t>(y) * width + x] = c;
    return out;
}

std::vector<std::uint8_t> downscale_without_texts(const Canvas& canvas, int width, int height)
{
    if (canvas.texts().empty()) return downscale(canvas, width, height);
    auto lines = std::make_unique<Canvas>();
    auto mask = std::make_unique<Canvas>();
    take_texts_out(canvas, *lines, *mask);
    return downscale(*lines, width, height);
}

}  // namespace platform
