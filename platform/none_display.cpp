// none_display: the display that shows nothing.  Plots are still drawn into the canvas (and
// saved when asked); their key waits are the console's alone.
#include "platform/display_backends.h"

namespace platform {

namespace {

class NoneDisplay : public Display {
public:
    void show(const Canvas&) override {}
    const char* name() const override { return "none"; }
};

}  // namespace

std::unique_ptr<Display> make_none_display()
{
    return std::make_unique<NoneDisplay>();
}

}  // namespace platform
