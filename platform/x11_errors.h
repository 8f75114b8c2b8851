// x11_errors: the program's answer to errors on its connection to an X server.
#pragma once

namespace platform {

// Xlib's own handlers end the process with exit(1), on a protocol error (a window destroyed by
// another client) and when the connection to the server is lost; exit() then runs the static
// destructors, whose SDL calls wait forever on the dead connection, with the terminal still in
// raw mode.  These handlers ignore a protocol error instead (the window is as good as gone),
// and on a lost connection restore the terminal, say so on standard error and end at once.
// `display_name`: the server's name for the message.
void install_x11_error_handlers(const char* display_name);

}  // namespace platform
