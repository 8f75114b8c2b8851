// display_server_probe: whether a window could open, found out cheaply and within a bound, without
// SDL.  The X server named by DISPLAY is sent its connection setup (with the user's authorization
// cookie, as Xlib would send it) and its reply is awaited; the Wayland compositor named by
// WAYLAND_DISPLAY is sent one sync request and its reply is awaited; then both are disconnected.
// Both are asked at once, so a server that accepts the connection and never answers (a stopped
// or frozen server, a stuck forwarding) costs the bound and no more.
#pragma once

#include "platform/displays/display_backends.h"

namespace platform {

// How long the probe waits for the servers' answers, in milliseconds.
constexpr int display_probe_timeout_ms = 1000;

// Asks now.
DisplayServers probe_display_servers(const Environment& env, int timeout_ms = display_probe_timeout_ms);

// display_servers() and release_probe_connection(), which this probe answers: display_backends.h.

}  // namespace platform
