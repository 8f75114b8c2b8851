// designer_plot: what the designer's picture is handed for a run of fir design or fir analyse:
// each filter's curves (its response at enough points for the range shown, its phase, group
// delay and taps; the quantised response over it), the title, the figures under the panels, the
// cutoffs to mark and the ranges the command line asked for.
#pragma once

#include <string>
#include <vector>

#include "app/report.h"
#include "app/request.h"
#include "picture/plot.h"

namespace app {

// One filter of the picture.
struct PlottedFilter {
    const std::vector<double>* taps = nullptr;
    const RunReport* report = nullptr;
    std::string label;                                // the legend's word: "float", a file's name
    const std::vector<double>* quantised = nullptr;   // the integers as taps (unscaled); none: null
    std::string quantised_label;
};

// The points of the response a picture draws for `taps` taps over the frequencies shown:
// at least `asked` and eight a null (up to 65537) over the whole band, more when zoomed.
int picture_points(int taps, int asked, double low, double high);

picture::PlotRequest plot_request(const SubcommandRequest& request, const std::vector<PlottedFilter>& filters);

}  // namespace app
