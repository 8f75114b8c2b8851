// window_events: what SDL's queue holds for the plot window, read in one pass: whether it was
// closed (by the user, or destroyed by another client), resized, exposed, given the focus, marked
// by the window manager as demanding attention (its activation refused), and
// whether a key was pressed in it (one key, once: not its auto-repeat, nor a modifier alone).
#pragma once

#include <cstdint>

#include "platform/displays/window/x11_window.h"

namespace platform {

struct WindowEvents {
    bool closed = false, resized = false, exposed = false, focus_gained = false;
    bool attention = false;       // the window manager refused to bring it forward (X11)
    bool key = false;             // a key was pressed in the window
    unsigned long key_time = 0;   // the X time of the last key pressed in it (0: none seen)
};

// Takes every pending event off SDL's queue (SDL must be loaded and its video open).  `id`: the
// window's SDL id; `x11`: its X window, empty on another driver.
WindowEvents poll_window_events(std::uint32_t id, const X11Window& x11);

}  // namespace platform
