// kitty_renderer: the plot for kitty's graphics protocol: the picture as PNG, placed in the
// layout's cells, which kitty fits it to.  kitty keeps pictures until told to drop them, so the
// plot's screen is left with an order to drop them all.
#include "platform/displays/terminal/terminal_renderer.h"
#include "platform/draw/downscale.h"
#include "platform/encode/kitty_graphics.h"
#include "platform/encode/png_writer.h"

namespace platform {

namespace {

const char kitty_leave_sequence[] = "\x1b_Ga=d,d=A,q=2\x1b\\\x1b[0m\x1b[?1049l\x1b[?25h";

class KittyRenderer : public TerminalRenderer {
public:
    Layout layout(int columns, int rows, int cell_w, int cell_h) const override
    {
        return pixel_layout(columns, rows, cell_w, cell_h);
    }
    const char* leave_sequence() const override { return kitty_leave_sequence; }

    // Down to half size the whole canvas is sent (kitty's own filtering keeps one-pixel lines
    // that far); smaller, it is shrunk here first, to the cells' size in pixels.
    bool render(const Canvas& canvas, const Layout& layout, int, int cell_w, int cell_h, std::string& frame) override
    {
        std::string png;
        bool ok;
        if (2 * layout.columns * cell_w >= canvas_width && 2 * layout.rows * cell_h >= canvas_height) {
            ok = encode_png(canvas.data(), canvas_width, canvas_height, png);
        } else {
            int w = layout.columns * cell_w, h = layout.rows * cell_h;
            ok = encode_png(downscale_with_texts(canvas, w, h).data(), w, h, png);
        }
        if (!ok) return false;
        frame += kitty_transmit(png, layout.columns, layout.rows);
        return true;
    }
};

}  // namespace

std::unique_ptr<TerminalRenderer> make_kitty_renderer()
{
    return std::make_unique<KittyRenderer>();
}

}  // namespace platform
