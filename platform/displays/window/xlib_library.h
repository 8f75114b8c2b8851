// xlib_library: Xlib and libXau, loaded when they are first needed rather than at the program's
// start: Xlib when the window display opens on an X server (SDL loads the same library and so
// shares its error handlers), libXau when the probe reads the X authority file.  Included only
// where Xlib's own calls are made, so that Xlib's macros stay out of every other file.
#pragma once

#include <X11/Xauth.h>
#include <X11/Xlib.h>

#include <string>

namespace platform {

struct XlibLibrary {
    decltype(&XSetErrorHandler) SetErrorHandler = nullptr;
    decltype(&XSetIOErrorHandler) SetIOErrorHandler = nullptr;
    decltype(&XSetIOErrorExitHandler) SetIOErrorExitHandler = nullptr;
    decltype(&XSync) Sync = nullptr;
    decltype(&XFlush) Flush = nullptr;
    decltype(&XSetWindowBackground) SetWindowBackground = nullptr;
    decltype(&XGetInputFocus) GetInputFocus = nullptr;
    decltype(&XSetInputFocus) SetInputFocus = nullptr;
    decltype(&XGetWindowAttributes) GetWindowAttributes = nullptr;
    decltype(&XSelectInput) SelectInput = nullptr;
    decltype(&XOpenDisplay) OpenDisplay = nullptr;
    decltype(&XCloseDisplay) CloseDisplay = nullptr;
    decltype(&XFree) Free = nullptr;
    decltype(&XGetWindowProperty) GetWindowProperty = nullptr;
    decltype(&XListProperties) ListProperties = nullptr;
    decltype(&XInternAtom) InternAtom = nullptr;
    decltype(&XSendEvent) SendEvent = nullptr;
    decltype(&XQueryTree) QueryTree = nullptr;
    decltype(&XMapRaised) MapRaised = nullptr;
    decltype(&XRaiseWindow) RaiseWindow = nullptr;
    decltype(&XLowerWindow) LowerWindow = nullptr;
    decltype(&XReconfigureWMWindow) ReconfigureWMWindow = nullptr;
};

struct XauLibrary {
    decltype(&XauGetBestAuthByAddr) GetBestAuthByAddr = nullptr;
    decltype(&XauDisposeAuth) DisposeAuth = nullptr;
};

// Load the library (the first call; later ones answer the same).  False with the reason.
bool load_xlib(std::string& why);
bool load_xau(std::string& why);
// Their functions, once loaded; xlib_loaded says whether Xlib is.
const XlibLibrary& xlib();
const XauLibrary& xau();
bool xlib_loaded();

}  // namespace platform
