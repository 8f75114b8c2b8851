// plot: the layout (title, panels, figures), each panel's axes and curves, and the three
// surfaces (an image for PNG and the displays, SVG and PDF written to memory).  Colours are the
// canvas palette's, so that a picture drawn without smoothing maps onto the canvas exactly:
// black on white, the grid light grey, the curves blue, red, green, magenta, brown and cyan, a
// quantised curve in the light shade of its filter's colour, the mask grey.
#include "picture/plot.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

#include "picture/cairo_library.h"
#include "picture/ticks.h"
#include "platform/draw/fonts.h"

namespace picture {

namespace {

// Draws a plot request as PNG, SVG or PDF bytes, as 32-bit pixels or on a 16-colour canvas. The
// public functions get the cairo table, create a surface and hand it to draw, which places title,
// panels and figures and draws each panel through one Painter. Painter covers two modes: cairo's
// text on white, or text queued for the canvas's own font on black and written once the lines are
// done. fitted_layout and panel_ranges settle positions and ranges; panel_geometry gives the same
// numbers to callers, so a value can be matched to its pixel.
constexpr int white = 15, black = 0, light_grey = 7, dark_grey = 8, cyan = 3;
// Palette indices in the order the filters take them. colours_of wraps round with a literal 6,
// which must stay equal to the length of this array.
constexpr int curve_colours[] = {1, 4, 2, 5, 6, 3};
// Indexed by palette colour: 0 to 7 move up by eight (1 becomes 9), 8 becomes 7, and 9 to 15 stay
// as they are.
constexpr int light_of[16] = {8, 9, 10, 11, 12, 13, 14, 15, 7, 9, 10, 11, 12, 13, 14, 15};

// A text for the canvas's own font, drawn there once cairo's lines are in.
struct CanvasText {
    int x, y;  // the top-left corner of its box
    std::string text;
    int colour;
};

// The displays' colours: the canvas's plots are thin lines on black (a display that shrinks a
// picture keeps what is not black), so there the paper is black, the ink white, the grid dark
// grey and the filters in the light colours, the first yellow as in the classic's plot.
constexpr int on_black[16] = {15, 14, 10, 11, 12, 13, 6, 8, 7, 9, 10, 11, 12, 13, 14, 0};

// Drawing helpers over one cairo context. The table, the context and the text list are borrowed,
// so they must outlive the Painter and are freed by whoever made them. Colour, dash and line width
// persist between calls, so each drawing step sets what it depends on.
struct Painter {
    const CairoLibrary& c;
    cairo_t* cr;
    bool smooth;
    // for the canvas: the texts in its own font (8 x 8, so that a display can write them again,
    // or as terminal text) and its colours on black; null: cairo's text on white
    std::vector<CanvasText>* canvas_texts = nullptr;

    // The mask with 15 keeps the index inside the 16 entries. On the canvas white (15) becomes 0
    // and black (0) becomes 15, so the drawing code can name the same colours in both modes.
    int ink(int index) const { return canvas_texts ? on_black[index & 15] : index & 15; }
    void colour(int index, double alpha = 1)
    {
        const platform::Rgb& p = platform::palette[static_cast<std::size_t>(ink(index))];
        // Without smoothing the alpha is ignored: a blended shade would not be a palette colour,
        // and plot_canvas could match it to the wrong entry.
        if (alpha >= 1 || !smooth) c.set_source_rgb(cr, p.r / 255.0, p.g / 255.0, p.b / 255.0);
        else c.set_source_rgba(cr, p.r / 255.0, p.g / 255.0, p.b / 255.0, alpha);
        // Keeps the index as given, not the mapped one, because text() applies ink() itself.
        // Mapping twice would turn black into 15 and then back into 0, the canvas's background.
        current = index;
    }
    double width_of(const std::string& s, double size)
    {
        if (canvas_texts) return platform::text_width(s.c_str(), 0, 1);
        c.set_font_size(cr, size);
        cairo_text_extents_t e;
        c.text_extents(cr, s.c_str(), &e);
        // The advance rather than the inked width, so that spaces at either end count in the
        // alignment.
        return e.x_advance;
    }
    // `s` with its baseline at y; `align` 0 left, 0.5 centre, 1 right of x
    void text(const std::string& s, double x, double y, double size, double align = 0)
    {
        const double w = align == 0 ? 0 : width_of(s, size);
        if (canvas_texts) {
            // The queue wants the top-left corner, not the baseline: a baseline at y = 100 gives a
            // box of 8 rows, 93 to 100. The colour is resolved now, since `current` will have
            // changed by the time the text is drawn.
            canvas_texts->push_back({static_cast<int>(std::lround(x - align * w)), static_cast<int>(std::lround(y)) - 7, s,
                                     ink(current)});
            return;
        }
        c.set_font_size(cr, size);
        c.move_to(cr, x - align * w, y);
        c.show_text(cr, s.c_str());
        // cairo_show_text leaves a current point at the end of the text; dropping it keeps it out
        // of the next path.
        c.new_path(cr);
    }
    // `s` turned up (reading from the bottom) centred on (x, y); on the canvas, whose font does
    // not turn, one letter under the other
    void turned_text(const std::string& s, double x, double y, double size)
    {
        if (canvas_texts) {
            // The letters are 9 pixels apart, so half the column is 4.5 per letter. Three letters
            // centred on y = 100 start at 86.5 and have their baselines at 93.5, 102.5 and 111.5.
            const double top = y - 4.5 * static_cast<double>(s.size());
            for (std::size_t i = 0; i < s.size(); i++)
                text(s.substr(i, 1), x - 4, top + 9 * static_cast<double>(i) + 7, size);
            return;
        }
        c.save(cr);
        // Moving before rotating makes (x, y) the pivot, so the text can be drawn at the origin.
        // With y growing downwards, the negative angle makes it read upwards; save and restore
        // keep the turn from affecting later drawing.
        c.translate(cr, x, y);
        c.rotate(cr, -M_PI / 2);
        text(s, 0, 0, size, 0.5);
        c.restore(cr);
    }
    int current = 0;
    void line(double x0, double y0, double x1, double y1, double width)
    {
        c.set_line_width(cr, width);
        c.move_to(cr, x0, y0);
        c.line_to(cr, x1, y1);
        c.stroke(cr);
    }
    // Sets equal dashes and gaps of `on` pixels, or a solid line for 0. The pattern stays in the
    // context until it is changed, so a caller that turns it on must turn it off again.
    void dash(double on)
    {
        if (on > 0) {
            const double d[] = {on, on};
            c.set_dash(cr, d, 2, 0);
        } else {
            c.set_dash(cr, nullptr, 0, 0);
        }
    }
};

// A rectangle in pixels with y growing downwards. The height can come out small or negative when
// the layout runs out of room; fitted_layout tests for that.
struct Box {
    double left, top, right, bottom;
    double width() const { return right - left; }
    double height() const { return bottom - top; }
};

// One axis: a linear or logarithmic map from values to pixels.
struct Axis {
    double low, high;  // in the axis's own values
    double from, to;   // pixels
    bool log = false;
    // `from` may be the larger pixel: the value axis runs from the bottom of its box to the top,
    // so greater values get smaller y. low and high must differ, and both must be positive on a
    // logarithmic axis. From 0.01 to 1, the value 0.1 lands half way.
    double at(double v) const
    {
        if (log) {
            // A value with no logarithm is put far before the axis. draw_curve treats a point more
            // than 1e5 pixels before the start as a gap, so the two distances belong together.
            if (!(v > 0)) return from - 1e6;
            return from + (std::log10(v) - std::log10(low)) / (std::log10(high) - std::log10(low)) * (to - from);
        }
        return from + (v - low) / (high - low) * (to - from);
    }
};

bool is_frequency_view(View v) { return v != View::impulse && v != View::step; }

const char* view_axis_name(View v)
{
    switch (v) {
    case View::magnitude: return "gain, dB";
    case View::passband: return "passband, dB";
    case View::phase: return "phase, rad";
    case View::group_delay: return "delay, samples";
    case View::impulse: return "impulse";
    case View::step: return "step";
    }
    return "";
}

const std::vector<double>& values_of(const Curve& c, View v)
{
    // The function returns a reference, so the empty answer for the views without frequency data
    // has to outlive the call.
    static const std::vector<double> none;
    switch (v) {
    case View::magnitude:
    case View::passband: return c.gain_db;
    case View::phase: return c.phase;
    case View::group_delay: return c.group_delay;
    default: return none;
    }
}

std::vector<double> step_of(const std::vector<double>& taps)
{
    std::vector<double> s(taps.size());
    double sum = 0;
    // The step response is the running sum of the taps: 0.25, 0.5, 0.25 gives 0.25, 0.75, 1.
    for (std::size_t i = 0; i < taps.size(); i++) s[i] = sum += taps[i];
    return s;
}

// The frequency range (fractions of Nyquist) the request shows.
void frequency_range(const PlotRequest& r, double& low, double& high)
{
    // NaN stands for a limit that was not given; the full range is 0 to 1.
    low = std::isnan(r.frequency_low) ? 0 : r.frequency_low;
    high = std::isnan(r.frequency_high) ? 1 : r.frequency_high;
    if (r.log_frequency && !(low > 0)) {
        // A logarithmic axis cannot start at 0, so it starts at the smallest second frequency
        // among the curves, but no lower than a thousandth of the upper end. With 0.0001 and an
        // upper end of 1 it starts at 0.001.
        double first = high;
        for (const Curve& c : r.curves)
            if (c.frequency.size() > 1) first = std::min(first, c.frequency[1]);
        low = std::max(first, high * 1e-3);
    }
}

// The passband panel's frequency range.
void passband_range(const PlotRequest& r, double& low, double& high)
{
    low = r.passband_low;
    high = r.passband_high;
    // The range comes from the first source that has one: the request's limits, then the first
    // mask band with a finite lower limit, then the first curve's own response around its peak.
    if (!std::isnan(low) && !std::isnan(high) && high > low) return;
    for (const MaskBand& m : r.mask)
        if (std::isfinite(m.lowest_db)) {
            low = m.low;
            high = m.high;
            return;
        }
    low = 0;
    high = 1;
    if (r.curves.empty() || r.curves[0].gain_db.empty()) return;
    const Curve& c = r.curves[0];
    const auto top = std::max_element(c.gain_db.begin(), c.gain_db.end());
    const std::size_t peak = static_cast<std::size_t>(top - c.gain_db.begin());
    // Both ends walk outwards from the peak while the gain stays within 3 dB of it. They stop at
    // the first sample below that, so a second passband further away is not taken in. The indices
    // are then used on `frequency`, which must be as long as `gain_db`.
    std::size_t a = peak, b = peak;
    while (a > 0 && c.gain_db[a - 1] >= *top - 3) a--;
    while (b + 1 < c.gain_db.size() && c.gain_db[b + 1] >= *top - 3) b++;
    low = c.frequency[a];
    high = c.frequency[b];
    // A peak one sample wide would give an axis of no width, so it is widened by 0.01 on each
    // side, within 0 to 1.
    if (!(high > low)) {
        low = std::max(0.0, low - 0.01);
        high = std::min(1.0, high + 0.01);
    }
}

// The least and greatest finite values of the curves' `v` over the frequencies [f0, f1].
bool value_range(const PlotRequest& r, View v, double f0, double f1, double& low, double& high)
{
    // The limits start the wrong way round, so if no finite value is found low stays above high
    // and the function returns false.
    low = INFINITY;
    high = -INFINITY;
    std::vector<double> seen;
    for (const Curve& c : r.curves) {
        const std::vector<double>& y = values_of(c, v);
        for (std::size_t i = 0; i < y.size() && i < c.frequency.size(); i++) {
            if (c.frequency[i] < f0 || c.frequency[i] > f1 || !std::isfinite(y[i])) continue;
            if (v == View::group_delay) seen.push_back(y[i]);
            low = std::min(low, y[i]);
            high = std::max(high, y[i]);
        }
    }
    if (v == View::group_delay && seen.size() > 50) {
        // near a zero of the response the delay runs off to either side: keep the middle 96 %
        std::sort(seen.begin(), seen.end());
        // Drops a fiftieth of the sorted values at each end: of 100 values, the limits become
        // those at indices 2 and 97.
        low = seen[seen.size() / 50];
        high = seen[seen.size() - 1 - seen.size() / 50];
    }
    return low <= high;
}

struct Layout {
    double font;       // the labels' size, pixels
    Box title;
    std::vector<Box> panels;  // the plotting areas
    double figures_top;
};

// Divides the picture from top to bottom into title, equal panels and figure lines, all measured
// in font sizes. At 640 x 480 with three views and two lines the font is 11, the title ends at
// 19.8 and the figures start at 447, which leaves each panel a share of 142.4 and a plotting
// height of 105.
Layout layout_of(const PlotRequest& r, std::size_t figure_lines)
{
    Layout l;
    const double w = r.width, h = r.height;
    l.font = std::clamp(11.0 * std::min(w / 640.0, h / 480.0), 8.0, 22.0);
    const double line = 1.3 * l.font;
    l.title = {0, 0, w, 1.8 * l.font};
    double bottom = h - 0.4 * l.font - line * static_cast<double>(figure_lines);
    // At least one panel, so that a request without views does not divide by zero.
    const std::size_t n = std::max<std::size_t>(1, r.views.size());
    const double top = l.title.bottom;
    const double each = (bottom - top) / static_cast<double>(n);
    const double left = 6.2 * l.font, right = w - 1.6 * l.font;
    for (std::size_t i = 0; i < n; i++) {
        const double t = top + each * static_cast<double>(i);
        // The 2.9 font sizes kept free below the plotting area hold the tick labels, with their
        // baseline at 1.2, and the axis's name at 2.4.
        l.panels.push_back({left, t + 0.5 * l.font, right, t + each - 2.9 * l.font});
    }
    l.figures_top = bottom;
    return l;
}

// The frequency axis of a panel: the ticks, their labels and the axis's name under the panel.
Axis frequency_axis(Painter& p, const PlotRequest& r, const Box& b, double f0, double f1, double font, bool log)
{
    Axis x{f0, f1, b.left, b.right, log};
    const double nyquist_hz = r.sample_rate > 0 ? r.sample_rate / 2 : 0;
    const double scale = nyquist_hz > 0 ? nyquist_hz : 1;  // axis value = fraction * scale
    FrequencyUnit unit{1, ""};
    // a linear axis reads in the unit of its largest value; a logarithmic one in that of its
    // middle (1 Hz to 1 kHz in Hz, not 0.001 to 1 kHz)
    if (nyquist_hz > 0)
        unit = frequency_unit((log ? std::sqrt(f0 * f1) : std::max(std::fabs(f0), std::fabs(f1))) * scale);
    // The ticks are chosen in the displayed unit so that they are round numbers there. At a sample
    // rate of 48000 the fraction 1 is 24000 Hz, and with a unit scale of 1000 the axis ends at 24.
    const double v0 = f0 * scale / unit.scale, v1 = f1 * scale / unit.scale;
    std::vector<double> ticks;
    double step = 0;
    if (log) {
        ticks = log_ticks(v0, v1);
    } else {
        // Allows one label for each 6.5 font sizes of width, so that neighbours do not run
        // together: a panel 554 pixels wide at font 11 gives 7.
        const int most = std::max(2, static_cast<int>(b.width() / (6.5 * font)));
        step = round_step(v0, v1, most);
        ticks = ticks_between(v0, v1, step);
    }
    p.colour(light_grey);
    p.dash(0);
    for (double t : ticks) {
        // The tick is turned back into a fraction of Nyquist before it is mapped. The half pixel
        // centres a line of width 1 on one column; on a whole coordinate it would spread over two.
        const double px = std::round(x.at(t * unit.scale / scale)) + 0.5;
        p.line(px, b.top, px, b.bottom, 1);
    }
    p.colour(black);
    for (double t : ticks) {
        const double px = x.at(t * unit.scale / scale);
        std::string s;
        if (log) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%g", t);
            s = buf;
        } else {
            s = tick_label(t, step);
        }
        p.text(s, px, b.bottom + 1.2 * font, font, 0.5);
    }
    const std::string name =
        nyquist_hz > 0 ? std::string("frequency, ") + unit.name : std::string("frequency, fraction of Nyquist");
    p.text(name, (b.left + b.right) / 2, b.bottom + 2.4 * font, font, 0.5);
    return x;
}

Axis index_axis(Painter& p, const Box& b, double n, double font)
{
    // A single tap would make the axis 0 wide, so its end is at least 1.
    const double high = std::max(1.0, n - 1);
    Axis x{0, high, b.left, b.right, false};
    // Tap indices are whole numbers, so the step is not allowed below 1.
    const double step = std::max(1.0, round_step(0, high, std::max(2, static_cast<int>(b.width() / (6.5 * font)))));
    const std::vector<double> ticks = ticks_between(0, high, step);
    p.colour(light_grey);
    for (double t : ticks) p.line(std::round(x.at(t)) + 0.5, b.top, std::round(x.at(t)) + 0.5, b.bottom, 1);
    p.colour(black);
    for (double t : ticks) p.text(tick_label(t, step), x.at(t), b.bottom + 1.2 * font, font, 0.5);
    p.text("tap index", (b.left + b.right) / 2, b.bottom + 2.4 * font, font, 0.5);
    return x;
}

Axis value_axis(Painter& p, const Box& b, double low, double high, double font, const char* name)
{
    // The axis runs from bottom to top, which makes greater values appear higher up.
    Axis y{low, high, b.bottom, b.top, false};
    const int most = std::max(3, static_cast<int>(b.height() / (2.2 * font)));
    const double step = round_step(low, high, most);
    const std::vector<double> ticks = ticks_between(low, high, step);
    double widest = 0;
    p.colour(light_grey);
    for (double t : ticks) p.line(b.left, std::round(y.at(t)) + 0.5, b.right, std::round(y.at(t)) + 0.5, 1);
    p.colour(black);
    for (double t : ticks) {
        const std::string s = tick_label(t, step);
        // The widest label decides how far left the axis's name must stand to clear them all.
        widest = std::max(widest, p.width_of(s, font));
        p.text(s, b.left - 0.4 * font, y.at(t) + 0.35 * font, font, 1);
    }
    // the axis's name turned up beside its labels, in the middle of the axis; on the canvas,
    // letter under letter, only its unit (after the comma) when the whole would not fit
    std::string shown = name;
    // Uses the 9 pixels per letter of turned_text: "gain, dB" has 8 letters and needs 72 pixels,
    // so on a lower panel only "dB" is shown.
    if (p.canvas_texts && 9.0 * static_cast<double>(shown.size()) > b.height()) {
        const std::size_t comma = shown.find(", ");
        if (comma != std::string::npos) shown = shown.substr(comma + 2);
    }
    p.turned_text(shown, b.left - 0.9 * font - widest, (b.top + b.bottom) / 2, font);
    return y;
}

// A curve of `y` over `x` through the axes: every pixel column's least and greatest value when
// the points are denser than the columns, so that no peak or null between columns is lost.
void draw_curve(Painter& p, const std::vector<double>& xs, const std::vector<double>& ys, const Axis& x, const Axis& y)
{
    const std::size_t n = std::min(xs.size(), ys.size());
    const double span = std::fabs(y.from - y.to);
    // NaN stays NaN and makes a gap. Other values, infinities included, are held to one axis
    // height beyond the frame, so a null of minus infinity dB still draws a line leaving the panel
    // while cairo gets finite coordinates; the clip hides the excess.
    auto py = [&](double v) -> double {
        if (std::isnan(v)) return NAN;
        const double q = y.at(v);
        return std::clamp(q, std::min(y.from, y.to) - span, std::max(y.from, y.to) + span);
    };
    // the points inside the axis's range, with one either side
    std::size_t first = 0, last = n;
    while (first + 1 < n && x.at(xs[first + 1]) < x.from) first++;
    while (last > first + 1 && x.at(xs[last - 2]) > x.to) last--;
    bool open = false;
    long column = 0;
    double lo = 0, hi = 0, enter = 0, leave = 0;
    // Draws the column collected so far as one path from its first value through both extremes to
    // its last. Entering at 50 and leaving at 60 with extremes 20 and 80, it goes 50, 80, 20, 60.
    // The path therefore joins the neighbouring columns at the values the curve really had there.
    auto flush = [&]() {
        if (!open) return;
        const double cx = static_cast<double>(column) + 0.5;
        p.c.line_to(p.cr, cx, enter);
        if (enter < leave) {
            p.c.line_to(p.cr, cx, lo);
            p.c.line_to(p.cr, cx, hi);
        } else {
            p.c.line_to(p.cr, cx, hi);
            p.c.line_to(p.cr, cx, lo);
        }
        p.c.line_to(p.cr, cx, leave);
    };
    bool any = false;
    for (std::size_t i = first; i < last; i++) {
        const double px = x.at(xs[i]);
        const double v = py(ys[i]);
        // A gap ends the path: the pending column is drawn and stroked, and clearing `any` makes
        // the next good point start with move_to instead of a line across the gap.
        if (std::isnan(v) || !std::isfinite(px) || px < x.from - 1e5) {
            flush();
            open = false;
            if (any) p.c.stroke(p.cr);
            any = false;
            continue;
        }
        // Points with the same whole part share a column: 12.0 and 12.9 both belong to 12, which
        // flush draws at 12.5.
        const long col = static_cast<long>(std::floor(px));
        if (!any) {
            p.c.move_to(p.cr, px, v);
            any = true;
        }
        if (open && col == column) {
            // These are pixels, so lo, the lowest point on the picture, is the greatest y, and hi
            // the smallest.
            lo = std::max(lo, v);
            hi = std::min(hi, v);
            leave = v;
            continue;
        }
        flush();
        // The first point of a new column sets all four values, so a column holding one point
        // draws just that point.
        column = col;
        open = true;
        lo = hi = enter = leave = v;
    }
    // The last column is still pending when the loop ends.
    flush();
    if (any) p.c.stroke(p.cr);
}

// Each curve's colour: the filters' in turn, a quantised curve the light shade of the filter
// before it.
std::vector<int> colours_of(const PlotRequest& r)
{
    std::vector<int> colours;
    // `last` starts with a valid colour in case the first curve is already a secondary one.
    int next = 0, last = curve_colours[0];
    for (const Curve& c : r.curves) {
        if (c.secondary) {
            // With exactly two curves the secondary one takes 12, the light shade of the second
            // filter colour, instead of the shade of the first.
            colours.push_back(r.curves.size() == 2 ? 12 : light_of[last]);
        } else {
            last = curve_colours[next++ % 6];
            colours.push_back(last);
        }
    }
    return colours;
}

// The ranges of a panel's axes (see PanelGeometry).
void panel_ranges(const PlotRequest& r, View v, PanelGeometry& g)
{
    if (!is_frequency_view(v)) {
        std::size_t longest = 1;
        // Starting both limits at 0 keeps zero inside the panel, where draw_panel draws the base
        // line and the stems begin.
        double lo = 0, hi = 0;
        for (const Curve& c : r.curves) {
            longest = std::max(longest, c.taps.size());
            const std::vector<double> y = v == View::step ? step_of(c.taps) : c.taps;
            for (double t : y) {
                lo = std::min(lo, t);
                hi = std::max(hi, t);
            }
        }
        // Adds 8 % above and below. When all the taps are 0 the range has no height, and a pad of
        // 1 makes it -1 to 1.
        const double pad = hi > lo ? 0.08 * (hi - lo) : 1;
        g.x_low = 0;
        g.x_high = std::max(1.0, static_cast<double>(longest) - 1);
        g.y_low = lo - pad;
        g.y_high = hi + pad;
        return;
    }
    double f0, f1;
    if (v == View::passband) passband_range(r, f0, f1);
    else frequency_range(r, f0, f1);
    // The passband panel stays linear even when a logarithmic axis is asked for.
    g.log = r.log_frequency && v != View::passband && f0 > 0;
    double lo = -1, hi = 1;
    if (v == View::magnitude) {
        double peak = -INFINITY, deepest = INFINITY;
        value_range(r, v, f0, f1, deepest, peak);
        if (!std::isnan(r.db_low) && !std::isnan(r.db_high) && r.db_high > r.db_low) {
            lo = r.db_low;
            hi = r.db_high;
        } else {
            // Rounds the top up to a multiple of 10 dB and adds 10 more if the peak is within 1 dB
            // of it: 6 gives 10, while 9.5 gives 20. The tiny offset keeps rounding error from
            // pushing an exact multiple up a step.
            hi = std::isfinite(peak) ? std::ceil(peak / 10 - 1e-9) * 10 : 10;
            if (hi < peak + 1) hi += 10;  // the peak not on the frame
            // The bottom is 20 dB below the deepest level, rounded down to a multiple of 10: -65
            // gives -90. The two lines after it keep the range between 60 and 400 dB.
            lo = std::isfinite(r.deepest_db) ? std::floor((r.deepest_db - 20) / 10 + 1e-9) * 10 : hi - 60;
            lo = std::min(lo, hi - 60);
            lo = std::max(lo, hi - 400);
        }
    } else if (value_range(r, v, f0, f1, lo, hi)) {
        // A nearly flat curve gets a least range, so that rounding noise is not blown up to fill
        // the panel. A constant delay of 20 samples gets 19 to 21, and the 8 % pad makes that
        // 18.84 to 21.16.
        const double least = v == View::passband ? 0.02 : v == View::group_delay ? 2 : 0.2;
        if (hi - lo < least) {
            const double mid = (hi + lo) / 2;
            lo = mid - least / 2;
            hi = mid + least / 2;
        }
        const double pad = 0.08 * (hi - lo);
        lo -= pad;
        hi += pad;
    }
    g.x_low = f0;
    g.x_high = f1;
    g.y_low = lo;
    g.y_high = hi;
}

// The figures' lines that fit under the panels, and the layout they leave.
Layout fitted_layout(const PlotRequest& r, std::vector<std::string>& lines)
{
    // Lines are given up one at a time until the last panel is at least three font sizes high or
    // none are left. The footer is kept longest: figures A and B with a footer lose B, then A,
    // then the footer. draw and panel_geometry both come through here, so their panels agree.
    lines = r.figures;
    if (!r.footer.empty()) lines.push_back(r.footer);
    Layout l = layout_of(r, lines.size());
    while (!lines.empty() && !l.panels.empty() && l.panels.back().height() < 3 * l.font) {
        lines.erase(lines.end() - (r.footer.empty() || lines.size() == 1 ? 1 : 2));
        l = layout_of(r, lines.size());
    }
    return l;
}

void draw_panel(Painter& p, const PlotRequest& r, View v, const PanelGeometry& g, double font)
{
    const Box b{g.left, g.top, g.right, g.bottom};
    const std::vector<int> colours = colours_of(r);
    p.c.set_line_join(p.cr, CAIRO_LINE_JOIN_ROUND);
    if (!is_frequency_view(v)) {
        std::vector<std::vector<double>> ys;
        for (const Curve& c : r.curves) ys.push_back(v == View::step ? step_of(c.taps) : c.taps);
        // index_axis takes a count of taps, while x_high is the last index, hence the 1.
        const Axis x = index_axis(p, b, g.x_high + 1, font);
        const Axis y = value_axis(p, b, g.y_low, g.y_high, font, view_axis_name(v));
        // The clip holds until the matching restore, which also brings back the colour, dash and
        // line width in force here.
        p.c.save(p.cr);
        p.c.rectangle(p.cr, b.left, b.top, b.width(), b.height());
        p.c.clip(p.cr);
        p.colour(dark_grey);
        p.line(b.left, std::round(y.at(0)) + 0.5, b.right, std::round(y.at(0)) + 0.5, 1);
        for (std::size_t k = 0; k < r.curves.size(); k++) {
            const std::vector<double>& t = ys[k];
            p.colour(colours[k]);
            // Separate stems need at least 4 pixels for each tap: a panel 554 pixels wide shows up
            // to 138 of them, and longer filters are drawn as a curve.
            const bool stems = static_cast<double>(t.size()) * 4 <= b.width() && v == View::impulse;
            if (stems) {
                for (std::size_t i = 0; i < t.size(); i++) {
                    const double px = std::round(x.at(static_cast<double>(i))) + 0.5;
                    p.line(px, y.at(0), px, y.at(t[i]), 1);
                    // A square of 3 x 3 pixels centred on the tap's value marks the head of the
                    // stem.
                    p.c.rectangle(p.cr, px - 1.5, y.at(t[i]) - 1.5, 3, 3);
                    p.c.fill(p.cr);
                }
            } else {
                std::vector<double> index(t.size());
                for (std::size_t i = 0; i < t.size(); i++) index[i] = static_cast<double>(i);
                p.c.set_line_width(p.cr, r.curves[k].secondary ? 1 : 1.5);
                draw_curve(p, index, t, x, y);
            }
        }
        p.c.restore(p.cr);
    } else {
        const double f0 = g.x_low, f1 = g.x_high, lo = g.y_low, hi = g.y_high;
        const bool log = g.log;
        const Axis x = frequency_axis(p, r, b, f0, f1, font, log);
        const Axis y = value_axis(p, b, lo, hi, font, view_axis_name(v));
        p.c.save(p.cr);
        p.c.rectangle(p.cr, b.left, b.top, b.width(), b.height());
        p.c.clip(p.cr);
        if (v == View::magnitude || v == View::passband) {
            // the mask: what lies outside the target's limits, shaded
            p.colour(light_grey, 0.35);
            for (const MaskBand& m : r.mask) {
                // The band is cut to the panel, and one that lies wholly outside it is skipped.
                const double x0 = std::max(b.left, x.at(m.low)), x1 = std::min(b.right, x.at(m.high));
                if (!(x1 > x0)) continue;
                if (std::isfinite(m.highest_db)) {
                    // Shades from the top of the panel down to the upper limit. A limit above the
                    // panel is clamped to its top and leaves a rectangle of no height.
                    const double yy = std::clamp(y.at(m.highest_db), b.top, b.bottom);
                    p.c.rectangle(p.cr, x0, b.top, x1 - x0, yy - b.top);
                    p.c.fill(p.cr);
                }
                if (std::isfinite(m.lowest_db)) {
                    // The opposite case: shades from the lower limit down to the bottom of the
                    // panel.
                    const double yy = std::clamp(y.at(m.lowest_db), b.top, b.bottom);
                    p.c.rectangle(p.cr, x0, yy, x1 - x0, b.bottom - yy);
                    p.c.fill(p.cr);
                }
            }
            p.colour(cyan);
            p.dash(4);
            for (double f : r.marks) p.line(std::round(x.at(f)) + 0.5, b.top, std::round(x.at(f)) + 0.5, b.bottom, 1);
            // The curves come next and would be dashed too if the pattern were left on.
            p.dash(0);
        }
        for (std::size_t k = 0; k < r.curves.size(); k++) {
            const Curve& c = r.curves[k];
            p.colour(colours[k]);
            p.c.set_line_width(p.cr, c.secondary ? 1 : 1.5);
            draw_curve(p, c.frequency, values_of(c, v), x, y);
        }
        p.c.restore(p.cr);
    }
    // The frame is drawn after the clip is lifted, because its line straddles the panel's edge and
    // would be cut in part; it also covers curve ends that touch the edge.
    p.colour(black);
    p.dash(0);
    p.c.set_line_width(p.cr, 1);
    p.c.rectangle(p.cr, std::round(b.left) + 0.5, std::round(b.top) + 0.5, std::round(b.width()), std::round(b.height()));
    p.c.stroke(p.cr);
}

void draw_legend(Painter& p, const PlotRequest& r, const Box& b, double font)
{
    if (r.curves.size() < 2) return;
    const std::vector<int> colours = colours_of(r);
    double widest = 0;
    for (const Curve& c : r.curves) widest = std::max(widest, p.width_of(c.label, font));
    // The 3.2 font sizes beside the label are a margin of 0.5, a sample line of 1.7, a gap of 0.5
    // and a right margin of 0.5.
    const double line = 1.3 * font, w = widest + 3.2 * font, h = line * static_cast<double>(r.curves.size()) + 0.6 * font;
    const double x = b.right - w - 0.5 * font, y = b.top + 0.5 * font;
    // A filled box first, so that grid and curves do not show through the labels.
    p.colour(white);
    p.c.rectangle(p.cr, x, y, w, h);
    p.c.fill(p.cr);
    p.colour(dark_grey);
    p.c.set_line_width(p.cr, 1);
    p.c.rectangle(p.cr, std::round(x) + 0.5, std::round(y) + 0.5, std::round(w), std::round(h));
    p.c.stroke(p.cr);
    for (std::size_t k = 0; k < r.curves.size(); k++) {
        const double yy = y + 0.3 * font + line * (static_cast<double>(k) + 0.75);
        p.colour(colours[k]);
        // Raised by 0.35 of the font size from the baseline, so that the sample lies level with
        // the middle of the letters.
        p.line(x + 0.5 * font, std::round(yy - 0.35 * font) + 0.5, x + 2.2 * font, std::round(yy - 0.35 * font) + 0.5, 2);
        p.colour(black);
        p.text(r.curves[k].label, x + 2.7 * font, yy, font);
    }
}

// Draws the whole picture in layers: paper, title, panels, legend, figures. The font has to be
// chosen before anything is measured, since the title, the tick labels and the legend are placed
// by their widths.
void draw(Painter& p, const PlotRequest& r)
{
    p.c.select_font_face(p.cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_font_options_t* options = p.c.font_options_create();
    p.c.font_options_set_antialias(options, p.smooth ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    p.c.font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    p.c.set_font_options(p.cr, options);
    // cairo_set_font_options copies the options into the context, so they can be destroyed at
    // once.
    p.c.font_options_destroy(options);
    // Switches smoothing off for lines and fills as well; the font options above affect text
    // alone.
    if (!p.smooth) p.c.set_antialias(p.cr, CAIRO_ANTIALIAS_NONE);

    p.colour(white);
    p.c.paint(p.cr);
    std::vector<std::string> lines;
    const Layout l = fitted_layout(r, lines);
    // Holds at most one entry for each view, which keeps r.views[i] in range below. Without views
    // the layout still has one panel, but none is drawn.
    const std::vector<PanelGeometry> panels = panel_geometry(r);
    const double title_size = 1.15 * l.font;
    // The shortening measures with the same width_of and size that text() uses for centring, so
    // the title it returns is judged by the width it will really have.
    const std::string title = shortened_in_middle(r.title, r.width - 2 * l.font,
                                                  [&](const std::string& s) { return p.width_of(s, title_size); });
    p.colour(black);
    p.text(title, r.width / 2.0, 1.35 * l.font, title_size, 0.5);
    for (std::size_t i = 0; i < panels.size(); i++) draw_panel(p, r, r.views[i], panels[i], l.font);
    for (std::size_t i = 0; i < panels.size(); i++)
        if (is_frequency_view(r.views[i])) {
            // One legend serves the picture, in the first frequency panel. It is drawn after all
            // the panels, so that no curve runs over it.
            draw_legend(p, r, l.panels[i], l.font);
            break;
        }
    p.colour(black);
    for (std::size_t i = 0; i < lines.size(); i++) {
        const std::string line = shortened_in_middle(lines[i], r.width - 2 * l.font,
                                                     [&](const std::string& s) { return p.width_of(s, l.font); });
        // The spacing of 1.3 font sizes must match `line` in layout_of, which reserved the room.
        p.text(line, 1.0 * l.font, l.figures_top + 1.3 * l.font * (static_cast<double>(i) + 0.8), l.font);
    }
}

// Cairo's write callback: it may be called many times for one file, each time with the next piece,
// and `closure` is the string that collects them.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The deleter carries the table because cairo_surface_destroy is reached through a loaded pointer,
// not linked by name.
struct SurfaceDone {
    const CairoLibrary* c;
    void operator()(cairo_surface_t* s) const { c->surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDone>;

// Draws the request on `s`; false with cairo's reason.
bool draw_on(const CairoLibrary& c, cairo_surface_t* s, const PlotRequest& r, bool smooth, std::string& why)
{
    cairo_t* cr = c.create(s);
    Painter p{c, cr, smooth};
    draw(p, r);
    // An error in cairo stays with the context and turns later calls into no-ops, so one check
    // after all the drawing is enough. It has to be read before the context is destroyed.
    const cairo_status_t status = c.status(cr);
    c.destroy(cr);
    if (status != CAIRO_STATUS_SUCCESS) {
        why = std::string("cairo: ") + c.status_to_string(status);
        return false;
    }
    return true;
}

// An image surface with the request drawn on it.
Surface image_of(const CairoLibrary& c, const PlotRequest& r, bool smooth, std::string& why)
{
    Surface s(c.image_surface_create(CAIRO_FORMAT_RGB24, r.width, r.height), SurfaceDone{&c});
    // Cairo reports a failed creation through the status of the surface it returns, not by a null
    // pointer.
    if (c.surface_status(s.get()) != CAIRO_STATUS_SUCCESS) {
        why = std::string("cairo: ") + c.status_to_string(c.surface_status(s.get()));
        return nullptr;
    }
    if (!draw_on(c, s.get(), r, smooth, why)) return nullptr;
    // Drawing may still be pending; cairo asks for a flush before the pixels are read directly.
    c.surface_flush(s.get());
    return s;
}

}  // namespace

// The same map as Axis::at with the panel's left and right edges as its ends, so a caller finds a
// value where the curve was drawn, including the far-left place for values without a logarithm.
double PanelGeometry::x_at(double v) const
{
    if (log) {
        if (!(v > 0)) return left - 1e6;
        return left + (std::log10(v) - std::log10(x_low)) / (std::log10(x_high) - std::log10(x_low)) * (right - left);
    }
    return left + (v - x_low) / (x_high - x_low) * (right - left);
}

// Subtracts from the bottom edge, since pixels count downwards: y_low lies at the bottom and
// y_high at the top.
double PanelGeometry::y_at(double v) const { return bottom - (v - y_low) / (y_high - y_low) * (bottom - top); }

std::vector<PanelGeometry> panel_geometry(const PlotRequest& r)
{
    std::vector<std::string> lines;
    const Layout l = fitted_layout(r, lines);
    std::vector<PanelGeometry> out;
    for (std::size_t i = 0; i < l.panels.size() && i < r.views.size(); i++) {
        PanelGeometry g;
        g.left = l.panels[i].left;
        g.top = l.panels[i].top;
        g.right = l.panels[i].right;
        g.bottom = l.panels[i].bottom;
        panel_ranges(r, r.views[i], g);
        out.push_back(g);
    }
    return out;
}

void release_pictures() { release_cairo(); }

bool view_named(const std::string& word, View& view)
{
    static const struct {
        const char* name;
        View view;
    } names[] = {{"magnitude", View::magnitude}, {"passband", View::passband},   {"phase", View::phase},
                 {"group-delay", View::group_delay}, {"impulse", View::impulse}, {"step", View::step}};
    for (const auto& n : names)
        if (word == n.name) {
            view = n.view;
            return true;
        }
    return false;
}

bool file_kind_of(const std::string& path, FileKind& kind)
{
    const std::size_t dot = path.rfind('.');
    // A slash after the last dot means that the dot belongs to a directory: "out.d/plot" has no
    // extension.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
    if (dot == 0 || path[dot - 1] == '/') return false;  // a dot file's name: no extension
    std::string ext = path.substr(dot + 1);
    // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned
    // char.
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (ext == "png") kind = FileKind::png;
    else if (ext == "svg") kind = FileKind::svg;
    else if (ext == "pdf") kind = FileKind::pdf;
    else return false;
    return true;
}

bool plot_size_named(const std::string& text, int& width, int& height)
{
    const std::size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    auto number = [](const std::string& s, int& v) {
        // At most five digits, so that std::stoi cannot overflow; signs and spaces fail the digit
        // test that follows.
        if (s.empty() || s.size() > 5) return false;
        for (char ch : s)
            if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
        v = std::stoi(s);
        return v >= 64 && v <= 8192;
    };
    // `number` writes its value before testing the range, so width and height can have changed
    // even when the answer is false.
    return number(text.substr(0, x), width) && number(text.substr(x + 1), height);
}

bool plot_file_bytes(const PlotRequest& r, FileKind kind, std::string& bytes, std::string& why)
{
    const CairoLibrary* c = cairo_library(why);
    if (!c) return false;
    // append only adds to the string, so old contents would end up in front of the file. After a
    // failure it may hold part of a file.
    bytes.clear();
    if (kind == FileKind::png) {
        Surface s = image_of(*c, r, true, why);
        if (!s) return false;
        const cairo_status_t status = c->surface_write_to_png_stream(s.get(), append, &bytes);
        if (status != CAIRO_STATUS_SUCCESS) {
            why = std::string("cairo: ") + c->status_to_string(status);
            return false;
        }
        return true;
    }
    Surface s(kind == FileKind::svg ? c->svg_surface_create_for_stream(append, &bytes, r.width, r.height)
                                    : c->pdf_surface_create_for_stream(append, &bytes, r.width, r.height),
              SurfaceDone{c});
    if (!draw_on(*c, s.get(), r, true, why)) return false;
    // Finishing makes cairo write out the rest of the document, so `bytes` is complete only after
    // it; write errors then show in the status read next.
    c->surface_finish(s.get());
    const cairo_status_t status = c->surface_status(s.get());
    if (status != CAIRO_STATUS_SUCCESS) {
        why = std::string("cairo: ") + c->status_to_string(status);
        return false;
    }
    return true;
}

bool plot_pixels(const PlotRequest& r, std::vector<std::uint32_t>& pixels, std::string& why)
{
    const CairoLibrary* c = cairo_library(why);
    if (!c) return false;
    Surface s = image_of(*c, r, true, why);
    if (!s) return false;
    const unsigned char* data = c->image_surface_get_data(s.get());
    // A row in memory can be longer than the picture is wide, so rows are found by the stride
    // while the output is packed without gaps.
    const int stride = c->image_surface_get_stride(s.get());
    pixels.resize(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height));
    for (int y = 0; y < r.height; y++) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        // The top byte of an RGB24 pixel is unused and has no defined value, so it is set to 255,
        // fully opaque.
        for (int x = 0; x < r.width; x++)
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(r.width) + static_cast<std::size_t>(x)] =
                row[x] | 0xFF000000u;
    }
    return true;
}

bool plot_canvas(const PlotRequest& request, platform::Canvas& canvas, std::string& why)
{
    // Works on a copy because the size is replaced by the canvas's; the layout and the axis ranges
    // then follow from that size.
    PlotRequest r = request;
    r.width = platform::canvas_width;
    r.height = platform::canvas_height;
    const CairoLibrary* c = cairo_library(why);
    if (!c) return false;
    Surface s(c->image_surface_create(CAIRO_FORMAT_RGB24, r.width, r.height), SurfaceDone{c});
    if (c->surface_status(s.get()) != CAIRO_STATUS_SUCCESS) {
        why = std::string("cairo: ") + c->status_to_string(c->surface_status(s.get()));
        return false;
    }
    cairo_t* cr = c->create(s.get());
    std::vector<CanvasText> texts;
    // Smoothing off and a text list given: lines come out in pure palette colours, and words are
    // collected in `texts` instead of being drawn by cairo.
    Painter p{*c, cr, false, &texts};
    draw(p, r);
    const cairo_status_t status = c->status(cr);
    c->destroy(cr);
    if (status != CAIRO_STATUS_SUCCESS) {
        why = std::string("cairo: ") + c->status_to_string(status);
        return false;
    }
    c->surface_flush(s.get());
    const unsigned char* data = c->image_surface_get_data(s.get());
    const int stride = c->image_surface_get_stride(s.get());
    canvas.clear(0);
    std::uint32_t last = 0;
    int last_colour = 0;
    for (int y = 0; y < r.height; y++) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < r.width; x++) {
            const std::uint32_t px = row[x] & 0xFFFFFFu;
            // Neighbouring pixels are mostly alike, so the palette is searched only when the
            // colour changes. The very first pixel forces a search, because `last` starts as a
            // valid colour.
            if (px != last || (x == 0 && y == 0)) {
                const int red = (px >> 16) & 255, green = (px >> 8) & 255, blue = px & 255;
                int best = 0, best_distance = 1 << 30;
                for (int k = 0; k < 16; k++) {
                    const platform::Rgb& q = platform::palette[static_cast<std::size_t>(k)];
                    const int d = (red - q.r) * (red - q.r) + (green - q.g) * (green - q.g) + (blue - q.b) * (blue - q.b);
                    // The nearest colour by squared distance; on a tie the lower index wins.
                    if (d < best_distance) {
                        best_distance = d;
                        best = k;
                    }
                }
                last = px;
                last_colour = best;
            }
            canvas.set(x, y, last_colour);
        }
    }
    // the words in the canvas's font, over the lines (each becomes one of the canvas's texts)
    for (const CanvasText& t : texts) {
        // a text's box cleared first, so that a grid line does not run through its letters
        const int w = platform::text_width(t.text.c_str(), 0, 1);
        // The cleared box is one column wider on each side: a text 40 pixels wide at x = 10 clears
        // columns 9 to 50.
        for (int y = t.y; y < t.y + 8; y++)
            for (int x = t.x - 1; x <= t.x + w; x++) canvas.set(x, y, 0);
        platform::draw_text(canvas, t.x, t.y, t.text.c_str(), 0, 1, t.colour);
    }
    return true;
}

}  // namespace picture
