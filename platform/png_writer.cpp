// png_writer: STUB until the PNG writer lands.
#include "platform/png_writer.h"
namespace platform {
bool write_png(const Canvas&, const std::string&, std::string& error) { error = "not built yet"; return false; }
bool set_plot_directory(const std::string&, std::string& error) { error = "not built yet"; return false; }
void save_plot(const Canvas&) {}
}
