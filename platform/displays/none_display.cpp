// none_display: the display that shows nothing.  Plots are still drawn into the canvas (and
// saved when asked); their key waits are the console's alone.  On a terminal that cannot show a
// plot (TERM=dumb), a one-line note tells the user what the key wait is for.
#include <iostream>

#include "platform/displays/display_backends.h"
#include "platform/system/messages.h"
#include "platform/draw/outputs.h"

namespace platform {

namespace {

class NoneDisplay : public PlotDisplay {
public:
    explicit NoneDisplay(const NoneOptions& options) : options_(options) {}
    void show(const Canvas&) override {}
    void plot_complete(const Plot& plot) override
    {
        if (!options_.note) return;
        std::cout << "\n" << note_text(options_.plots_dir, plot.number) << "\n";
        std::cout.flush();
    }
    const char* name() const override { return "none"; }
    bool shows_plots() const override { return false; }

private:
    NoneOptions options_;
};

}  // namespace

std::string note_text(const std::string& plots_dir, int number)
{
    if (plots_dir.empty()) return "THE PLOT CANNOT BE SHOWN ON THIS TERMINAL. PRESS ANY KEY TO GO BACK.";
    return "PLOT NOT SHOWN HERE, SAVED AS " + quoted_name(numbered_path(plots_dir, "plot", number, "png")) + ". PRESS A KEY.";
}

std::unique_ptr<PlotDisplay> make_none_display(const NoneOptions& options)
{
    return std::make_unique<NoneDisplay>(options);
}

}  // namespace platform
