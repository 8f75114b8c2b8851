// response_plot: the frame, the grid and its labels, the trace (for every pixel column the
// highest and the lowest gain of the grid points in it, joined, so that no null or peak between
// columns is lost), the cutoffs and the words.  The colours are the classic plot's: a brown
// frame, green labels, the trace in yellow; the grid dark grey, the cutoffs cyan.
#include "picture/response_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/draw/fonts.h"
#include "platform/draw/raster.h"

namespace picture {

namespace {

constexpr int brown = 6, green = 10, yellow = 14, grey = 8, cyan = 3, white = 15, light_cyan = 11, light_red = 12;
constexpr std::uint16_t dotted = 0x8888, dashed = 0xF0F0;

using F = PlotFrame;

int x_of(double fraction) { return F::left + static_cast<int>(std::lround(fraction * (F::right - F::left))); }

// The row of a gain, clamped to the frame (below its bottom: on the bottom line).
int y_of(double db, int top_db)
{
    const double bottom_db = top_db - F::span_db;
    if (!(db > bottom_db)) db = bottom_db;  // -inf and nan too
    if (db > top_db) db = top_db;
    return F::top + static_cast<int>(std::lround((top_db - db) / F::span_db * (F::bottom - F::top)));
}

void text(platform::Canvas& c, int x, int y, const std::string& s, int font, int colour)
{
    platform::draw_text(c, x, y, s.c_str(), font, 1, colour);
}

std::string tick_label(const PlotWords& r, double fraction, bool kilo)
{
    char buf[32];
    if (r.sample_rate <= 0) {
        std::snprintf(buf, sizeof buf, "%g", fraction);
    } else {
        const double hz = fraction * r.sample_rate / 2;
        std::snprintf(buf, sizeof buf, "%.4g", kilo ? hz / 1000 : hz);
    }
    return buf;
}

}  // namespace

int plot_top_db(const analysis::Response& response)
{
    double peak = -INFINITY;
    for (double g : response.gain_db)
        if (g > peak) peak = g;
    if (!(peak > 10)) return 10;
    if (peak > 1000) return 1000;
    return static_cast<int>(std::ceil(peak / 10)) * 10;
}

// The trace: every column's highest and lowest gain, joined to the column before.
void draw_trace(platform::Canvas& c, const analysis::Response& resp, int top_db, int colour)
{
    const std::size_t n = resp.gain_db.size();
    std::size_t k = 0;
    int last_y = -1, previous_end = -1;
    for (int x = F::left; x <= F::right && k < n; x++) {
        // the grid points whose nearest column is x
        double high = -INFINITY, low = INFINITY;
        int first_y = -1;
        bool any = false;
        while (k < n && x_of(resp.frequency[k]) <= x) {
            const double g = std::isnan(resp.gain_db[k]) ? -INFINITY : resp.gain_db[k];
            if (first_y < 0) first_y = y_of(g, top_db);
            high = std::max(high, g);
            low = std::min(low, g);
            last_y = y_of(g, top_db);
            any = true;
            k++;
        }
        if (!any) continue;
        if (previous_end >= 0) platform::draw_line(c, x - 1, previous_end, x, first_y, colour, platform::solid_pattern);
        platform::draw_line(c, x, y_of(high, top_db), x, y_of(low, top_db), colour, platform::solid_pattern);
        previous_end = last_y;
    }
}

void draw_response_plot(platform::Canvas& c, const analysis::Response& resp, const PlotWords& r, const analysis::Response* quantised,
                        const std::string& quantised_label)
{
    c.clear(0);
    const int top_db = plot_top_db(resp);
    const std::string& title = r.title;
    text(c, std::max(4, (platform::canvas_width - platform::text_width(title.c_str(), 3, 1)) / 2), 4, title, 3, white);

    // the gain grid and its labels
    for (int db = top_db; db >= top_db - F::span_db; db -= F::step_db) {
        const int y = y_of(db, top_db);
        platform::draw_line(c, F::left, y, F::right, y, grey, dotted);
        if (db % 20 == 0) {
            const std::string s = std::to_string(db);
            text(c, F::left - 6 - platform::text_width(s.c_str(), 0, 1), y - 4, s, 0, green);
        }
    }
    // the unit on the first unlabelled line, clear of the title
    const int unit_db = top_db % 20 == 0 ? top_db - 10 : top_db - 20;
    text(c, F::left - 6 - platform::text_width("dB", 0, 1), y_of(unit_db, top_db) - 4, "dB", 0, green);

    // the frequency grid and its labels
    const bool kilo = r.sample_rate >= 20000;
    for (int i = 0; i <= 10; i++) {
        const double fraction = i / 10.0;
        const int x = x_of(fraction);
        platform::draw_line(c, x, F::top, x, F::bottom, grey, dotted);
        const std::string s = tick_label(r, fraction, kilo);
        text(c, x - platform::text_width(s.c_str(), 0, 1) / 2, F::bottom + 6, s, 0, green);
    }
    const std::string axis = r.sample_rate <= 0 ? "frequency, fraction of Nyquist" : kilo ? "frequency, kHz" : "frequency, Hz";
    text(c, (F::left + F::right - platform::text_width(axis.c_str(), 0, 1)) / 2, F::bottom + 18, axis, 0, green);

    // the cutoffs
    for (double f : r.cutoffs) platform::draw_line(c, x_of(f), F::top, x_of(f), F::bottom, cyan, dashed);

    // the traces, the quantised one over the float one, and their legend in the upper right
    draw_trace(c, resp, top_db, yellow);
    if (quantised) {
        draw_trace(c, *quantised, top_db, light_red);
        const int width = std::max(platform::text_width("float", 0, 1), platform::text_width(quantised_label.c_str(), 0, 1));
        const int x = F::right - 8 - width - 24, y = F::top + 8;
        for (int row = y - 4; row <= y + 24; row++) platform::draw_line(c, x - 4, row, F::right - 4, row, 0, platform::solid_pattern);
        platform::draw_line(c, x, y + 3, x + 16, y + 3, yellow, platform::solid_pattern);
        text(c, x + 22, y, "float", 0, yellow);
        platform::draw_line(c, x, y + 15, x + 16, y + 15, light_red, platform::solid_pattern);
        text(c, x + 22, y + 12, quantised_label, 0, light_red);
    }
    platform::draw_line(c, F::left, F::top, F::right, F::top, brown, platform::solid_pattern);
    platform::draw_line(c, F::left, F::bottom, F::right, F::bottom, brown, platform::solid_pattern);
    platform::draw_line(c, F::left, F::top, F::left, F::bottom, brown, platform::solid_pattern);
    platform::draw_line(c, F::right, F::top, F::right, F::bottom, brown, platform::solid_pattern);

    // the figures in the lower left corner
    // (in the stroked sans-serif, which stays legible when a terminal scales the plot down)
    int y = F::bottom + 34;
    for (const std::string& line : r.corner) {
        text(c, 16, y, line, 3, light_cyan);
        y += 20;
    }
}

}  // namespace picture
