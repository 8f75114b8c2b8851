// terminal_renderer: how one terminal protocol turns the canvas into the bytes of a frame: kitty's
// graphics (kitty_renderer.cpp), DEC sixel (sixel_renderer.cpp), or chafa's output: symbols in
// the terminal's colours, and iTerm2's inline pictures (chafa_renderer.cpp).  The terminal
// display (terminal_display.cpp) owns the screen, the clock and the terminal's size; a renderer
// only makes frames.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/displays/terminal/terminal_layout.h"
#include "platform/displays/terminal/terminal_traits.h"
#include "platform/draw/canvas.h"
#include "platform/system/environment.h"

namespace platform {

// What leaves the plot's screen: attributes reset, the normal screen, the cursor shown.
inline constexpr char leave_plot_screen[] = "\x1b[0m\x1b[?1049l\x1b[?25h";

class TerminalRenderer {
public:
    virtual ~TerminalRenderer() = default;
    // Where the plot stands on a terminal of `columns` x `rows` cells of `cell_w` x `cell_h` pixels.
    virtual Layout layout(int columns, int rows, int cell_w, int cell_h) const = 0;
    // The frame of `canvas` in `layout` (on a terminal `columns` wide), drawn from the top-left
    // cell with attributes reset.  False when there is nothing to send (the picture could not be
    // encoded).
    virtual bool render(const Canvas& canvas, const Layout& layout, int columns, int cell_w, int cell_h,
                        std::string& frame) = 0;
    // What leaves the plot's screen, for the restorer too (static storage).
    virtual const char* leave_sequence() const { return leave_plot_screen; }
    // Frames while the plot grows come at most this often: pictures are big, and the terminal
    // must decode them.
    virtual std::int64_t refresh_interval_us() const { return 100000; }
    // Work that the first frame would wait for, begun now for `layout` (chafa's tables).
    virtual void prepare_in_background(const Layout&, int /*cell_w*/, int /*cell_h*/) {}
};

std::unique_ptr<TerminalRenderer> make_kitty_renderer();
std::unique_ptr<TerminalRenderer> make_sixel_renderer();
// Symbols or iTerm2 (traits.graphics), through chafa, which must be loaded, for the terminal
// that `env` describes.
std::unique_ptr<TerminalRenderer> make_chafa_renderer(const TerminalTraits& traits, const Environment& env);

}  // namespace platform
