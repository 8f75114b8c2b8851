// x11_client: what a window manager would do to a window, for tests that run a real X server
// without one: ask the window to close (the WM_DELETE_WINDOW message a close button sends), or
// run and refuse everything.
// libX11 is loaded at run time, so the tests link no X library of their own.
#pragma once

#include <sys/types.h>

#include <string>

namespace fir_test {

// Sends WM_DELETE_WINDOW to `window` on the X display `display`.  False (with the reason in
// `why`) when the display or libX11 cannot be opened.
bool ask_window_to_close(const std::string& display, unsigned long window, std::string& why);

// Starts a stand-in for a window manager that refuses every window's activation, as one that
// stops focus stealing does: the root names itself as the manager's check window
// (_NET_SUPPORTING_WM_CHECK), and a child process answers each _NET_ACTIVE_WINDOW request by
// marking the window as demanding attention (_NET_WM_STATE_DEMANDS_ATTENTION), granting
// nothing.  Returns the child's pid, which the caller kills (SIGKILL) and reaps; -1, with the
// reason in `why`, when libX11 or the display cannot be opened.  The child is listening when
// this returns.
pid_t start_refusing_window_manager(const std::string& display, std::string& why);

}  // namespace fir_test
