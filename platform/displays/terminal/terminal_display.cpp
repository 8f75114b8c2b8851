// terminal_display: the plot drawn in the terminal itself: as pixels where the terminal has
// pixel graphics (kitty, iTerm2, sixel), else as symbol art in its colours.  A plot takes the
// terminal's alternate screen from its start to its key, is drawn at the top-left to fit the
// terminal with the canvas's 4:3 shape, and is redrawn when the terminal is resized.  What the
// terminal can do is decided in terminal_traits; how a frame is made, by the renderer of its
// protocol (terminal_renderer.h).
//
// A frame is sent when the plot is complete and, while it grows, no faster than the refresh
// clock; the first one waits a refresh interval, so no empty black picture comes first.  Every
// frame starts from reset attributes, so no colour the console set shows around the picture.
// After every clear of the screen (a resize) the picture is sent again, since kitty frees a
// picture that is left without a placement.
#include <sys/ioctl.h>
#include <unistd.h>

#include <iostream>
#include <string>

#include "platform/displays/display_backends.h"
#include "platform/displays/refresh_clock.h"
#include "platform/displays/terminal/chafa_library.h"
#include "platform/displays/terminal/terminal_renderer.h"
#include "platform/displays/terminal/terminal_traits.h"
#include "platform/system/messages.h"
#include "platform/system/restorer.h"

namespace platform {

namespace {

const char* const enter_sequence = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J\x1b[H";
// What sets the plot's screen again after a stop (its picture is redrawn after it).
const char redo_sequence[] = "\x1b[?1049h\x1b[?25l";

class TerminalDisplay : public PlotDisplay {
public:
    TerminalDisplay(const TerminalOptions& options, const TerminalTraits& traits,
                    std::unique_ptr<TerminalRenderer> renderer)
        : options_(options), traits_(traits), renderer_(std::move(renderer)),
          clock_(renderer_->refresh_interval_us()), out_(std::cout.rdbuf())
    {
    }
    ~TerminalDisplay() override { close(); }

    void plot_begins(const Canvas& canvas) override
    {
        source_ = &canvas;
        if (!inside_) {
            write(enter_sequence);
            inside_ = true;
            restorer::set_layer(restorer::plot_screen, renderer_->leave_sequence(), redo_sequence);
            hold_messages(true);
        }
        // The canvas is black now: the first frame waits until something has been drawn.
        clock_.refreshed();
    }
    void canvas_changed(const Canvas& canvas) override
    {
        if (inside_ && clock_.due()) draw(canvas);
    }
    void plot_complete(const Plot& plot) override
    {
        key_hint_ = plot.key_hint;
        show(*plot.canvas);
    }
    void show(const Canvas& canvas) override
    {
        source_ = &canvas;
        if (inside_) draw(canvas);
    }
    void plot_ends() override
    {
        key_hint_.clear();
        leave();
    }
    void terminal_resized() override
    {
        if (!inside_ || !source_) return;
        write("\x1b[0m\x1b[2J");
        draw(*source_);
    }
    bool resumed() override
    {
        if (!inside_ || !source_) return false;
        write("\x1b[0m\x1b[2J");
        draw(*source_);
        return true;
    }
    void close() override { leave(); }
    const char* name() const override { return terminal_graphics_name(traits_.graphics); }

    void prepare_in_background()
    {
        int cell_w, cell_h;
        Layout layout = layout_now(cell_w, cell_h);
        renderer_->prepare_in_background(layout, cell_w, cell_h);
    }

private:
    // To standard output's own buffer as it was when the display was made, past the console's
    // record of the text screen.  A failed write fails that write only: the next frame, and the
    // sequence that leaves the plot's screen, are written still.
    void write(const std::string& s)
    {
        out_.clear();
        out_.write(s.data(), static_cast<std::streamsize>(s.size()));
        out_.flush();
    }

    void leave()
    {
        if (!inside_) return;
        write(renderer_->leave_sequence());
        inside_ = false;
        restorer::clear_layer(restorer::plot_screen);
        hold_messages(false);
    }

    // The terminal's size in cells, and its cell size in pixels: as the options say, else as the
    // terminal says now (TIOCGWINSZ), else as it answered at start-up, else 8 x 16.
    void terminal_size(int& columns, int& rows, int& cell_w, int& cell_h) const
    {
        columns = options_.columns;
        rows = options_.rows;
        cell_w = options_.cell_width;
        cell_h = options_.cell_height;
        winsize ws{};
        bool asked = (columns <= 0 || rows <= 0 || cell_w <= 0 || cell_h <= 0) && ioctl(1, TIOCGWINSZ, &ws) == 0;
        if (columns <= 0) columns = asked && ws.ws_col ? ws.ws_col : 80;
        if (rows <= 0) rows = asked && ws.ws_row ? ws.ws_row : 24;
        if (cell_w <= 0 || cell_h <= 0) {
            if (asked && ws.ws_xpixel && ws.ws_ypixel && ws.ws_col && ws.ws_row) {
                cell_w = ws.ws_xpixel / ws.ws_col;
                cell_h = ws.ws_ypixel / ws.ws_row;
            }
            if (cell_w <= 0 || cell_h <= 0) {
                cell_w = traits_.cell_width;
                cell_h = traits_.cell_height;
            }
            if (cell_w <= 0 || cell_h <= 0) {
                cell_w = 8;
                cell_h = 16;
            }
        }
        columns = clamp_reported(columns, max_cells, 80);
        rows = clamp_reported(rows, max_cells, 24);
        cell_w = clamp_reported(cell_w, max_cell_pixels, 8);
        cell_h = clamp_reported(cell_h, max_cell_pixels, 16);
    }

    Layout layout_now(int& cell_w, int& cell_h) const
    {
        int columns, rows;
        terminal_size(columns, rows, cell_w, cell_h);
        return renderer_->layout(columns, rows, cell_w, cell_h);
    }

    void draw(const Canvas& canvas)
    {
        std::int64_t start = monotonic_us();
        int columns, rows, cell_w, cell_h;
        terminal_size(columns, rows, cell_w, cell_h);
        Layout layout = renderer_->layout(columns, rows, cell_w, cell_h);
        frame_.assign("\x1b[0m\x1b[H");
        if (renderer_->render(canvas, layout, columns, cell_w, cell_h, frame_)) {
            // The hint of what ends the plot as text on the terminal's last row: below a pixel
            // picture (which keeps that row free), over the corner of a symbol picture.
            if (!key_hint_.empty()) {
                std::string hint = key_hint_.substr(0, static_cast<std::size_t>(columns > 1 ? columns - 1 : 1));
                frame_ += "\x1b[" + std::to_string(rows) + ";1H\x1b[0m" + hint;
            }
            write(frame_);
        }
        clock_.took(monotonic_us() - start);
        clock_.refreshed();
    }

    TerminalOptions options_;
    TerminalTraits traits_;
    std::unique_ptr<TerminalRenderer> renderer_;
    RefreshClock clock_;
    std::ostream out_;
    bool inside_ = false;  // in the alternate screen
    const Canvas* source_ = nullptr;
    std::string frame_;
    std::string key_hint_;  // the complete plot's, until its key
};

}  // namespace

TerminalGraphics terminal_graphics(const Surroundings& s)
{
    return terminal_traits(s).graphics;
}

std::unique_ptr<PlotDisplay> make_terminal_display(const Surroundings& s, const TerminalOptions& options, std::string& why)
{
    const Environment& env = s.env;
    if (!env.stdout_is_terminal) {
        why = "cannot show plots in the terminal: standard output is not a terminal";
        return nullptr;
    }
    std::string failure;
    if (!load_chafa(failure)) {
        why = "cannot show plots in the terminal: " + failure;
        return nullptr;
    }
    TerminalTraits traits = terminal_traits(s);
    if (traits.graphics == TerminalGraphics::none) {
        const char* term = env.get("TERM");
        why = std::string("cannot show plots in the terminal: TERM=") + (term ? term : "") + " has no colours";
        return nullptr;
    }
    if (!options.pixels_allowed) traits.graphics = TerminalGraphics::symbols;
    std::unique_ptr<TerminalRenderer> renderer;
    switch (traits.graphics) {
    case TerminalGraphics::kitty: renderer = make_kitty_renderer(); break;
    case TerminalGraphics::sixel: renderer = make_sixel_renderer(); break;
    default: renderer = make_chafa_renderer(traits, env); break;
    }
    auto display = std::make_unique<TerminalDisplay>(options, traits, std::move(renderer));
    display->prepare_in_background();
    return display;
}

}  // namespace platform
