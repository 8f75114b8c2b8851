// fallback_display: a display that hands the plots on to another once it can show no more (a
// window whose server has gone, or on which no window opens).  The display it wraps only says
// that it is gone and why; this one says so to the user in one line, makes the display that
// takes over, moves the plot being drawn or waiting for its key to it, and sends it every plot
// from then on.  Messages written during a plot are held for the screen after it, whichever
// display shows the plot.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/displays/display.h"

namespace platform {

// A display that may stop being able to show plots for good.
class YieldingDisplay : public PlotDisplay {
public:
    // Empty while the display can show plots; once it cannot, why not, in words for the user
    // ("lost the connection to the X display :1").  It stays so.
    virtual const std::string& gone_why() const = 0;
    // It went during a plot's key wait: it ends that wait itself, as if its window had been
    // closed.  The fallback display then shows that plot again, whole, in the display that
    // takes over, and the wait goes on for a key there (the one it ended is not heeded); where
    // that display shows nothing (none), the wait ends.  Otherwise the plot being drawn moves on.
    virtual bool gone_in_key_wait() const = 0;
};

// `hold`: hold messages during a plot (the dialogue is on a terminal, whose menu clears the
// screen after the plot).  `make_next`: what shows the plots once `first` is gone.
std::unique_ptr<PlotDisplay> make_fallback_display(std::unique_ptr<YieldingDisplay> first,
                                                   std::function<std::unique_ptr<PlotDisplay>()> make_next, bool hold);

// The display that shows the plots until it gives way, when `d` is a fallback display; else `d`.
PlotDisplay& first_display(PlotDisplay& d);

}  // namespace platform
