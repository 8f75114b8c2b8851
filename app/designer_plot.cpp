// designer_plot: the curves from the true response, the words from the report.
#include "app/designer_plot.h"

#include <algorithm>
#include <cmath>

#include "analysis/response.h"

namespace app {

// Turns the measured filters into the request the picture is drawn from. plot_request copies the
// asked sizes and ranges, finds the narrowest range a panel will show, has picture_points size the
// sampling for it, and lets curve_of compute a curve from each filter's taps, with a second one
// from its integers when there are any. The title, the figures and the depth of the dB scale come
// from the reports. The first filter's report alone sets the cutoff marks and the passband panel,
// so filters must hold at least one entry.
int picture_points(int taps, int asked, double low, double high)
{
    // Widths are measured with the whole band as 1.0; a missing, empty or reversed range counts as
    // the whole band, which also keeps the division below from a zero width.
    const double width = std::isnan(low) || std::isnan(high) || !(high > low) ? 1.0 : high - low;
    const double whole = std::max<double>(asked, std::min(8.0 * taps, 65536.0) + 1);
    // With 21 taps, 4097 points asked and a range of 0.25, whole is max(4097, 169) = 4097 and the
    // result 16388, so the range itself still gets about 4097 points.
    return static_cast<int>(std::min<double>(analysis::max_points, std::ceil(whole / width)));
}

namespace {

picture::Curve curve_of(const std::vector<double>& taps, int points, bool phase_and_delay, const std::string& label)
{
    picture::Curve c;
    c.label = label;
    analysis::Response r = analysis::frequency_response(taps, points, phase_and_delay);
    // Must come before the moves below, which take away the response that group_delay reads.
    if (phase_and_delay) c.group_delay = analysis::group_delay(taps, r);
    c.frequency = std::move(r.frequency);
    c.gain_db = std::move(r.gain_db);
    c.phase = std::move(r.phase);
    c.taps = taps;
    return c;
}

bool wants(const SubcommandRequest& r, picture::View v) { return std::find(r.views.begin(), r.views.end(), v) != r.views.end(); }

// One line of a filter's figures among several: its name, its edges and its stopband.
std::string short_figures(const PlottedFilter& f)
{
    const analysis::Figures& fig = f.report->figures;
    RunReport unit = *f.report;
    std::string s = f.label + ":";
    for (const analysis::PassbandFigures& p : fig.passbands) {
        for (const analysis::Edge& e : p.minus6)
            s += " -6 dB at " + (std::isnan(e.frequency) ? std::string("none") : frequency_text(unit, e.frequency)) + ",";
        if (p.has_ripple) s += " ripple " + gain_text(p.ripple_db) + ",";
    }
    s += fig.has_stopband_peak ? " stopband " + gain_text(fig.stopband_peak_db) + " at " +
                                     frequency_text(unit, fig.stopband_peak_frequency)
                               : std::string(" no stopband");
    return s;
}

}  // namespace

picture::PlotRequest plot_request(const SubcommandRequest& r, const std::vector<PlottedFilter>& filters)
{
    picture::PlotRequest p;
    p.width = r.plot_width;
    p.height = r.plot_height;
    p.views = r.views;
    p.sample_rate = r.sample_rate;
    p.db_low = r.db_low;
    p.db_high = r.db_high;
    p.frequency_low = r.frequency_low;
    p.frequency_high = r.frequency_high;
    p.log_frequency = r.log_frequency;
    const bool phase_and_delay = wants(r, picture::View::phase) || wants(r, picture::View::group_delay);
    // the narrowest range a panel shows sets the points: the zoom, or the passband's detail
    double low = r.frequency_low, high = r.frequency_high;
    const analysis::Figures& lead = filters.front().report->figures;
    if (wants(r, picture::View::passband) && !lead.passbands.empty()) {
        const analysis::PassbandFigures& band = lead.passbands.front();
        double a = band.band.low, b = band.band.high;
        // upward marks the band's upper edge here: it replaces b, the other kind replaces a; an
        // edge not found is NaN and leaves the band's own limit.
        for (const analysis::Edge& e : band.minus3)
            if (!std::isnan(e.frequency)) (e.upward ? b : a) = e.frequency;
        if (b > a && (std::isnan(low) || b - a < high - low)) {
            low = a;
            high = b;
        }
    }
    // Infinity stands for no stopband figure yet; peaks of -inf dB are passed over below, so that
    // they cannot pull the scale down without end.
    double deepest = INFINITY;
    for (const PlottedFilter& f : filters) {
        const int points = picture_points(static_cast<int>(f.taps->size()), r.points, low, high);
        p.curves.push_back(curve_of(*f.taps, points, phase_and_delay, f.label));
        if (f.quantised) {
            p.curves.push_back(curve_of(*f.quantised, points, phase_and_delay, f.quantised_label));
            p.curves.back().secondary = true;
        }
        const analysis::Figures& fig = f.report->figures;
        if (fig.has_stopband_peak && std::isfinite(fig.stopband_peak_db)) deepest = std::min(deepest, fig.stopband_peak_db);
        for (const analysis::EdgeFigures& e : fig.from_edges)
            if (std::isfinite(e.peak_db)) deepest = std::min(deepest, e.peak_db);
    }
    if (std::isfinite(deepest)) p.deepest_db = deepest;
    const RunReport& first = *filters.front().report;
    if (first.designed) p.marks = first.request.cutoffs;
    // the passband panel: the first passband between its measured edges (where its gain leaves
    // its ripple, else its -3 dB points)
    if (!first.figures.passbands.empty()) {
        const analysis::PassbandFigures& band = first.figures.passbands.front();
        // NaN stays for a side that has an edge but no frequency found for it; a side without an
        // edge starts at 0 or ends at 1, that is DC or Nyquist.
        double low = band.band.from_low_side ? NAN : 0, high = band.band.from_high_side ? NAN : 1;
        for (const analysis::Edge& e : band.has_ripple ? band.edges : band.minus3)
            if (!std::isnan(e.frequency)) (e.upward ? high : low) = e.frequency;
        p.passband_low = low;
        p.passband_high = high;
    }
    if (filters.size() == 1) {
        p.title = report_title(first);
        p.figures = report_corner(first);
    } else {
        // Three labels a, b, c give "a, b and c"; two give "a and b".
        for (std::size_t i = 0; i < filters.size(); i++)
            p.title += (i ? i + 1 == filters.size() ? " and " : ", " : "") + filters[i].label;
        for (const PlottedFilter& f : filters) p.figures.push_back(short_figures(f));
    }
    return p;
}

}  // namespace app
