// x11_client: WM_DELETE_WINDOW sent to a window, and a stand-in for a refusing window manager,
// through a libX11 loaded with dlopen.
#include "support/x11_client.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fir_test {

bool ask_window_to_close(const std::string& display, unsigned long window, std::string& why)
{
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11) {
        why = "libX11 is not available";
        return false;
    }
    auto open_display = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
    auto intern_atom = reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(dlsym(x11, "XInternAtom"));
    auto send_event = reinterpret_cast<Status (*)(Display*, Window, Bool, long, XEvent*)>(dlsym(x11, "XSendEvent"));
    auto sync = reinterpret_cast<int (*)(Display*, Bool)>(dlsym(x11, "XSync"));
    auto close_display = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XCloseDisplay"));
    if (!open_display || !intern_atom || !send_event || !sync || !close_display) {
        why = "libX11 lacks a function";
        return false;
    }
    Display* d = open_display(display.c_str());
    if (!d) {
        why = "cannot open the X display " + display;
        return false;
    }
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = intern_atom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(intern_atom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    send_event(d, window, False, NoEventMask, &e);
    sync(d, False);
    close_display(d);
    return true;
}

pid_t start_refusing_window_manager(const std::string& display, std::string& why)
{
    // Loaded before the fork: the child only calls what is resolved already.
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11) {
        why = "libX11 is not available";
        return -1;
    }
    auto open_display = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
    auto intern_atom = reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(dlsym(x11, "XInternAtom"));
    auto root_window = reinterpret_cast<Window (*)(Display*)>(dlsym(x11, "XDefaultRootWindow"));
    auto change_property = reinterpret_cast<int (*)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int)>(
        dlsym(x11, "XChangeProperty"));
    auto select_input = reinterpret_cast<int (*)(Display*, Window, long)>(dlsym(x11, "XSelectInput"));
    auto next_event = reinterpret_cast<int (*)(Display*, XEvent*)>(dlsym(x11, "XNextEvent"));
    auto flush = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XFlush"));
    auto sync = reinterpret_cast<int (*)(Display*, Bool)>(dlsym(x11, "XSync"));
    if (!open_display || !intern_atom || !root_window || !change_property || !select_input || !next_event || !flush ||
        !sync) {
        why = "libX11 lacks a function";
        return -1;
    }
    int ready[2];
    if (pipe(ready) != 0) {
        why = std::string("pipe: ") + std::strerror(errno);
        return -1;
    }
    pid_t pid = fork();
    if (pid < 0) {
        why = std::string("fork: ") + std::strerror(errno);
        close(ready[0]);
        close(ready[1]);
        return -1;
    }
    if (pid == 0) {
        close(ready[0]);
        auto say = [&](const std::string& text) {
            std::string line = text + "\n";
            ssize_t written = write(ready[1], line.data(), line.size());
            (void)written;
        };
        Display* d = open_display(display.c_str());
        if (!d) {
            say("cannot open the X display " + display);
            _exit(1);
        }
        Window root = root_window(d);
        // A window's activation is asked of the manager by a message sent to the root.
        select_input(d, root, SubstructureNotifyMask);
        long value = static_cast<long>(root);  // format 32 properties are longs in Xlib
        change_property(d, root, intern_atom(d, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&value), 1);
        Atom active = intern_atom(d, "_NET_ACTIVE_WINDOW", False);
        Atom state = intern_atom(d, "_NET_WM_STATE", False);
        long attention = static_cast<long>(intern_atom(d, "_NET_WM_STATE_DEMANDS_ATTENTION", False));
        sync(d, False);
        say("");
        close(ready[1]);
        for (;;) {
            XEvent e;
            next_event(d, &e);  // (the connection's loss ends the process: Xlib's default)
            if (e.type != ClientMessage || e.xclient.message_type != active) continue;
            change_property(d, e.xclient.window, state, XA_ATOM, 32, PropModeAppend,
                            reinterpret_cast<const unsigned char*>(&attention), 1);
            flush(d);
        }
    }
    close(ready[1]);
    std::string answer;
    char c = 0;
    while (read(ready[0], &c, 1) == 1 && c != '\n') answer += c;
    close(ready[0]);
    if (!answer.empty() || c != '\n') {
        why = answer.empty() ? "the stand-in window manager did not start" : answer;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

}  // namespace fir_test
