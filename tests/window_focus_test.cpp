// window focus tests: the real program in a real terminal (xterm) on a real X server, without a
// window manager and with openbox, driven the way a user types (xdotool type, which sends its
// keys to whichever window has the focus).  The plot window comes to the front with the focus at
// every plot; after the plot's key, what the user types next must reach the dialogue without a
// click, in a terminal that is in front again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/require_tool.h"
#include "support/run_command.h"
#include "support/waits.h"
#include "support/x11_client.h"
#include "support/xvfb.h"

namespace {

// A command's standard output (run_command bounds it).
std::string output_of(const std::string& cmd)
{
    return fir_test::run_command(cmd).out;
}

bool eventually(const std::function<bool()>& done, int timeout_ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The X ids of the window manager's clients from bottom to top (_NET_CLIENT_LIST_STACKING).
std::vector<std::string> stacking(const std::string& display)
{
    std::string out = output_of("xprop -display " + display + " -root _NET_CLIENT_LIST_STACKING");
    std::vector<std::string> ids;
    for (std::size_t at = out.find("0x"); at != std::string::npos; at = out.find("0x", at + 2)) {
        std::size_t end = out.find_first_not_of("0123456789abcdefABCDEF", at + 2);
        ids.push_back(std::to_string(std::stoul(out.substr(at, end - at), nullptr, 16)));
    }
    return ids;
}

// Whether window `upper` lies above window `lower` (decimal ids), as the window manager stacks them.
bool above(const std::string& display, const std::string& upper, const std::string& lower)
{
    std::vector<std::string> ids = stacking(display);
    auto u = std::find(ids.begin(), ids.end(), upper), l = std::find(ids.begin(), ids.end(), lower);
    return u != ids.end() && l != ids.end() && u > l;
}

enum class PlotEnd { key, killed };

struct FocusCase {
    const char* name;
    bool windowid;        // the terminal says which window it is (xterm sets WINDOWID)
    bool window_manager;  // openbox manages the windows (else none: the program sets the focus itself)
    PlotEnd end;          // how the first plot ends: its key in the window, or xkill
};

void PrintTo(const FocusCase& c, std::ostream* os) { *os << c.name; }

class WindowFocus : public ::testing::TestWithParam<FocusCase> {
protected:
    void TearDown() override
    {
        for (pid_t* p : {&xterm_, &manager_}) {
            if (*p > 0) {
                kill(*p, SIGKILL);
                waitpid(*p, nullptr, 0);
            }
        }
        server_.stop();
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    fir_test::XServer server_;
    pid_t xterm_ = -1;
    pid_t manager_ = -1;
    std::string dir_;
};

// Every plot brings its window to the front with the focus, also when the window is the last
// plot's, minimised or under a maximised terminal; after the plot's key the terminal is in front
// again with the focus, so that what the user types next reaches the dialogue without a click.
// A window killed with its client (xkill) leaves the focus to the terminal as well.
TEST_P(WindowFocus, EachPlotComesToTheFrontAndAfterItsKeyTheTerminalDoes)
{
    const FocusCase& c = GetParam();
    for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xterm", "/usr/bin/xdotool", "/usr/bin/xprop", "/usr/bin/openbox",
                             "/usr/bin/wmctrl"})
        FIR_REQUIRE_TOOL(tool);
    ASSERT_TRUE(server_.start()) << "no Xvfb";
    char tmpl[] = "/tmp/fir-focus-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    const std::string& display = server_.name();
    const std::string xdo = "env DISPLAY=" + display + " xdotool ";
    if (c.window_manager) {
        manager_ = fork();
        ASSERT_GE(manager_, 0);
        if (manager_ == 0) {
            setenv("DISPLAY", display.c_str(), 1);
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            execl("/usr/bin/openbox", "openbox", static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_TRUE(eventually([&] { return fir_test::run_command("env DISPLAY=" + display + " wmctrl -m").status == 0; },
                               fir_test::kHangMs))
            << "openbox did not start";
    }
    // In the terminal: the program, its plots saved, its status written when it ends.
    std::string script = std::string(c.windowid ? "" : "unset WINDOWID; ") +
                         "\"$0\" --display=window --save-plots=\"$1\" 2>\"$1/err\"; echo $? >\"$1/status\"";
    xterm_ = fork();
    ASSERT_GE(xterm_, 0);
    if (xterm_ == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("LSAN_OPTIONS", "detect_leaks=0", 1);  // the display libraries' leftovers
        unsetenv("WAYLAND_DISPLAY");
        execl("/usr/bin/xterm", "xterm", "-geometry", "80x25+0+0", "-e", "sh", "-c", script.c_str(), FIR_BINARY,
              dir_.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string terminal;
    ASSERT_TRUE(eventually([&] { return !(terminal = output_of(xdo + "search --onlyvisible --class xterm")).empty(); },
                           fir_test::kHangMs))
        << "no xterm";
    terminal = terminal.substr(0, terminal.find('\n'));
    auto focus_is = [&](const std::string& w) {
        return eventually([&] { return output_of(xdo + "getwindowfocus") == w + "\n"; }, fir_test::kHangMs);
    };
    auto terminal_in_front = [&](const std::string& plot) {
        return !c.window_manager || eventually([&] { return above(display, terminal, plot); }, fir_test::kHangMs);
    };
    auto plot_in_front = [&](const std::string& plot) {
        return !c.window_manager || eventually([&] { return above(display, plot, terminal); }, fir_test::kHangMs);
    };
    // The user works in the terminal: a low-pass design, and the key that starts it.
    output_of(xdo + "windowfocus --sync " + terminal);
    output_of(xdo + "type --delay 10 '1\n5\n1\nk'");
    std::string plot;
    ASSERT_TRUE(eventually(
        [&] {
            plot = output_of(xdo + "search --name '^fir: low-pass, length 5, cutoff 1$'");
            return !plot.empty();
        },
        fir_test::kHangMs))
        << "no complete plot in a window";
    plot = plot.substr(0, plot.find('\n'));
    ASSERT_TRUE(focus_is(plot)) << "the plot window does not have the focus";
    EXPECT_TRUE(plot_in_front(plot)) << "the plot window is not in front";
    if (c.end == PlotEnd::killed)
        output_of(xdo + "windowkill " + plot);
    else
        output_of(xdo + "key space");
    // The focus leaves the plot window by itself, for the terminal, which comes to the front.
    ASSERT_TRUE(focus_is(terminal)) << "the terminal does not get the focus back";
    if (c.end == PlotEnd::key) {
        EXPECT_TRUE(terminal_in_front(plot)) << "the plot window stays above the terminal";
    } else {
        // The lost window's plot is shown again in the terminal, and waits there for its key.
        output_of(xdo + "key k");
    }
    // The user makes the terminal fill the screen, and types the next design.
    if (c.window_manager)
        output_of("env DISPLAY=" + display + " wmctrl -i -r " + terminal + " -b add,maximized_vert,maximized_horz");
    output_of(xdo + "type --delay 10 '2\n20\n1.2\nk'");
    EXPECT_TRUE(eventually([&] { return exists(dir_ + "/plot-002.png"); }, fir_test::kHangMs))
        << "the second design never reached the dialogue";
    if (c.end == PlotEnd::key) {
        // The same window shows it, in front of the terminal again, with the focus.
        ASSERT_TRUE(eventually(
            [&] { return !output_of(xdo + "search --name '^fir: high-pass, length 20, cutoff 1.2$'").empty(); },
            fir_test::kHangMs));
        EXPECT_TRUE(focus_is(plot)) << "the second plot's window does not get the focus";
        EXPECT_TRUE(plot_in_front(plot)) << "the second plot is drawn behind the terminal";
        output_of(xdo + "key k");
        ASSERT_TRUE(focus_is(terminal)) << "the terminal does not get the focus back";
        EXPECT_TRUE(terminal_in_front(plot));
    } else {
        // Without the connection, the plots are shown in the terminal, which keeps the focus.
        output_of(xdo + "key k");
    }
    output_of(xdo + "type --delay 10 '0\n'");
    ASSERT_TRUE(eventually([&] { return exists(dir_ + "/status"); }, fir_test::kHangMs)) << "the program did not end";
    std::ifstream status(dir_ + "/status");
    std::string text((std::istreambuf_iterator<char>(status)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "0\n");
    std::ifstream err(dir_ + "/err");
    std::string messages((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_EQ(messages, c.end == PlotEnd::killed ? "fir: lost the connection to the X display " + display +
                                                       "; plots are shown in the terminal from now on\n"
                                                 : "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowFocus,
    ::testing::Values(FocusCase{"to_WINDOWID", true, false, PlotEnd::key},
                      FocusCase{"to_the_window_that_had_it", false, false, PlotEnd::key},
                      FocusCase{"killed_to_WINDOWID", true, false, PlotEnd::killed},
                      FocusCase{"killed_to_the_window_that_had_it", false, false, PlotEnd::killed},
                      FocusCase{"openbox_to_WINDOWID", true, true, PlotEnd::key},
                      FocusCase{"openbox_to_the_window_that_had_it", false, true, PlotEnd::key},
                      FocusCase{"openbox_killed", true, true, PlotEnd::killed}),
    [](const ::testing::TestParamInfo<FocusCase>& i) { return std::string(i.param.name); });

// A window manager that refuses to bring the plot window to the front, and says so by marking
// it as demanding attention: the window's title says that it waits for a key, one line on the
// terminal says so, and a key typed in the terminal (which keeps the focus) ends the wait.
TEST(WindowFocusRefused, TheWindowSaysThatItWaitsAndTheTerminalSaysWhy)
{
    FIR_REQUIRE_TOOL("/usr/bin/Xvfb");
    FIR_REQUIRE_TOOL("/usr/bin/xterm");
    FIR_REQUIRE_TOOL("/usr/bin/xdotool");
    fir_test::XServer server;
    ASSERT_TRUE(server.start()) << "no Xvfb";
    char tmpl[] = "/tmp/fir-focus-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    const std::string& display = server.name();
    const std::string xdo = "env DISPLAY=" + display + " xdotool ";
    std::string script = "\"$0\" --display=window 2>\"$1/err\"; echo $? >\"$1/status\"";
    pid_t xterm = fork();
    ASSERT_GE(xterm, 0);
    if (xterm == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("LSAN_OPTIONS", "detect_leaks=0", 1);
        unsetenv("WAYLAND_DISPLAY");
        execl("/usr/bin/xterm", "xterm", "-e", "sh", "-c", script.c_str(), FIR_BINARY, dir.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string terminal;
    bool started = eventually(
        [&] { return !(terminal = output_of(xdo + "search --onlyvisible --class xterm")).empty(); }, fir_test::kHangMs);
    std::string why;
    pid_t manager = started ? fir_test::start_refusing_window_manager(display, why) : -1;
    bool pretended = manager > 0;
    if (pretended) {
        terminal = terminal.substr(0, terminal.find('\n'));
        output_of(xdo + "windowfocus --sync " + terminal);
        output_of(xdo + "type --delay 10 '1\n5\n1\nk'");
    }
    std::string plot;
    bool waiting = pretended && eventually(
                                    [&] {
                                        plot = output_of(xdo + "search --name "
                                                               "'^fir: low-pass, length 5, cutoff 1 \\(waiting for a key\\)$'");
                                        return !plot.empty();
                                    },
                                    fir_test::kHangMs);
    if (waiting) {
        EXPECT_EQ(output_of(xdo + "getwindowfocus"), terminal + "\n");
        output_of(xdo + "type --delay 10 'k'");
        // back at the menu, the program ends
        output_of(xdo + "type --delay 10 '0\n'");
    }
    bool ended = waiting && eventually([&] { return exists(dir + "/status"); }, fir_test::kHangMs);
    std::ifstream err(dir + "/err");
    std::string messages((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    for (pid_t p : {xterm, manager}) {
        if (p <= 0) continue;
        kill(p, SIGKILL);
        waitpid(p, nullptr, 0);
    }
    server.stop();
    std::system(("rm -rf '" + dir + "'").c_str());
    ASSERT_TRUE(started) << "no xterm";
    ASSERT_TRUE(pretended) << why;
    ASSERT_TRUE(waiting) << "no plot window that says it waits for a key";
    ASSERT_TRUE(ended) << "the key in the terminal did not end the plot";
    EXPECT_EQ(messages,
              "fir: the window manager keeps the plot window from the front; it waits for a key, here or in the "
              "window\n");
}

// tmux attached from a second terminal: xterm A starts the session (so WINDOWID in its panes is
// A's), xterm B attaches to it, and A switches to another session.  The user types in B; after
// the plot's key the focus goes back to B, the window that had it before the plot, not to A,
// whose WINDOWID is stale: the next design's keys land in the program's pane.
TEST(WindowFocusTmux, AfterThePlotTheKeysGoToTheTerminalTheUserTypedIn)
{
    for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xterm", "/usr/bin/xdotool", "/usr/bin/openbox", "/usr/bin/wmctrl",
                             "/usr/bin/tmux"})
        FIR_REQUIRE_TOOL(tool);
    fir_test::XServer server;
    ASSERT_TRUE(server.start()) << "no Xvfb";
    char tmpl[] = "/tmp/fir-focus-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    const std::string& display = server.name();
    const std::string xdo = "env DISPLAY=" + display + " xdotool ";
    const std::string tmux = "tmux -S '" + dir + "/socket' -f /dev/null ";
    std::vector<pid_t> children;
    auto start = [&](std::vector<std::string> argv) {
        pid_t pid = fork();
        if (pid == 0) {
            setenv("DISPLAY", display.c_str(), 1);
            setenv("LSAN_OPTIONS", "detect_leaks=0", 1);
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("TMUX");
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 2);
            std::vector<char*> args;
            for (std::string& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        children.push_back(pid);
        return pid;
    };
    auto cleanup = [&] {
        fir_test::run_command(tmux + "kill-server");
        for (pid_t p : children) {
            kill(p, SIGKILL);
            waitpid(p, nullptr, 0);
        }
        server.stop();
        std::system(("rm -rf '" + dir + "'").c_str());
    };
    start({"/usr/bin/openbox"});
    bool managed = eventually([&] { return fir_test::run_command("env DISPLAY=" + display + " wmctrl -m").status == 0; },
                              fir_test::kHangMs);
    // A: the session whose pane runs the program once a line is typed in it.
    std::string pane = "read x; '" + std::string(FIR_BINARY) + "' --display=window --save-plots='" + dir + "' 2>'" + dir +
                       "/err'; echo $? >'" + dir + "/status'; read y";
    pid_t a = start({"/usr/bin/xterm", "-geometry", "80x25+0+0", "-title", "A", "-e", "tmux", "-S", dir + "/socket", "-f",
                     "/dev/null", "new-session", "-s", "tA", "sh", "-c", pane});
    auto window_named = [&](const char* title, std::string& id) {
        return eventually(
            [&] {
                id = output_of(xdo + "search --onlyvisible --name '^" + std::string(title) + "$'");
                id = id.substr(0, id.find('\n'));
                return !id.empty();
            },
            fir_test::kHangMs);
    };
    std::string window_a, window_b;
    bool a_up = managed && window_named("A", window_a);
    bool other = a_up && fir_test::run_command(tmux + "new-session -d -s tB").status == 0;
    // B attaches to A's session.
    if (other) start({"/usr/bin/xterm", "-geometry", "80x25+100+100", "-title", "B", "-e", "tmux", "-S", dir + "/socket",
                      "-f", "/dev/null", "attach", "-t", "tA"});
    bool b_up = other && window_named("B", window_b) &&
                eventually(
                    [&] {
                        std::string clients = output_of(tmux + "list-clients");
                        return std::count(clients.begin(), clients.end(), '\n') == 2;
                    },
                    fir_test::kHangMs);
    // A switches to the other session: its client is the one xterm A started.
    bool switched = false;
    if (b_up) {
        std::string clients = output_of(tmux + "list-clients -F '#{client_tty} #{client_pid}'");
        for (std::size_t at = 0; at < clients.size();) {
            std::size_t end = clients.find('\n', at);
            std::string line = clients.substr(at, end - at);
            at = end == std::string::npos ? clients.size() : end + 1;
            std::string tty = line.substr(0, line.find(' '));
            std::string pid = line.substr(line.find(' ') + 1);
            // the parent's pid is the second field after the command's name, which holds blanks
            std::ifstream stat("/proc/" + pid + "/stat");
            std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
            std::size_t name_end = text.rfind(')');
            std::string state, parent;
            if (name_end != std::string::npos) std::istringstream(text.substr(name_end + 1)) >> state >> parent;
            if (parent == std::to_string(a))
                switched = fir_test::run_command(tmux + "switch-client -c " + tty + " -t tB").status == 0;
        }
    }
    // The user types in B: the program starts, and a design whose plot opens in a window.
    std::string plot;
    bool plotted = false;
    if (switched) {
        output_of(xdo + "windowfocus --sync " + window_b);
        output_of(xdo + "type --delay 20 '\n1\n5\n1\nk'");
        plotted = eventually(
            [&] {
                plot = output_of(xdo + "search --name '^fir: low-pass, length 5, cutoff 1$'");
                plot = plot.substr(0, plot.find('\n'));
                return !plot.empty() && output_of(xdo + "getwindowfocus") == plot + "\n";
            },
            fir_test::kHangMs);
    }
    bool back_to_b = false, second = false, ended = false;
    if (plotted) {
        output_of(xdo + "key space");
        back_to_b = eventually([&] { return output_of(xdo + "getwindowfocus") == window_b + "\n"; }, fir_test::kHangMs);
        // the next design, typed without a click, reaches the program
        output_of(xdo + "type --delay 20 '2\n20\n1.2\nk'");
        second = eventually([&] { return exists(dir + "/plot-002.png"); }, fir_test::kHangMs);
        output_of(xdo + "key k");
        eventually([&] { return output_of(xdo + "getwindowfocus") == window_b + "\n"; }, fir_test::kHangMs);
        output_of(xdo + "type --delay 20 '0\n'");
        ended = eventually([&] { return exists(dir + "/status"); }, fir_test::kHangMs);
    }
    std::string focus = output_of(xdo + "getwindowfocus");
    cleanup();
    ASSERT_TRUE(managed) << "openbox did not start";
    ASSERT_TRUE(a_up) << "no xterm A";
    ASSERT_TRUE(b_up) << "xterm B did not attach";
    ASSERT_TRUE(switched) << "A did not switch to the other session";
    ASSERT_TRUE(plotted) << "no plot window with the focus";
    EXPECT_TRUE(back_to_b) << "the focus went to " << focus << ", not to B (" << window_b << "; A is " << window_a << ")";
    EXPECT_TRUE(second) << "the next design's keys did not reach the program";
    EXPECT_TRUE(ended) << "the program did not end";
}

}  // namespace
