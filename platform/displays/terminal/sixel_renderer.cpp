// sixel_renderer: the plot as a DEC sixel picture (encode/sixel.h), shrunk to the layout with
// its texts drawn again at that size.
#include "platform/displays/terminal/terminal_renderer.h"
#include "platform/draw/downscale.h"
#include "platform/encode/sixel.h"

namespace platform {

namespace {

class SixelRenderer : public TerminalRenderer {
public:
    Layout layout(int columns, int rows, int cell_w, int cell_h) const override
    {
        return pixel_layout(columns, rows, cell_w, cell_h);
    }
    bool render(const Canvas& canvas, const Layout& layout, int, int, int, std::string& frame) override
    {
        frame += encode_sixel(downscale_with_texts(canvas, layout.width, layout.height), layout.width, layout.height);
        return true;
    }
};

}  // namespace

std::unique_ptr<TerminalRenderer> make_sixel_renderer()
{
    return std::make_unique<SixelRenderer>();
}

}  // namespace platform
