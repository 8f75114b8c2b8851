// xlib_library: Xlib and libXau loaded at their first use (see xlib_library.h).
#include "platform/displays/window/xlib_library.h"

#include "platform/system/shared_library.h"

namespace platform {

namespace {

XlibLibrary xlib_table;
XauLibrary xau_table;
bool xlib_ok = false;

}  // namespace

bool load_xlib(std::string& why)
{
    static std::string failure;
    static const bool loaded = [] {
        XlibLibrary t;
        bool ok = load_library("libX11.so.6",
                               {library_function("XSetErrorHandler", t.SetErrorHandler),
                                library_function("XSetIOErrorHandler", t.SetIOErrorHandler),
                                library_function("XSetIOErrorExitHandler", t.SetIOErrorExitHandler),
                                library_function("XSync", t.Sync), library_function("XFlush", t.Flush),
                                library_function("XSetWindowBackground", t.SetWindowBackground),
                                library_function("XGetInputFocus", t.GetInputFocus),
                                library_function("XSetInputFocus", t.SetInputFocus),
                                library_function("XGetWindowAttributes", t.GetWindowAttributes),
                                library_function("XSelectInput", t.SelectInput),
                                library_function("XOpenDisplay", t.OpenDisplay),
                                library_function("XCloseDisplay", t.CloseDisplay), library_function("XFree", t.Free),
                                library_function("XGetWindowProperty", t.GetWindowProperty),
                                library_function("XListProperties", t.ListProperties),
                                library_function("XInternAtom", t.InternAtom),
                                library_function("XSendEvent", t.SendEvent),
                                library_function("XQueryTree", t.QueryTree),
                                library_function("XMapRaised", t.MapRaised),
                                library_function("XRaiseWindow", t.RaiseWindow),
                                library_function("XLowerWindow", t.LowerWindow),
                                library_function("XReconfigureWMWindow", t.ReconfigureWMWindow)},
                               failure);
        if (ok) xlib_table = t;
        return ok;
    }();
    if (!loaded) why = failure;
    xlib_ok = loaded;
    return loaded;
}

bool load_xau(std::string& why)
{
    static std::string failure;
    static const bool loaded = [] {
        XauLibrary t;
        bool ok = load_library("libXau.so.6",
                               {library_function("XauGetBestAuthByAddr", t.GetBestAuthByAddr),
                                library_function("XauDisposeAuth", t.DisposeAuth)},
                               failure);
        if (ok) xau_table = t;
        return ok;
    }();
    if (!loaded) why = failure;
    return loaded;
}

const XlibLibrary& xlib() { return xlib_table; }
const XauLibrary& xau() { return xau_table; }
bool xlib_loaded() { return xlib_ok; }

}  // namespace platform
