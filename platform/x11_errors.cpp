// x11_errors: handlers for Xlib's protocol and connection errors (see x11_errors.h).  Kept apart
// from the window display so that Xlib's macros stay out of every other file.
#include "platform/x11_errors.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/restorer.h"

namespace platform {

namespace {

char lost_message[200];

int ignore_protocol_error(::Display*, XErrorEvent*)
{
    return 0;
}

int connection_lost(::Display*)
{
    restorer::restore_now();
    ssize_t ignored = write(2, lost_message, std::strlen(lost_message));
    (void)ignored;
    _exit(1);
}

}  // namespace

void install_x11_error_handlers(const char* display_name)
{
    std::snprintf(lost_message, sizeof lost_message, "fir: lost the connection to the X display %s\n",
                  display_name ? display_name : "");
    XSetErrorHandler(ignore_protocol_error);
    XSetIOErrorHandler(connection_lost);
}

}  // namespace platform
