// fallback_display: the switch from a display that has gone to the one that takes over.
#include "platform/displays/fallback_display.h"

#include <utility>

#include "platform/displays/display_backends.h"
#include "platform/system/messages.h"

namespace platform {

namespace {

class FallbackDisplay : public PlotDisplay {
public:
    FallbackDisplay(std::unique_ptr<YieldingDisplay> first, std::function<std::unique_ptr<PlotDisplay>()> make_next,
                    bool hold)
        : first_(std::move(first)), make_next_(std::move(make_next)), hold_(hold)
    {
    }
    ~FallbackDisplay() override { close(); }

    void plot_begins(const Canvas& canvas) override
    {
        hold(true);  // what is said during the plot would be wiped by the menu's clear after it
        drawing_ = true;
        key_wait_ = false;
        canvas_ = &canvas;
        if (next_) {
            next_shows_ = true;
            return next_->plot_begins(canvas);
        }
        first_->plot_begins(canvas);
        if (check_gone()) take_over(false);
    }
    void canvas_changed(const Canvas& canvas) override
    {
        if (next_shows_) return next_->canvas_changed(canvas);
        first_->canvas_changed(canvas);
        if (check_gone()) take_over(true);
    }
    void plot_complete(const Plot& plot) override
    {
        plot_ = plot;
        titled_ = true;
        complete(*plot.canvas);
        if (next_shows_) return finish();
        first_->plot_complete(plot);
        if (check_gone()) take_over(true);
        finished();
    }
    void show(const Canvas& canvas) override
    {
        titled_ = false;
        complete(canvas);
        if (next_shows_) return finish();
        first_->show(canvas);
        if (check_gone()) take_over(true);
        finished();
    }
    void plot_ends() override
    {
        key_wait_ = false;
        if (next_shows_) {
            next_->plot_ends();
        } else {
            first_->plot_ends();
            check_gone();
        }
        drawing_ = false;
        hold(false);
    }

    bool pump_events() override
    {
        if (next_shows_) return next_->pump_events();
        bool ended = first_->pump_events();
        if (check_gone()) take_over(true);
        return ended && !next_shows_;  // a plot shown again waits for its key there
    }
    int wait_descriptor() const override { return next_shows_ ? next_->wait_descriptor() : first_->wait_descriptor(); }
    int pump_interval_ms() const override
    {
        return next_shows_ ? next_->pump_interval_ms() : first_->pump_interval_ms();
    }
    void terminal_resized() override
    {
        if (next_shows_)
            next_->terminal_resized();
        else
            first_->terminal_resized();
    }
    bool resumed() override { return next_shows_ ? next_->resumed() : first_->resumed(); }

    void close() override
    {
        hold(false);  // a plot cut short: its messages are shown at the end
        if (next_) next_->close();
        first_->close();
    }
    const char* name() const override { return next_shows_ ? next_->name() : first_->name(); }
    bool shows_plots() const override { return next_shows_ ? next_->shows_plots() : first_->shows_plots(); }

    PlotDisplay& first() { return *first_; }

private:
    void hold(bool on)
    {
        if (hold_) hold_messages(on);
    }

    // The first display has just said that it is gone: the display that takes over is made, and
    // one line says so.  True when that happened now.
    bool check_gone()
    {
        if (next_ || first_->gone_why().empty()) return false;
        next_ = make_next_ ? make_next_() : make_none_display();
        bool shown = std::string(next_->name()) != "none";
        report_notice("fir: " + first_->gone_why() + "; plots are " + (shown ? "shown in the terminal" : "not shown") +
                      " from now on");
        return true;
    }

    // The plot being drawn goes on in the display that took over, from what it has so far
    // (`drawn`: the canvas holds some of the plot already).  A plot whose key wait has begun is
    // shown there again, whole, and its key wait goes on for a key there; where the display that
    // took over shows nothing (none), the first display has ended that wait itself, as if its
    // window had been closed.
    void take_over(bool drawn)
    {
        if (!canvas_ || (!drawing_ && !key_wait_)) return;
        if (first_->gone_in_key_wait() && !next_->shows_plots()) return;
        next_shows_ = true;
        next_->plot_begins(*canvas_);
        if (drawn) next_->canvas_changed(*canvas_);
        if (key_wait_) finish();
    }

    // The plot is complete: its key wait begins.
    void complete(const Canvas& canvas)
    {
        canvas_ = &canvas;
        key_wait_ = true;
    }
    void finish()
    {
        if (titled_)
            next_->plot_complete(plot_);
        else
            next_->show(*canvas_);
        finished();
    }
    void finished() { drawing_ = false; }

    std::unique_ptr<YieldingDisplay> first_;
    std::function<std::unique_ptr<PlotDisplay>()> make_next_;
    bool hold_;
    std::unique_ptr<PlotDisplay> next_;  // made when the first is gone
    bool next_shows_ = false;            // it shows the plots, from the plot that was drawn then on
    bool drawing_ = false;               // a plot is drawn, before its key wait
    bool key_wait_ = false;              // a plot is complete, until its key
    const Canvas* canvas_ = nullptr;
    Plot plot_;            // the complete plot, for the display that takes over in its key wait
    bool titled_ = false;  // ... when it came with its title (plot_complete, not show)
};

}  // namespace

std::unique_ptr<PlotDisplay> make_fallback_display(std::unique_ptr<YieldingDisplay> first,
                                                   std::function<std::unique_ptr<PlotDisplay>()> make_next, bool hold)
{
    return std::make_unique<FallbackDisplay>(std::move(first), std::move(make_next), hold);
}

PlotDisplay& first_display(PlotDisplay& d)
{
    auto* f = dynamic_cast<FallbackDisplay*>(&d);
    return f ? f->first() : d;
}

}  // namespace platform
