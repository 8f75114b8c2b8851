// faults: the real program under what goes wrong around it.  Signals at a number entry, at a key
// wait and inside the terminal's alternate screen while a plot waits for its key; the plot window
// closed, keyed or destroyed, and its display server gone; forced displays that cannot open; plot
// directories that cannot be written, at start-up and later; hostile input (overlong lines, a
// million digits, numbers beyond a float or a short, NUL bytes, invalid UTF-8, the end of the
// input in the middle of a word); a stop and a continue from the shell during a key wait.
// Whatever happens, the program must not crash or hang, and the terminal must be left with its
// modes, its colours, its normal screen and its cursor as they were.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/restorer.h"
#include "support/dialogue_texts.h"
#include "support/fake_display_server.h"
#include "support/pty_session.h"
#include "support/require_tool.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "support/transcript.h"
#include "support/vterm_screen.h"
#include "support/waits.h"
#include "support/x11_client.h"
#include "support/xvfb.h"

using namespace fir_test;

namespace {

const char* const kFir = FIR_BINARY;

// Polls `done` while reading the program's output, for conditions that output alone does not
// announce (the terminal's modes, a window on the X server).
bool wait_until(PtySession& s, const std::function<bool()>& done, int timeout_ms)
{
    return s.poll_until(done, timeout_ms);
}

bool canonical(const PtySession& s)
{
    auto m = s.local_modes();
    return m && (*m & ICANON) && (*m & ECHO);
}

bool raw(const PtySession& s)
{
    auto m = s.local_modes();
    return m && !(*m & ICANON) && !(*m & ECHO);
}

// Everything a user would check on the terminal the program has left.
void expect_terminal_restored(PtySession& s)
{
    EXPECT_TRUE(canonical(s)) << "modes 0" << std::oct << s.local_modes().value_or(0);
    VtermScreen end = replay(s.output());
    EXPECT_FALSE(end.altscreen()) << "still in the alternate screen";
    EXPECT_TRUE(end.cursor_visible()) << "cursor left hidden";
    EXPECT_TRUE(end.default_background()) << "background colour left set: " << tail(s.output());
    EXPECT_TRUE(end.default_foreground()) << "foreground colour left set";
    // The red of the plot frame, when there was one, is reset after its last use.
    const std::string& out = s.output();
    std::size_t red = out.rfind("\x1b[41m");
    if (red != std::string::npos) {
        EXPECT_NE(out.find("\x1b[0m", red), std::string::npos) << tail(out);
    }
}

// One low-pass design typed ahead at the menu; returns at its parameter key wait.
void to_parameter_key(PtySession& s)
{
    s.send("1 5 1\r");
    ASSERT_TRUE(s.wait_for_row(14, rtrim(kLowKey))) << s.screen();
    ASSERT_TRUE(wait_until(s, [&] { return raw(s); }, kHangMs)) << "no raw mode at the key wait";
}

// From the parameter key wait to the plot's key wait, the plot on the terminal's alternate screen.
void to_plot_key_in_terminal(PtySession& s)
{
    std::size_t mark = s.output().size();
    s.send("k");
    ASSERT_TRUE(s.wait_for_output("\x1b[?1049h", kHangMs, mark)) << tail(s.output());
    ASSERT_TRUE(wait_until(s, [&] { return raw(s); }, kHangMs)) << "no key wait after the plot";
}

// ---- signals ----

enum class Where { number_entry, parameter_key, plot_key };

struct SignalCase {
    const char* name;
    int sig;
    Where where;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class FaultsSignals : public ::testing::TestWithParam<SignalCase> {};

// With plots in the terminal (symbols), after a first plot has turned the console red.
TEST_P(FaultsSignals, DiesOfTheSignalAndLeavesTheTerminalAsItWas)
{
    const SignalCase& c = GetParam();
    PtySession s({kFir, "--display=terminal"});
    ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt)) << s.screen();
    to_parameter_key(s);
    to_plot_key_in_terminal(s);
    s.send("k");
    ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt, kHangMs)) << s.screen();
    ASSERT_TRUE(replay(s.output()).default_background() == false) << "the console is not red after a plot";

    switch (c.where) {
    case Where::number_entry:
        s.send("1\r");
        ASSERT_TRUE(s.wait_for_row(6, rtrim(kLowLength))) << s.screen();
        ASSERT_TRUE(wait_until(s, [&] { return canonical(s); }, kHangMs)) << "no number entry";
        break;
    case Where::parameter_key:
        to_parameter_key(s);
        break;
    case Where::plot_key:
        to_parameter_key(s);
        to_plot_key_in_terminal(s);
        ASSERT_TRUE(replay(s.output()).altscreen());
        break;
    }
    if (c.sig == SIGINT)
        s.send("\x03");  // Ctrl-C: the terminal sends it
    else
        kill(s.pid(), c.sig);
    auto status = s.wait_exit(kHangMs);
    ASSERT_TRUE(status.has_value()) << "still running after the signal";
    EXPECT_EQ(*status, 128 + c.sig);
    expect_terminal_restored(s);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FaultsSignals,
    ::testing::Values(SignalCase{"SIGINT_at_a_number_entry", SIGINT, Where::number_entry},
                      SignalCase{"SIGTERM_at_a_number_entry", SIGTERM, Where::number_entry},
                      SignalCase{"SIGHUP_at_a_number_entry", SIGHUP, Where::number_entry},
                      SignalCase{"SIGINT_at_the_parameter_key", SIGINT, Where::parameter_key},
                      SignalCase{"SIGTERM_at_the_parameter_key", SIGTERM, Where::parameter_key},
                      SignalCase{"SIGHUP_at_the_parameter_key", SIGHUP, Where::parameter_key},
                      SignalCase{"SIGINT_at_the_plot_key", SIGINT, Where::plot_key},
                      SignalCase{"SIGTERM_at_the_plot_key", SIGTERM, Where::plot_key},
                      SignalCase{"SIGHUP_at_the_plot_key", SIGHUP, Where::plot_key},
                      SignalCase{"SIGQUIT_at_the_plot_key", SIGQUIT, Where::plot_key},
                      SignalCase{"SIGUSR1_at_the_plot_key", SIGUSR1, Where::plot_key},
                      SignalCase{"SIGUSR2_at_a_number_entry", SIGUSR2, Where::number_entry},
                      SignalCase{"SIGALRM_at_the_plot_key", SIGALRM, Where::plot_key},
                      SignalCase{"SIGALRM_at_the_parameter_key", SIGALRM, Where::parameter_key}),
    [](const ::testing::TestParamInfo<SignalCase>& i) { return std::string(i.param.name); });

// A fault the program raises itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL) is the address
// sanitizer's to report in a sanitized build, whichever compiler made it: its handler says
// where.  In a plain build the restorer takes it as it takes the signals from outside.
TEST(FaultsOwnFaults, AreLeftToTheSanitizerInASanitizedBuild)
{
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int wrong = 0;
        for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
            struct sigaction found {}, now {}, hup {};
            sigaction(sig, nullptr, &found);
            platform::restorer::install();
            sigaction(sig, nullptr, &now);
            sigaction(SIGHUP, nullptr, &hup);
#ifdef FIR_TEST_SANITIZED
            if (now.sa_sigaction != found.sa_sigaction || now.sa_handler == hup.sa_handler) wrong++;
#else
            if (now.sa_handler != hup.sa_handler) wrong++;
#endif
        }
        _exit(wrong);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "signals taken from the sanitizer, or left to it in a plain build";
}

// ---- the window on a real X server ----

// In the sanitizer build the program's leak check reports what the display server's client
// libraries keep after SDL has unloaded them; the release build ignores this.
const std::pair<std::string, std::string> kNoLeakCheck{"LSAN_OPTIONS", "detect_leaks=0"};

enum class WindowAction { closed, key, destroyed, killed, server_gone };

struct WindowCase {
    const char* name;
    WindowAction action;
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class FaultsWindow : public ::testing::TestWithParam<WindowCase> {};

// The text of the screen's top `rows` rows, as one line: a message wrapped over them.
std::string top_rows(const PtySession& s, int rows)
{
    std::string text;
    for (int r = 1; r <= rows; r++) text += s.row_full(r);
    return rtrim(text);
}

// The plot window's X id, found by the start of its title; 0 when there is none.
unsigned long plot_window(const std::string& xdo)
{
    return std::strtoul(run_command(xdo + "search --name '^fir'").out.c_str(), nullptr, 10);
}

// A plot in a window waits for its key; what happens to the window ends that wait, and the
// dialogue goes on to a normal end: the next plot in a new window.  With the connection lost
// (the server gone, or the window killed with its client) the plot is shown again in the
// terminal and waits there for its key, and the plots after it too; one line says so, on the
// menu's screen after that plot, where the user sees it.
TEST_P(FaultsWindow, EndsThePlotsKeyWaitAndTheDialogueGoesOn)
{
    const WindowCase& c = GetParam();
    XServer x;
    FIR_REQUIRE_TOOL("/usr/bin/Xvfb");
    FIR_REQUIRE_TOOL("/usr/bin/xdotool");
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    const std::string xdo = "env DISPLAY=" + x.name() + " xdotool ";

    PtySession s({kFir, "--display=window"}, {{"DISPLAY", x.name()}, kNoLeakCheck});
    ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt, kHangMs)) << s.screen();
    to_parameter_key(s);
    s.send("k");
    unsigned long window = 0;
    ASSERT_TRUE(wait_until(s, [&] { return (window = plot_window(xdo)) != 0; }, kHangMs)) << "no window";
    ASSERT_TRUE(wait_until(s, [&] { return raw(s); }, kHangMs)) << "no key wait after the plot";
    // It waits (in raw mode, above), and its title names the design.
    ASSERT_NE(s.row(24), kMenuPrompt);
    EXPECT_EQ(run_command(xdo + "getwindowname " + std::to_string(window)).out, "fir: low-pass, length 5, cutoff 1\n");

    std::string why;
    const bool lost = c.action == WindowAction::server_gone || c.action == WindowAction::killed;
    const std::size_t before = s.output().size();
    switch (c.action) {
    case WindowAction::closed:
        ASSERT_TRUE(ask_window_to_close(x.name(), window, why)) << why;
        break;
    case WindowAction::key:
        run_command(xdo + "key --window " + std::to_string(window) + " space");
        break;
    case WindowAction::destroyed:
        // Another client destroys the window under the program (xkill-like tools, a crashed
        // window manager's cleanup): as good as closed.
        run_command(xdo + "windowclose " + std::to_string(window));
        break;
    case WindowAction::killed:
        // xkill and the like: the server closes the program's connection with the window
        run_command(xdo + "windowkill " + std::to_string(window));
        break;
    case WindowAction::server_gone:
        x.stop();
        break;
    }
    if (lost) {
        // The plot again, in the terminal, waiting for its key there: the menu is not back yet.
        ASSERT_TRUE(s.wait_for_output("\x1b[?1049h", kHangMs, before)) << "the plot is not in the terminal\n"
                                                                         << s.screen();
        ASSERT_TRUE(wait_until(s, [&] { return raw(s); }, kHangMs)) << "no key wait after the plot";
        EXPECT_EQ(s.output().find(kMenuPrompt, before), std::string::npos) << tail(s.output());
        s.send("k");
    }
    // Otherwise the window ends the wait itself: no key on the terminal.
    if (!s.wait_for_row(24, kMenuPrompt, kHangMs)) {
        auto status = s.wait_exit(0);
        if (status)
            ADD_FAILURE() << "the program ended with status " << *status << ": " << tail(s.output());
        else
            ADD_FAILURE() << "the plot still waits:\n" << s.screen();
        expect_terminal_restored(s);
        return;
    }
    const std::string lost_line = "fir: lost the connection to the X display " + x.name() +
                                  "; plots are shown in the terminal from now on";
    if (lost) {
        EXPECT_EQ(count(s.output(), lost_line), 1u) << tail(s.output());
        EXPECT_EQ(top_rows(s, 2), lost_line) << s.screen();
    } else {
        // The window that was closed is not shown again; a window that was keyed keeps the plot.
        int found = run_command(xdo + "search --name '^fir'").status;
        EXPECT_EQ(found == 0, c.action == WindowAction::key);
    }
    // The next design plots again: in a new window, or in the terminal without a server.
    to_parameter_key(s);
    std::size_t mark = s.output().size();
    s.send("k");
    if (lost) {
        ASSERT_TRUE(s.wait_for_output("\x1b[?1049h", kHangMs, mark)) << "the plot is not in the terminal\n" << s.screen();
    } else {
        ASSERT_TRUE(s.wait_for_output("\x1b[41m", kHangMs, mark)) << s.screen();
        EXPECT_TRUE(wait_until(s, [&] { return plot_window(xdo) != 0; }, kHangMs)) << "no window for the next plot";
    }
    ASSERT_TRUE(wait_until(s, [&] { return raw(s); }, kHangMs)) << "no key wait after the plot";
    s.send("k");
    ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt, kHangMs)) << s.screen();
    ASSERT_TRUE(s.end_input());
    auto status = s.wait_exit(kHangMs);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0) << tail(s.output());
    EXPECT_EQ(count(s.output(), "lost the connection"), lost ? 1u : 0u);
    expect_terminal_restored(s);
}

INSTANTIATE_TEST_SUITE_P(Table, FaultsWindow,
                         ::testing::Values(WindowCase{"closed", WindowAction::closed},
                                           WindowCase{"key_in_the_window", WindowAction::key},
                                           WindowCase{"destroyed_by_another_client", WindowAction::destroyed},
                                           WindowCase{"killed_with_its_client", WindowAction::killed},
                                           WindowCase{"display_server_gone", WindowAction::server_gone}),
                         [](const ::testing::TestParamInfo<WindowCase>& i) { return std::string(i.param.name); });

// The server goes away while no window is open (the last one was closed): the next plot notices
// before it asks SDL for a window on the dead connection, and goes to the terminal.
TEST(FaultsWindowServer, GoneWhileNoWindowIsOpenTheNextPlotGoesToTheTerminal)
{
    XServer x;
    FIR_REQUIRE_TOOL("/usr/bin/Xvfb");
    FIR_REQUIRE_TOOL("/usr/bin/xdotool");
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    const std::string xdo = "env DISPLAY=" + x.name() + " xdotool ";
    PtySession s({kFir, "--display=window"}, {{"DISPLAY", x.name()}, kNoLeakCheck});
    ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt, kHangMs)) << s.screen();
    to_parameter_key(s);
    s.send("k");
    unsigned long window = 0;
    ASSERT_TRUE(wait_until(s, [&] { return (window = plot_window(xdo)) != 0; }, kHangMs)) << "no window";
    ASSERT_TRUE(wait_until(s, [&] { return raw(s); }, kHangMs)) << "no key wait after the plot";
    std::string why;
    ASSERT_TRUE(ask_window_to_close(x.name(), window, why)) << why;
    ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt, kHangMs)) << s.screen();
    x.stop();
    to_parameter_key(s);
    std::size_t mark = s.output().size();
    s.send("k");
    ASSERT_TRUE(s.wait_for_output("\x1b[?1049h", kHangMs, mark)) << "the plot is not in the terminal\n" << s.screen();
    ASSERT_TRUE(wait_until(s, [&] { return raw(s); }, kHangMs)) << "no key wait after the plot";
    s.send("k");
    ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt, kHangMs)) << s.screen();
    // Said once, where the menu after the plot shows it.
    const std::string lost_line =
        "fir: lost the connection to the X display " + x.name() + "; plots are shown in the terminal from now on";
    EXPECT_EQ(count(s.output(), lost_line), 1u);
    EXPECT_EQ(top_rows(s, 2), lost_line) << s.screen();
    ASSERT_TRUE(s.end_input());
    auto status = s.wait_exit(kHangMs);
    ASSERT_TRUE(status.has_value()) << tail(s.output());
    EXPECT_EQ(*status, 0) << tail(s.output());
    expect_terminal_restored(s);
}

// ---- the window on a Wayland compositor ----

// A weston of the test's own, shown in a private Xvfb (its headless backend has no seat, which
// SDL's Wayland driver does not survive), with its socket in a runtime directory of its own.
class Weston {
public:
    bool start(std::string& why)
    {
        if (!x_.start()) {
            why = "Xvfb did not start";
            return false;
        }
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            setenv("DISPLAY", x_.name().c_str(), 1);
            setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            execl("/usr/bin/weston", "weston", "--backend=x11-backend.so", "--use-pixman", "--no-config",
                  "--socket=fir-test", "--width=1024", "--height=768", static_cast<char*>(nullptr));
            _exit(127);
        }
        struct stat st;
        double end = now_ms() + kHangMs;
        while (stat(runtime_.file("fir-test").c_str(), &st) != 0) {
            if (now_ms() > end || waitpid(pid_, nullptr, WNOHANG) == pid_) {
                why = "weston did not start";
                return false;
            }
            usleep(20000);
        }
        return true;
    }
    ~Weston()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    // What a client needs to find the compositor.
    EnvSettings env() const { return {{"WAYLAND_DISPLAY", "fir-test"}, {"XDG_RUNTIME_DIR", runtime_.path()}}; }

private:
    XServer x_;
    TempDir runtime_;
    pid_t pid_ = -1;
};

// The plot's window on Wayland: the decoration library's and SDL's own lines are kept out of
// the dialogue; after the plot's key the window steps aside, so that the compositor can give the
// terminal its focus back (no client may hand it over), and the menu says so once.
TEST(FaultsWaylandWindow, NoLibraryLinesInTheDialogueAndAfterItsKeyTheWindowStepsAside)
{
    FIR_REQUIRE_TOOL("/usr/bin/Xvfb");
    FIR_REQUIRE_TOOL("/usr/bin/weston");
    Weston weston;
    std::string why;
    ASSERT_TRUE(weston.start(why)) << why;
    EnvSettings env = weston.env();
    env.push_back(kNoLeakCheck);
    PtySession s({kFir, "--display=window"}, env);
    ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt, kHangMs)) << s.screen();
    for (int plot = 1; plot <= 2; plot++) {
        to_parameter_key(s);
        s.send("k");
        // the plot's key, from the terminal: it counts, whenever the plot is complete
        ASSERT_TRUE(settle(s, 200));
        s.send("k");
        ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt, kHangMs)) << s.screen();
        const std::string note = "fir: the plot window hides after its key (Wayland); if what you type does not "
                                 "reach the menu, click the terminal";
        if (plot == 1) {
            EXPECT_EQ(top_rows(s, 2), note) << s.screen();
        } else {
            EXPECT_EQ(top_rows(s, 2), "") << s.screen();  // said once
        }
    }
    ASSERT_TRUE(s.end_input());
    auto status = s.wait_exit(kHangMs);
    ASSERT_TRUE(status.has_value()) << tail(s.output());
    EXPECT_EQ(*status, 0) << tail(s.output());
    for (const char* line : {"plugin", "decorations", "libdecor", "SDL"})
        EXPECT_EQ(count(s.output(), line), 0u) << line << " in:\n" << tail(s.output());
    expect_terminal_restored(s);
}

// ---- a display server that accepts the connection and never answers ----

// A stopped or frozen X server (or a stuck forwarding) is given up after a bounded wait: a
// forced window then ends the program with status 2 and the reason, before the menu; `auto`
// goes on to the menu without a window.
TEST(FaultsDisplayServer, AServerThatNeverAnswersIsGivenUpAfterABoundedWait)
{
    FakeDisplayServer silent(FakeDisplayServer::Where::x_abstract, std::nullopt);
    ASSERT_TRUE(silent.ok()) << "no free display number";
    {
        PtySession s({kFir, "--display=window"}, {{"DISPLAY", silent.name()}, kNoLeakCheck});
        auto status = s.wait_exit(kHangMs);
        ASSERT_TRUE(status.has_value()) << "still waiting for the server: " << s.screen();
        EXPECT_EQ(*status, 2);
        EXPECT_EQ((s.row_full(1) + s.row_full(2)).rfind("fir: cannot open a window: the X display " + silent.name() +
                                                        " does not answer (no reply within 1 s)", 0),
                  0u)
            << s.screen();
        EXPECT_TRUE(canonical(s));
    }
    {
        PtySession s({kFir}, {{"DISPLAY", silent.name()}, kNoLeakCheck});
        ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt, kHangMs)) << "no menu: " << s.screen();
        // the plots go to the terminal
        to_parameter_key(s);
        to_plot_key_in_terminal(s);
        s.send("k");
        ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt, kHangMs)) << s.screen();
        ASSERT_TRUE(s.end_input());
        auto status = s.wait_exit(kHangMs);
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 0);
        expect_terminal_restored(s);
    }
}

// ---- forced displays that cannot open, on a terminal ----

struct ForcedCase {
    const char* name;
    const char* option;
    std::vector<std::pair<std::string, std::string>> env;
    std::string message;  // the first line the terminal shows (its start)
};

void PrintTo(const ForcedCase& c, std::ostream* os) { *os << c.name; }

class FaultsForcedDisplay : public ::testing::TestWithParam<ForcedCase> {};

// On a terminal: the reason on the first row, status 2, nothing else written (no menu, no
// escape sequence), the terminal's modes untouched.
TEST_P(FaultsForcedDisplay, SaysWhyAndExitsWithStatus2BeforeTheMenu)
{
    const ForcedCase& c = GetParam();
    // DISPLAY_NOT_THERE: a display number no server has taken.
    const std::string absent = unused_x_display();
    auto with_absent = [&](std::string text) {
        const std::string token = "DISPLAY_NOT_THERE";
        if (std::size_t at = text.find(token); at != std::string::npos) text.replace(at, token.size(), absent);
        return text;
    };
    EnvSettings env;
    for (const auto& [name, value] : c.env) env.emplace_back(name, with_absent(value));
    PtySession s({kFir, c.option}, env);
    auto status = s.wait_exit(kHangMs);
    ASSERT_TRUE(status.has_value()) << s.screen();
    EXPECT_EQ(*status, 2);
    // the message may fill more than a row
    EXPECT_EQ((s.row_full(1) + s.row_full(2)).rfind(with_absent(c.message), 0), 0u) << s.screen();
    EXPECT_EQ(s.row(3), "");
    EXPECT_EQ(s.output().find('\x1b'), std::string::npos) << tail(s.output());
    EXPECT_TRUE(canonical(s));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FaultsForcedDisplay,
    ::testing::Values(
        ForcedCase{"window_without_a_server", "--display=window", {},
                   "fir: cannot open a window: no display server (DISPLAY and WAYLAND_DISPLAY are unset)"},
        ForcedCase{"window_on_a_server_that_is_not_there", "--display=window", {{"DISPLAY", "DISPLAY_NOT_THERE"}, kNoLeakCheck},
                   "fir: cannot open a window: the X display DISPLAY_NOT_THERE does not answer"},
        ForcedCase{"terminal_without_colours", "--display=terminal", {{"TERM", "dumb"}},
                   "fir: cannot show plots in the terminal: TERM=dumb has no colours"}),
    [](const ::testing::TestParamInfo<ForcedCase>& i) { return std::string(i.param.name); });

// ---- plot directories that cannot be written ----

bool is_png(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    char sig[8] = {};
    f.read(sig, 8);
    return f.gcount() == 8 && std::string(sig, 8) == "\x89PNG\r\n\x1a\n";
}

TEST(FaultsSavePlots, ADirectoryThatCannotBeWrittenStopsTheProgramBeforeTheMenu)
{
    // The tests may run as root, whom permission bits do not stop: these fail for anyone.
    TempDir scratch;
    scratch.write("file", "x");
    const std::string file = scratch.path() + "/file";
    struct {
        std::string dir;
        std::string message;  // after "fir: cannot save plots in 'DIR': "
    } cases[] = {
        {file + "/sub", "cannot create " + file + "/sub: Not a directory\n"},
        {file + "/sub/deeper", "cannot create " + file + "/sub: Not a directory\n"},
        {file, "Not a directory\n"},
        {"/proc/fir-plots", "cannot create /proc/fir-plots: No such file or directory\n"},
        // a directory that exists, in a file system that takes no new files
        {"/proc/self", "cannot write in it: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir);
        PipeResult r = run_piped({kFir, "--display=none", "--save-plots=" + c.dir}, "1\n5\n1\nkk0\n", kHangMs);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        std::string head = "fir: cannot save plots in '" + c.dir + "': ";
        EXPECT_EQ(r.err.substr(0, head.size() + c.message.size()), head + c.message) << r.err;
        EXPECT_EQ(count(r.err, "\n"), 1u) << r.err;
    }
    struct stat st;
    EXPECT_NE(stat("/proc/fir-plots", &st), 0);
}

// The plot directory goes away after start-up: each plot that cannot be written is reported on
// standard error, and the dialogue goes on; when the directory is back, so are the plot files.
TEST(FaultsSavePlots, APlotThatCannotBeWrittenIsReportedTheDialogueGoesOnAndTheStatusIs1)
{
    TempDir scratch;
    const std::string dir = scratch.path() + "/plots";
    const std::string err = scratch.path() + "/stderr";
    PtySession s({"/bin/sh", "-c", "exec \"$0\" --display=none --save-plots=\"$1\" 2>\"$2\"", kFir, dir, err});
    ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt)) << s.screen();
    auto design = [&] {
        to_parameter_key(s);
        std::size_t mark = s.output().size();
        s.send("k");
        ASSERT_TRUE(s.wait_for_output("\x1b[41m", kHangMs, mark)) << s.screen();
        s.send("k");
        ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt, kHangMs)) << s.screen();
    };
    design();
    EXPECT_TRUE(is_png(dir + "/plot-001.png"));
    // At the menu the directory is replaced by a file of the same name.
    ASSERT_EQ(std::system(("rm -rf '" + dir + "' && echo x > '" + dir + "'").c_str()), 0);
    design();
    // Then removed altogether.
    ASSERT_EQ(std::system(("rm -f '" + dir + "'").c_str()), 0);
    design();
    // Then back.
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    design();
    ASSERT_TRUE(s.end_input());
    auto status = s.wait_exit(kHangMs);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 1) << "plots are missing: the run ends as a failure";
    EXPECT_EQ(s.output().find("fir:"), std::string::npos) << "an error on standard output";
    std::string text = scratch.read("stderr");
    EXPECT_EQ(text, "fir: cannot write " + dir + "/plot-002.png: Not a directory\n" +
                        "fir: cannot write " + dir + "/plot-003.png: No such file or directory\n");
    EXPECT_TRUE(is_png(dir + "/plot-004.png"));
    struct stat st;
    EXPECT_NE(stat((dir + "/plot-001.png").c_str(), &st), 0);  // went with the old directory
    expect_terminal_restored(s);
}

// ---- hostile input on plain pipes ----

struct Torture {
    const char* name;
    // The input; LINE, NINES and ZEROS stand for the large parts, made only when the case runs
    // (see torture_input).
    std::string input;
    // how many of each message it must bring
    int not_a_number, out_of_range, bad_length, bad_lower;
    // The good input after it reaches the menu and chooses 7 there (a new menu), then the input
    // ends; else the input ends first.
    bool back_at_the_menu;
    int too_small = 0;
};

void PrintTo(const Torture& c, std::ostream* os) { *os << c.name; }

// The case's input with its large parts made: LINE is 10 MB on one line, NINES and ZEROS a
// million of those digits, HUGE a word of 3 MiB, beyond the longest an entry holds.
std::string torture_input(const std::string& pattern)
{
    const std::pair<const char*, std::string> parts[] = {{"LINE", std::string(10 * 1000 * 1000, 'a')},
                                                        {"NINES", std::string(1000 * 1000, '9')},
                                                        {"ZEROS", std::string(1000 * 1000, '0')},
                                                        {"HUGE", std::string(3 << 20, '9')}};
    std::string input = pattern;
    for (const auto& [name, text] : parts)
        for (std::size_t at; (at = input.find(name)) != std::string::npos;) input.replace(at, std::strlen(name), text);
    return input;
}

class FaultsPipeInput : public ::testing::TestWithParam<Torture> {};

TEST_P(FaultsPipeInput, MessagesThenTheDialogueGoesOn)
{
    const Torture& t = GetParam();
    PipeResult r = run_piped({kFir, "--display=none"}, torture_input(t.input), kHangMs);
    ASSERT_NE(r.status, -1) << "hung; output ends " << tail(r.out);
    EXPECT_EQ(r.status, 0) << tail(r.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(count(r.out, kNotANumber), static_cast<std::size_t>(t.not_a_number)) << tail(r.out);
    EXPECT_EQ(count(r.out, kOutOfRange), static_cast<std::size_t>(t.out_of_range)) << tail(r.out);
    EXPECT_EQ(count(r.out, kBadLength), static_cast<std::size_t>(t.bad_length)) << tail(r.out);
    EXPECT_EQ(count(r.out, kBadLower), static_cast<std::size_t>(t.bad_lower)) << tail(r.out);
    EXPECT_EQ(count(r.out, kTooSmall), static_cast<std::size_t>(t.too_small)) << tail(r.out);
    EXPECT_EQ(count(r.out, "PLEASE TRY AGAIN"),
              static_cast<std::size_t>(t.not_a_number + t.out_of_range + t.bad_length + t.bad_lower + t.too_small));
    EXPECT_EQ(r.out.find(kFarewell), std::string::npos);
    // 7 at a menu prompt: a new menu, and there the end of the input, a line end.
    const std::string back = kMenuPrompt + menu_transcript() + "\n";
    if (t.back_at_the_menu) {
        ASSERT_GE(r.out.size(), back.size());
        EXPECT_EQ(r.out.substr(r.out.size() - back.size()), back) << tail(r.out);
    } else {
        EXPECT_EQ(r.out.back(), '\n') << tail(r.out);
        EXPECT_NE(r.out.substr(r.out.size() - std::min(back.size(), r.out.size())), back) << tail(r.out);
    }
}

// A literal's bytes, NULs included (without the terminating one).
template <std::size_t N>
std::string with_nul(const char (&s)[N])
{
    return std::string(s, N - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FaultsPipeInput,
    ::testing::Values(
        // 10 MB on one line
        Torture{"OverlongLineAtTheMenu", "LINE\n7\n", 1, 0, 0, 0, true},
        Torture{"OverlongLineAtTheCutoff", "1\n21\nLINE\n1\nkk7\n", 1, 0, 0, 0, true},
        Torture{"OverlongLineThenTheEnd", "1\nLINE", 1, 0, 0, 0, false},
        // a million digits at each kind of prompt, and after the key waits
        Torture{"MillionDigitsAtTheMenu", "NINES\n7\n", 0, 1, 0, 0, true},
        Torture{"MillionDigitsAtTheLength", "1\nNINES\n21\n1\nkk7\n", 0, 0, 1, 0, true},
        Torture{"MillionDigitsAtTheCutoff", "1\n21\nNINES\n1\nkk7\n", 0, 1, 0, 0, true},
        Torture{"MillionDigitsAtTheLower", "3\n21\nNINES\n1\n2\nkk7\n", 0, 1, 0, 0, true},
        Torture{"MillionDigitsAtTheUpper", "4\n21\n1\nNINES\n2\nkk7\n", 0, 1, 0, 0, true},
        Torture{"MillionDigitsAtTheKeys", "1\n21\n1\nNINES\n7\n", 0, 1, 0, 0, true},
        Torture{"MillionDigitsThenTheEnd", "2\nNINES", 0, 0, 1, 0, false},
        // beyond the longest word an entry holds: the rest is read and dropped, and refused
        Torture{"WordBeyondTheLongestAtTheMenu", "HUGE\n7\n", 1, 0, 0, 0, true},
        Torture{"WordBeyondTheLongestAtTheCutoff", "1\n21\nHUGE\n1\nkk7\n", 1, 0, 0, 0, true},
        Torture{"MillionLeadingZerosAtTheLength", "1\nZEROS21\n1\nkk7\n", 0, 0, 0, 0, true},
        Torture{"MillionDigitFractionAtTheCutoff", "1\n21\n1.ZEROS1\nkk7\n", 0, 0, 0, 0, true},
        Torture{"MillionDigitUnderflowAtTheLower", "3\n21\n0.ZEROS1\n1\n2\nkk7\n", 0, 0, 0, 0, true, 1},
        // beyond a float, and the largest float itself (a plot with a huge cutoff)
        Torture{"BeyondAFloatAtTheCutoff", "1\n21\n3.5e38\n-3.5e38\n1e39\n1\nkk7\n", 0, 3, 0, 0, true},
        Torture{"BeyondAFloatAtTheBandEdges", "3\n21\n3.5e38\n-1e39\n1\n-3.5e38\n2\nkk7\n", 0, 3, 0, 0, true},
        Torture{"LargestFloatsArePlotted", "1\n21\n3.4028235e38\nkk4\n21\n3.4028235e38\n-3.4028235e38\nkk7\n", 0, 0,
                0, 0, true},
        // beyond a short at the window length
        Torture{"BeyondAShortAtTheLength", "1\n32768\n-32769\n99999999999999999999\n-99999999999999999999\n21\n1\nkk7\n",
                0, 0, 4, 0, true},
        // NUL bytes at prompts and as keys
        Torture{"NulAloneAtTheMenu", with_nul("\0\n7\n"), 1, 0, 0, 0, true},
        Torture{"NulAfterTheLength", with_nul("1\n21\0\n21\n1\nkk7\n"), 1, 0, 0, 0, true},
        Torture{"NulInTheCutoff", with_nul("1\n21\n1\0.5\n1\nkk7\n"), 1, 0, 0, 0, true},
        Torture{"NulsAsKeys", with_nul("1\n21\n1\n\0\0" "7\n"), 0, 0, 0, 0, true},
        // invalid UTF-8 at prompts and as keys
        Torture{"InvalidUtf8AtTheMenu", "\x80\xbf\n\xe2\x82\n\xc0\xaf\n2\xff\n7\n", 4, 0, 0, 0, true},
        Torture{"InvalidUtf8AtTheCutoffs", "3\n21\n\xe2\x82\n1\xc3\n1\n\xed\xa0\x80\n2\nkk7\n", 3, 0, 0, 0, true},
        Torture{"InvalidUtf8AsKeys", "1\n21\n1\n\xff\xfe" "7\n", 0, 0, 0, 0, true},
        // a UTF-8 character is one key, as on a terminal; a sequence cut short ends at the next byte
        Torture{"MultiByteCharactersAsKeys", "1\n21\n1\n\xc3\xa9\xe2\x82\xac" "7\n", 0, 0, 0, 0, true},
        Torture{"TruncatedSequenceAsAKey", "1\n21\n1\n\xe2\x82k7\n", 0, 0, 0, 0, true},
        // the input ending in the middle of a word
        Torture{"EndInABadWord", "1\n21\n1e", 1, 0, 0, 0, false},
        Torture{"EndInAGoodWordAtTheUpper", "3\n21\n1\n2.", 0, 0, 0, 0, false},
        // line ends from another system
        Torture{"CarriageReturnLineEnds", "1\r\n21\r\n1\r\nkk7\r\n", 0, 0, 0, 0, true}),
    [](const ::testing::TestParamInfo<Torture>& i) { return std::string(i.param.name); });

// Standard output closed under a dialogue that would go on for ever (choice 7 again and again):
// the program notices, says so and ends as a failure, instead of looping unseen.
TEST(FaultsPipeOutput, AClosedStandardOutputEndsTheRunWithStatus1)
{
    TempDir dir;
    const std::string err = dir.path() + "/err";
    // The status printed is that of the program's own stage of the pipeline (through timeout,
    // which says 124 if it had to stop a program that went on).
    std::string status = run_command("bash -c 'yes 7 | timeout " + std::to_string(kHangMs / 1000) + " " + std::string(kFir) + " --display=none 2>" +
                                     err + " | head -c 10 >/dev/null; echo ${PIPESTATUS[1]}'").out;
    EXPECT_EQ(status, "1\n");
    std::string text = dir.read("err");
    EXPECT_EQ(text, "fir: cannot write to standard output\n");
}

// ---- hostile input on a terminal ----

TEST(FaultsPtyInput, AnOverlongLineIsRefusedAndTheEntryGoesOn)
{
    PtySession s({kFir, "--display=none"});
    ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt)) << s.screen();
    s.send("1\r");
    ASSERT_TRUE(s.wait_for_row(6, rtrim(kLowLength)));
    // More than the 4095 characters the terminal keeps of a line: it passes on what it kept,
    // and the Enter.
    s.send(std::string(5000, 'a') + "\r");
    ASSERT_TRUE(s.wait_for_text(kNotANumber, kHangMs)) << s.screen();
    ASSERT_TRUE(s.wait_for_text(rtrim(kLowLength), kHangMs));
    s.send("21\r");
    ASSERT_TRUE(s.wait_for_text(rtrim(kLowCutoff), kHangMs)) << s.screen();
    s.send("1\r");
    ASSERT_TRUE(s.wait_for_text(rtrim(kLowKey), kHangMs)) << s.screen();
    s.send("kk");
    ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt, kHangMs)) << s.screen();
    ASSERT_TRUE(s.end_input());
    auto status = s.wait_exit(kHangMs);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
    expect_terminal_restored(s);
}

TEST(FaultsPtyInput, NulAndInvalidUtf8AtAPromptAreNotNumbers)
{
    PtySession s({kFir, "--display=none"});
    ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt)) << s.screen();
    for (const std::string& word : {std::string("\0", 1), std::string("\xff\xfe"), std::string("2\x80"),
                                    std::string("\xe2\x82"), std::string(1000 * 1000, '9')}) {
        SCOPED_TRACE(word.size());
        std::size_t mark = s.output().size();
        s.send(word + "\r");
        ASSERT_TRUE(s.wait_for_output("PLEASE TRY AGAIN", kHangMs, mark)) << s.screen();
        ASSERT_TRUE(s.wait_for_output(kMenuPrompt, kHangMs, s.output().find("PLEASE TRY AGAIN", mark)));
    }
    ASSERT_TRUE(s.end_input());
    auto status = s.wait_exit(kHangMs);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
    expect_terminal_restored(s);
}

// In a key wait each of these is one key, and ends exactly one wait: the next byte typed is not
// taken as part of it.
TEST(FaultsPtyInput, OddBytesAsKeysEndOneWaitEach)
{
    PtySession s({kFir, "--display=none"});
    ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt)) << s.screen();
    const std::string keys[] = {std::string("\0", 1), "\xff", "\x80", "\xe2\x82", "\xc3", "\x1b"};
    for (std::size_t i = 0; i + 1 < sizeof keys / sizeof keys[0]; i += 2) {
        SCOPED_TRACE(i);
        to_parameter_key(s);
        std::size_t mark = s.output().size();
        s.send(keys[i]);
        ASSERT_TRUE(s.wait_for_output("\x1b[41m", kHangMs, mark)) << "the parameter key wait goes on";
        ASSERT_TRUE(wait_until(s, [&] { return raw(s); }, kHangMs)) << "no plot key wait";
        s.send(keys[i + 1]);
        ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt, kHangMs)) << "the plot key wait goes on:\n" << s.screen();
    }
    ASSERT_TRUE(s.end_input());
    auto status = s.wait_exit(kHangMs);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
    expect_terminal_restored(s);
}

// Ctrl-D at every kind of number entry, after a plot has made the console red: status 0, a line
// end, the colours reset.  Ctrl-D after part of a word hands that part over as the entry.
struct PtyEnd {
    const char* name;
    std::vector<std::pair<std::string, std::string>> steps;  // what is typed, then the text waited for
};

void PrintTo(const PtyEnd& c, std::ostream* os) { *os << c.name; }

class FaultsPtyEnd : public ::testing::TestWithParam<PtyEnd> {};

TEST_P(FaultsPtyEnd, EndsWithStatus0AndTheTerminalRestored)
{
    const PtyEnd& e = GetParam();
    PtySession s({kFir, "--display=none"});
    ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt)) << s.screen();
    to_parameter_key(s);
    std::size_t mark = s.output().size();
    s.send("k");
    ASSERT_TRUE(s.wait_for_output("\x1b[41m", kHangMs, mark));
    s.send("k");
    ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt, kHangMs)) << s.screen();
    for (const auto& [typed, wanted] : e.steps) {
        s.send(typed);
        ASSERT_TRUE(s.wait_for_text(rtrim(wanted))) << "typed " << typed << ":\n" << s.screen();
    }
    ASSERT_TRUE(s.end_input()) << "no number entry";
    auto status = s.wait_exit(kHangMs);
    ASSERT_TRUE(status.has_value()) << s.screen();
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(s.cursor().second, 1) << "no line end after the end of the input";
    EXPECT_EQ(s.output().find("PLEASE"), std::string::npos);
    EXPECT_EQ(s.output().find(kFarewell), std::string::npos);
    expect_terminal_restored(s);
}

INSTANTIATE_TEST_SUITE_P(
    EveryEntry, FaultsPtyEnd,
    ::testing::Values(PtyEnd{"Menu", {}},
                      PtyEnd{"Length", {{"1\r", kLowLength}}},
                      PtyEnd{"Cutoff", {{"2\r", "HIGH PASS FILTER"}, {"21\r", kHighCutoff}}},
                      PtyEnd{"Lower", {{"3\r", kBandLength}, {"21\r", kBandLower}}},
                      PtyEnd{"Upper", {{"4\r", kRejectLength}, {"21\r", kRejectLower}, {"1\r", kRejectUpper}}},
                      PtyEnd{"MidWordAtTheMenu", {{"4\x04", kRejectLength}}},
                      PtyEnd{"MidWordAtTheLength", {{"1\r", kLowLength}, {"2\x04", kLowCutoff}}}),
    [](const ::testing::TestParamInfo<PtyEnd>& i) { return std::string(i.param.name); });

// ---- a stop and a continue from the shell ----

TEST(FaultsJobControl, AfterCtrlZAndFgOneKeyEndsTheKeyWait)
{
    PtySession s({"/bin/bash", "--norc", "--noprofile", "-i"}, {{"PS1", "$ "}, {"FIR", kFir}});
    ASSERT_TRUE(s.wait_for_output("$ ", kHangMs)) << s.screen();
    s.send("\"$FIR\" --display=none\r");
    ASSERT_TRUE(s.wait_for_text(kMenuPrompt, kHangMs)) << s.screen();
    s.send("1 5 1\r");
    ASSERT_TRUE(s.wait_for_text(rtrim(kLowKey))) << s.screen();
    ASSERT_TRUE(wait_until(s, [&] { return raw(s); }, kHangMs));
    std::size_t mark = s.output().size();
    s.send("\x1a");  // Ctrl-Z
    ASSERT_TRUE(s.wait_for_output("Stopped", kHangMs, mark)) << s.screen();
    ASSERT_TRUE(s.wait_for_output("$ ", kHangMs, mark)) << s.screen();
    mark = s.output().size();
    s.send("fg\r");
    ASSERT_TRUE(s.wait_for_output("--display=none", kHangMs, mark)) << s.screen();
    ASSERT_TRUE(wait_until(s, [&] { return raw(s); }, kHangMs)) << "the key wait is not in raw mode after fg";
    // One key, no Enter.
    mark = s.output().size();
    s.send("k");
    ASSERT_TRUE(s.wait_for_output("\x1b[41m", kHangMs, mark)) << "the key wait is not in raw mode after fg:\n"
                                                           << s.screen();
    s.send("k");
    ASSERT_TRUE(s.wait_for_output(kMenuPrompt, kHangMs, mark)) << s.screen();
    ASSERT_TRUE(s.end_input());
    mark = s.output().size();
    ASSERT_TRUE(s.wait_for_output("$ ", kHangMs, mark)) << s.screen();
    s.send("echo STATUS=$?; stty -a | grep -o -- ' -*icanon\\| -*echo '; exit\r");
    auto status = s.wait_exit(kHangMs);
    ASSERT_TRUE(status.has_value()) << s.screen();
    const std::string& out = s.output();
    EXPECT_NE(out.find("STATUS=0", mark), std::string::npos) << tail(out);
    EXPECT_NE(out.find(" icanon", mark), std::string::npos) << tail(out);
    EXPECT_NE(out.find(" echo ", mark), std::string::npos) << tail(out);
}

// Ctrl-Z at the menu and during a plot in the terminal: while the program is stopped the shell
// has a sane terminal (its modes, the normal screen, a visible cursor, its own colours); after
// fg the program's screen is back as it was and the dialogue goes on.
struct StopCase {
    const char* name;
    bool in_plot;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class FaultsStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(FaultsStop, TheTerminalIsSaneWhileStoppedAndTheScreenComesBackAfterFg)
{
    const StopCase& c = GetParam();
    PtySession s({"/bin/bash", "--norc", "--noprofile", "-i"}, {{"PS1", "$ "}, {"FIR", kFir}});
    ASSERT_TRUE(s.wait_for_output("$ ", kHangMs)) << s.screen();
    s.send("\"$FIR\" --display=terminal\r");
    ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt, kHangMs)) << s.screen();
    if (c.in_plot) {
        to_parameter_key(s);
        to_plot_key_in_terminal(s);
    } else {
        ASSERT_TRUE(wait_until(s, [&] { return canonical(s); }, kHangMs)) << "no menu entry";
    }

    std::size_t mark = s.output().size();
    s.send("\x1a");  // Ctrl-Z
    ASSERT_TRUE(s.wait_for_output("Stopped", kHangMs, mark)) << s.screen();
    ASSERT_TRUE(s.wait_for_output("$ ", kHangMs, mark)) << s.screen();
    VtermScreen stopped = replay(s.output());
    EXPECT_FALSE(stopped.altscreen()) << "the shell is left in the plot's screen";
    EXPECT_TRUE(stopped.cursor_visible()) << "the shell is left with a hidden cursor";
    EXPECT_TRUE(stopped.default_background()) << "the shell is left with the program's colours";
    mark = s.output().size();
    s.send("stty -a | grep -o -- ' -*icanon\\| -*echo '\r");
    ASSERT_TRUE(s.wait_for_output("$ ", kHangMs, mark)) << s.screen();
    EXPECT_NE(s.output().find(" icanon", mark), std::string::npos) << tail(s.output());
    EXPECT_NE(s.output().find(" echo ", mark), std::string::npos) << tail(s.output());

    mark = s.output().size();
    s.send("fg\r");
    if (c.in_plot) {
        ASSERT_TRUE(s.wait_for_output("\x1b[?1049h", kHangMs, mark)) << "the plot's screen is not back";
        ASSERT_TRUE(wait_until(s, [&] { return raw(s); }, kHangMs)) << "no raw mode after fg";
        EXPECT_TRUE(wait_until(
            s, [&] { VtermScreen v = replay(s.output()); return v.altscreen() && !v.cursor_visible(); }, kHangMs))
            << "the plot's screen is not back with its cursor hidden";
        s.send("k");  // the plot's key brings the menu back
    }
    ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt, kHangMs)) << "the menu is not back after fg:\n" << s.screen();
    EXPECT_EQ(s.row(3), rtrim(kMenuTitle)) << s.screen();
    ASSERT_TRUE(s.end_input());
    mark = s.output().size();
    ASSERT_TRUE(s.wait_for_output("$ ", kHangMs, mark)) << s.screen();
    s.send("echo STATUS=$?; exit\r");
    auto status = s.wait_exit(kHangMs);
    ASSERT_TRUE(status.has_value()) << s.screen();
    EXPECT_NE(s.output().find("STATUS=0", mark), std::string::npos) << tail(s.output());
    expect_terminal_restored(s);
}

INSTANTIATE_TEST_SUITE_P(Table, FaultsStop,
                         ::testing::Values(StopCase{"at_the_menu", false}, StopCase{"during_a_plot", true}),
                         [](const ::testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

}  // namespace
