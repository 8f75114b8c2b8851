// display: STUB until the displays land: every kind is the none display.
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
std::unique_ptr<Display> current = std::make_unique<NoneDisplay>();
}  // namespace
std::unique_ptr<Display> make_none_display() { return std::make_unique<NoneDisplay>(); }
std::unique_ptr<Display> make_window_display(std::string& why) { why = "not built yet"; return nullptr; }
std::unique_ptr<Display> make_terminal_display(bool, std::string& why) { why = "not built yet"; return nullptr; }
bool terminal_has_pixel_graphics() { return false; }
std::unique_ptr<Display> open_display(DisplayKind, std::string&) { return make_none_display(); }
Display& display() { return *current; }
void set_display(std::unique_ptr<Display> d) { current = std::move(d); }
}  // namespace platform
