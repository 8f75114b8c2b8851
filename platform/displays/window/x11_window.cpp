// x11_window: the X window behind the plot window (see x11_window.h).
#include "platform/displays/window/x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <initializer_list>

#include "platform/displays/window/sdl_library.h"
#include "platform/displays/window/xlib_library.h"

namespace platform {

X11Window x11_window_of(SDL_Window* window)
{
    X11Window w;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // (Xlib is loaded whenever SDL has opened its x11 driver: see sdl_video.cpp)
    if (window && xlib_loaded() && sdl().GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        w.display = info.info.x11.display;
        w.window = info.info.x11.window;
    }
    return w;
}

void x11_sync(const X11Window& on)
{
    if (on) xlib().Sync(static_cast<Display*>(on.display), False);
}

void x11_black_background(const X11Window& window)
{
    if (!window) return;
    auto* d = static_cast<Display*>(window.display);
    xlib().SetWindowBackground(d, window.window, BlackPixel(d, DefaultScreen(d)));
}

void x11_watch_state(const X11Window& window)
{
    if (!window) return;
    auto* d = static_cast<Display*>(window.display);
    XWindowAttributes a;
    if (xlib().GetWindowAttributes(d, window.window, &a) == 0) return;
    xlib().SelectInput(d, window.window, a.your_event_mask | PropertyChangeMask);
}

bool x11_attention_demanded(const SDL_Event& event, const X11Window& window)
{
    if (!window || event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& e = event.syswm.msg->msg.x11.event;
    if (e.type != PropertyNotify || e.xproperty.window != window.window || e.xproperty.state != PropertyNewValue)
        return false;
    auto* d = static_cast<Display*>(window.display);
    if (e.xproperty.atom != xlib().InternAtom(d, "_NET_WM_STATE", False)) return false;
    Atom wanted = xlib().InternAtom(d, "_NET_WM_STATE_DEMANDS_ATTENTION", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool demanded = false;
    if (xlib().GetWindowProperty(d, window.window, e.xproperty.atom, 0, 64, False, XA_ATOM, &type, &format, &count,
                                 &after, &data) == Success &&
        data && type == XA_ATOM && format == 32) {
        const auto* atoms = reinterpret_cast<const unsigned long*>(data);  // format 32: longs in Xlib
        for (unsigned long i = 0; i < count; i++) demanded = demanded || atoms[i] == wanted;
    }
    if (data) xlib().Free(data);
    return demanded;
}

bool x11_destroyed(const SDL_Event& event, const X11Window& window)
{
    if (!window || event.type != SDL_SYSWMEVENT || !event.syswm.msg ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& e = event.syswm.msg->msg.x11.event;
    return e.type == DestroyNotify && e.xdestroywindow.window == window.window;
}

unsigned long x11_focus(const X11Window& on)
{
    if (!on) return 0;
    Window focus = None;
    int revert = 0;
    xlib().GetInputFocus(static_cast<Display*>(on.display), &focus, &revert);
    return focus;
}

unsigned long x11_key_time(const SDL_Event& event, const X11Window& window)
{
    if (!window || event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return 0;
    const XEvent& e = event.syswm.msg->msg.x11.event;
    return e.type == KeyPress && e.xkey.window == window.window ? e.xkey.time : 0;
}

namespace {

Atom atom(Display* d, const char* name)
{
    return xlib().InternAtom(d, name, False);
}

// A property of `w` that holds one window id; None when it is missing (or `w` is gone).
Window window_property(Display* d, Window w, const char* name)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window value = None;
    if (xlib().GetWindowProperty(d, w, atom(d, name), 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        data && type == XA_WINDOW && format == 32 && count == 1)
        value = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    if (data) xlib().Free(data);
    return value;
}

bool has_property(Display* d, Window w, Atom property)
{
    int count = 0;
    Atom* atoms = xlib().ListProperties(d, w, &count);
    bool found = false;
    for (int i = 0; i < count; i++) found = found || atoms[i] == property;
    if (atoms) xlib().Free(atoms);
    return found;
}

// Whether a window manager that takes requests by EWMH runs: its check window names itself
// (the property left on the root by a manager that has gone names a window that is gone).
bool ewmh_manager(Display* d)
{
    Window check = window_property(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK");
    return check != None && window_property(d, check, "_NET_SUPPORTING_WM_CHECK") == check;
}

// The top-level window that `w` is part of: the client window a window manager manages (it
// carries WM_STATE), else the child of the root.  None when `w` is gone.
Window top_level(Display* d, Window w)
{
    Atom wm_state = atom(d, "WM_STATE");
    for (int depth = 0; w != None && depth < 64; depth++) {
        if (has_property(d, w, wm_state)) return w;
        Window root = None, parent = None, *children = nullptr;
        unsigned int n = 0;
        if (!xlib().QueryTree(d, w, &root, &parent, &children, &n)) return None;
        if (children) xlib().Free(children);
        if (parent == root || parent == None) return w;
        w = parent;
    }
    return None;
}

// Asks the window manager to activate `w` (de-iconify, raise, focus), as an application does:
// the manager may refuse (focus stealing prevention).  `time`: the user's action that asks for
// it, 0 when not known; `current`: the window that is active now.
void request_activation(Display* d, Window w, unsigned long time, Window current)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = atom(d, "_NET_ACTIVE_WINDOW");
    e.xclient.format = 32;
    e.xclient.data.l[0] = 1;  // from an application
    e.xclient.data.l[1] = static_cast<long>(time);
    e.xclient.data.l[2] = static_cast<long>(current);
    xlib().SendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

// Whether `w` can take the focus: it exists and is shown (else XSetInputFocus fails).
bool viewable(Display* d, Window w)
{
    XWindowAttributes a;
    return xlib().GetWindowAttributes(d, w, &a) != 0 && a.map_state == IsViewable;
}

// Gives the focus to `first` if that window is shown, else to `second`, and puts `plot` (None:
// gone) below it; with a window manager by its protocol as well.  False when neither can.
bool focus_terminal(Display* d, Window plot, unsigned long first, unsigned long second, unsigned long time)
{
    for (Window to : {first, second}) {
        if (to == None || to == plot) continue;
        if (to == PointerRoot) {
            xlib().SetInputFocus(d, PointerRoot, RevertToPointerRoot, CurrentTime);
            if (plot != None) xlib().LowerWindow(d, plot);
            xlib().Flush(d);
            return true;
        }
        if (!viewable(d, to)) continue;
        Window top = top_level(d, to);
        bool manager = ewmh_manager(d);
        if (manager && top != None) request_activation(d, top, time, plot);
        xlib().SetInputFocus(d, to, RevertToPointerRoot, CurrentTime);
        if (plot != None && top != None) {
            // just below the terminal: the plot stays in view beside it, above everything else
            XWindowChanges below{};
            below.sibling = top;
            below.stack_mode = Below;
            xlib().ReconfigureWMWindow(d, plot, DefaultScreen(d), CWSibling | CWStackMode, &below);
        } else if (top != None && !manager) {
            xlib().RaiseWindow(d, top);
        }
        xlib().Flush(d);
        return true;
    }
    return false;
}

}  // namespace

void x11_bring_forward(const X11Window& window, unsigned long time)
{
    if (!window) return;
    auto* d = static_cast<Display*>(window.display);
    Window w = window.window;
    Window focus = static_cast<Window>(x11_focus(window));
    xlib().MapRaised(d, w);  // an iconified window is shown again
    if (ewmh_manager(d)) {
        request_activation(d, w, time, focus > PointerRoot ? top_level(d, focus) : None);
    } else if (viewable(d, w)) {
        xlib().SetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
    }
    xlib().Flush(d);
}

bool x11_has_focus(const X11Window& window)
{
    if (!window) return false;
    xlib().Sync(static_cast<Display*>(window.display), False);
    return x11_focus(window) == window.window;
}

void x11_give_back_focus(const X11Window& window, unsigned long first, unsigned long second, unsigned long time)
{
    if (!window) return;
    auto* d = static_cast<Display*>(window.display);
    Window focus = x11_focus(window);
    // The plot window has the focus, or nobody (it was closed while it had it), or the terminal
    // has it already but lies below the plot.  Else the user has moved on, and is left alone.
    bool terminal = focus > PointerRoot && first > PointerRoot && top_level(d, focus) == top_level(d, first);
    if (focus != window.window && focus != None && !terminal) return;
    focus_terminal(d, window.window, first, second, time);
}

void x11_give_back_focus_anew(const char* display_name, unsigned long first, unsigned long second)
{
    std::string no_library;  // (loaded with the window that was lost)
    if (!load_xlib(no_library)) return;
    Display* d = xlib().OpenDisplay(display_name);
    if (!d) return;
    Window focus = None;
    int revert = 0;
    xlib().GetInputFocus(d, &focus, &revert);
    // The plot window went with the connection: where the focus went with it, nobody has it.
    if (focus == None || focus == PointerRoot) focus_terminal(d, None, first, second, CurrentTime);
    xlib().Sync(d, False);
    xlib().CloseDisplay(d);
}

}  // namespace platform
