// none_display: the display that shows nothing.  Plots are still drawn into the canvas (and
// saved when asked); their key waits are the console's alone.
#include "platform/display.h"

namespace platform {

namespace {

class NoneDisplay : public Display {
public:
    void plot_begins(const Canvas&) override {}
    void canvas_changed(const Canvas&) override {}
    void show(const Canvas&) override {}
    void plot_ends() override {}
    const char* name() const override { return "none"; }
};

}  // namespace

std::unique_ptr<Display> make_none_display()
{
    return std::make_unique<NoneDisplay>();
}

}  // namespace platform
