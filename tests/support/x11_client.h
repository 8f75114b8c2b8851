// x11_client: what a window manager would do to a window, for tests that run a real X server
// without one: ask the window to close (the WM_DELETE_WINDOW message a close button sends).
// libX11 is loaded at run time, so the tests link no X library of their own.
#pragma once

#include <string>

namespace fir_test {

// Sends WM_DELETE_WINDOW to `window` on the X display `display`.  False (with the reason in
// `why`) when the display or libX11 cannot be opened.
bool ask_window_to_close(const std::string& display, unsigned long window, std::string& why);

}  // namespace fir_test
