// display_bench: what the displays cost the user, measured on the program as a process.
//
// - Start-up to the menu with a display server (a private Xvfb), without one, and with a server
//   that accepts the connection and never answers: build/fir (auto) on an empty standard input,
//   which shows the menu and ends at its entry.
// - One length-200 plot in a window: the peak resident set and the threads the process starts.
// - Key to picture, length 200: from the key that starts the design (typed on a pseudo-terminal)
//   to the complete plot on the display, for the window (its first plot, SDL's start included,
//   and a later one) and the terminal (symbols, sixel, kitty), and with no display at all (what
//   the plot and the console alone cost, through the same measurement).  The end is the moment
//   the program, having shown the complete plot, starts the plot's key wait: its terminal goes
//   to raw mode.  By then the window's last frame has been handed to the X server and synced
//   (and it is read back after each run and compared with the canvas), and the terminal's last
//   frame has been written to the terminal.  `ratio` is the time over the bare arithmetic of
//   a plain single-threaded plot's cosines, taken in turn with each plot.
//
// The Xvfb runs with -noreset: a desktop's server always has other clients (the window manager),
// and one that resets when its last client leaves spends some 30 ms doing so before the next
// client is let in.  FIR_BENCH_BINARY names another build of the program to measure (a before).
// FIR_BENCH_DISPLAYS=FIRST-LAST names the X display numbers the benchmark may take for its own
// servers (default 900-949); numbers in use are passed over.
#include <benchmark/benchmark.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "platform/draw/canvas.h"
#include "platform/classic/graphics.h"

namespace {

using Clock = std::chrono::steady_clock;
using Vars = std::vector<std::pair<std::string, std::string>>;

const char* fir_binary()
{
    const char* other = std::getenv("FIR_BENCH_BINARY");
    return other && *other ? other : FIR_BINARY;
}

double seconds_since(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Runs in a child: the environment with `vars` set ("" unsets), then the program.
[[noreturn]] void exec_fir(const Vars& vars, const std::vector<std::string>& args)
{
    for (const auto& v : vars) {
        if (v.second.empty())
            unsetenv(v.first.c_str());
        else
            setenv(v.first.c_str(), v.second.c_str(), 1);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(fir_binary()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

// The display numbers the benchmark may take for its own servers (its Xvfb and the silent
// server): FIR_BENCH_DISPLAYS=FIRST-LAST, by default 900-949.  A number that another server has
// (its lock file, its socket file or its abstract socket) is passed over.
struct DisplayRange {
    int first = 900, last = 949;
};

DisplayRange display_range()
{
    DisplayRange r;
    const char* v = std::getenv("FIR_BENCH_DISPLAYS");
    int first = 0, last = 0;
    char end = 0;
    if (v && *v) {
        if (std::sscanf(v, "%d-%d%c", &first, &last, &end) == 2 && 0 <= first && first <= last && last < 65536) {
            r.first = first;
            r.last = last;
        } else {
            std::fprintf(stderr, "display_bench: FIR_BENCH_DISPLAYS=%s is not FIRST-LAST; using %d-%d\n", v, r.first,
                         r.last);
        }
    }
    return r;
}

// An abstract socket bound to the name an X server of display `n` listens on; -1 when taken.
int bind_display_socket(int n)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
    std::memcpy(a.sun_path + 1, path.data(), path.size());
    socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), len) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

bool display_free(int n)
{
    std::string number = std::to_string(n);
    if (access(("/tmp/.X" + number + "-lock").c_str(), F_OK) == 0) return false;
    if (access(("/tmp/.X11-unix/X" + number).c_str(), F_OK) == 0) return false;
    int fd = bind_display_socket(n);
    if (fd < 0) return false;
    close(fd);
    return true;
}

// A private Xvfb for the whole run, with -noreset (see above), on the first free number of the
// range; its readiness is the number it writes on -displayfd.
class Xvfb {
public:
    static const std::string& name()
    {
        static Xvfb server;
        return server.name_;
    }
    ~Xvfb()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

private:
    Xvfb()
    {
        if (access("/usr/bin/Xvfb", X_OK) != 0) return;
        const DisplayRange range = display_range();
        for (int n = range.first; n <= range.last && name_.empty(); n++)
            if (display_free(n)) start(n);
    }
    void start(int n)
    {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string display = ":" + std::to_string(n);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 3);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execl("/usr/bin/Xvfb", "Xvfb", display.c_str(), "-displayfd", "3", "-screen", "0", "1600x1200x24",
                  "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        auto start = Clock::now();
        while (number.find('\n') == std::string::npos && seconds_since(start) < 10 && poll(&p, 1, 10000) == 1) {
            char buf[16];
            ssize_t got = read(fds[0], buf, sizeof buf);
            if (got <= 0) break;
            number.append(buf, static_cast<std::size_t>(got));
        }
        close(fds[0]);
        if (number == std::to_string(n) + "\n") {
            name_ = display;
        } else if (pid_ > 0) {  // it did not start there (taken after all): the next number
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    pid_t pid_ = -1;
    std::string name_;
};

// A display that accepts connections and never answers them: a listening abstract socket where
// an X server of a free display number of the range would listen.  Nothing is ever accepted.
class SilentServer {
public:
    SilentServer()
    {
        const DisplayRange range = display_range();
        for (int n = range.first; n <= range.last && fd_ < 0; n++) {
            if (access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0 ||
                access(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), F_OK) == 0)
                continue;
            int fd = bind_display_socket(n);
            if (fd < 0) continue;
            if (listen(fd, 16) == 0) {
                fd_ = fd;
                name_ = ":" + std::to_string(n);
            } else {
                close(fd);
            }
        }
    }
    ~SilentServer()
    {
        if (fd_ >= 0) close(fd_);
    }
    const std::string& name() const { return name_; }

private:
    int fd_ = -1;
    std::string name_;
};

// ---- start-up ----

// How a child that was waited for ended, when it did not end with status 0.
std::string ending_of(int status)
{
    if (WIFEXITED(status)) return "ended with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "was killed by signal " + std::to_string(WTERMSIG(status));
    return "did not end";
}

// Seconds from the start to the end of one run on an empty standard input; -1 when it fails,
// with `why`.
double run_to_menu(const Vars& vars, std::string& why)
{
    auto start = Clock::now();
    pid_t pid = fork();
    if (pid < 0) {
        why = "build/fir could not be started (fork)";
        return -1;
    }
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        exec_fir(vars, {});
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        why = "build/fir could not be waited for";
        return -1;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        why = "build/fir on an empty input " + ending_of(status);
        return -1;
    }
    return seconds_since(start);
}

void measure_start(benchmark::State& state, const Vars& vars)
{
    for (auto _ : state) {
        std::string why;
        double s = run_to_menu(vars, why);
        if (s < 0) return state.SkipWithError(why.c_str());
        state.SetIterationTime(s);
    }
}

void startup_with_display_server(benchmark::State& state)
{
    if (Xvfb::name().empty()) return state.SkipWithError("no Xvfb");
    measure_start(state, {{"DISPLAY", Xvfb::name()}, {"WAYLAND_DISPLAY", ""}});
}

void startup_without_display_server(benchmark::State& state)
{
    measure_start(state, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
}

void startup_server_never_answers(benchmark::State& state)
{
    SilentServer silent;
    if (silent.name().empty()) return state.SkipWithError("no free display number");
    measure_start(state, {{"DISPLAY", silent.name()}, {"WAYLAND_DISPLAY", ""}});
}

// ---- one plot in a window: memory and threads ----

// Runs one plot in a window under ptrace: the peak resident set (VmHWM, read when the program
// exits) and the most threads alive at once.  False when the run fails, with `why`.
bool window_plot_weight(long& peak_kib, int& most_threads, int& threads_started, std::string& why)
{
    int in[2];
    if (pipe(in) != 0) {
        why = "no pipe for the program's input";
        return false;
    }
    pid_t pid = fork();
    if (pid < 0) {
        why = "build/fir could not be started (fork)";
        return false;
    }
    if (pid == 0) {
        dup2(in[0], 0);
        close(in[0]);
        close(in[1]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        exec_fir({{"DISPLAY", Xvfb::name()}, {"WAYLAND_DISPLAY", ""}, {"LSAN_OPTIONS", "detect_leaks=0"}},
                 {"--display=window"});
    }
    close(in[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) {  // at the exec
        why = "build/fir did not stop at its start under ptrace";
        return false;
    }
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACECLONE | PTRACE_O_TRACEEXIT));
    const std::string input = "1\n200\n1\nkk";
    ssize_t ignored = write(in[1], input.data(), input.size());
    (void)ignored;
    close(in[1]);
    std::set<pid_t> alive{pid};
    most_threads = 1;
    threads_started = 0;
    peak_kib = -1;
    bool clean = false;
    int ended = -1;  // (no end seen: "did not end")
    ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    while (!alive.empty()) {
        pid_t w = waitpid(-1, &status, __WALL);
        if (w < 0) break;
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            alive.erase(w);
            if (w == pid) {
                clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
                ended = status;
            }
            continue;
        }
        if (!WIFSTOPPED(status)) continue;
        int event = status >> 16;
        if (event == PTRACE_EVENT_CLONE) {
            unsigned long tid = 0;
            ptrace(PTRACE_GETEVENTMSG, w, nullptr, &tid);
            alive.insert(static_cast<pid_t>(tid));
            threads_started++;
            most_threads = std::max(most_threads, static_cast<int>(alive.size()));
        } else if (event == PTRACE_EVENT_EXIT && w == pid) {
            std::ifstream proc("/proc/" + std::to_string(pid) + "/status");
            std::string line;
            while (std::getline(proc, line))
                if (line.compare(0, 6, "VmHWM:") == 0) peak_kib = std::atol(line.c_str() + 6);
        }
        int sig = WSTOPSIG(status);
        int deliver = event != 0 || sig == SIGTRAP || sig == SIGSTOP ? 0 : sig;
        ptrace(PTRACE_CONT, w, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver)));
    }
    if (!clean) {
        why = "the window run " + ending_of(ended);
        return false;
    }
    if (peak_kib <= 0) {
        why = "no peak memory read from /proc at the program's exit";
        return false;
    }
    return true;
}

void window_plot_memory(benchmark::State& state)
{
    if (Xvfb::name().empty()) return state.SkipWithError("no Xvfb");
    long peak = 0;
    int most = 0, started = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        std::string why;
        if (!window_plot_weight(peak, most, started, why)) return state.SkipWithError(why.c_str());
        state.SetIterationTime(seconds_since(start));
    }
    state.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024.0;
    state.counters["threads_most"] = most;
    state.counters["threads_started"] = started;
}

// ---- key to picture ----

// The program on a pseudo-terminal of 80 x 25 cells of 10 x 20 pixels, its output drained.
class Session {
public:
    // `answers`: what the terminal says to the program's start-up queries, sent once they have
    // come (empty: a terminal that answers nothing).
    Session(const Vars& vars, const std::vector<std::string>& args, std::string answers = "")
        : answers_(std::move(answers))
    {
        winsize ws{25, 80, 800, 500};
        pid_ = forkpty(&master_, nullptr, nullptr, &ws);
        if (pid_ == 0) exec_fir(vars, args);
        if (pid_ > 0) fcntl(master_, F_SETFL, O_NONBLOCK);
    }
    ~Session()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
        if (slave_ >= 0) close(slave_);
    }
    bool ok() const { return pid_ > 0; }
    void send(const std::string& s)
    {
        ssize_t ignored = write(master_, s.data(), s.size());
        (void)ignored;
    }
    // Reads what is there; true when something came.
    bool drain(int wait_ms)
    {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, wait_ms) <= 0) return false;
        char buf[65536];
        bool got = false;
        for (ssize_t n; (n = read(master_, buf, sizeof buf)) > 0;) {
            out_.append(buf, static_cast<std::size_t>(n));
            got = true;
        }
        if (!answers_.empty() && out_.find("\x1b[c") != std::string::npos) {  // the queries' last
            send(answers_);
            answers_.clear();
        }
        return got;
    }
    bool raw() const
    {
        termios t;
        return tcgetattr(master_, &t) == 0 && !(t.c_lflag & ICANON);
    }
    // Waits up to `ms` for `text` in the output after `from`, with the terminal in raw mode (a
    // key wait) or in canonical mode (a number entry).
    bool wait_for(const std::string& text, std::size_t from, bool want_raw, int ms = 10000)
    {
        auto start = Clock::now();
        while (seconds_since(start) * 1000 < ms) {
            drain(5);
            if (out_.find(text, from) != std::string::npos && raw() == want_raw) return true;
        }
        return false;
    }
    // Sends the key that starts the design, then times the plot up to its key wait: the
    // program's main thread woken since the key was sent (its count of voluntary switches has
    // grown), the key taken from the terminal (nothing left for the program to read), the
    // terminal in raw mode, and the main thread blocked in its one wait (ppoll) with all its
    // output read (a ppoll for room to write a picture is not the key wait).  Each is a state
    // that holds until the next key, so a plot of a millisecond is not missed between two looks,
    // as it could be when the plot was seen only as the terminal leaving raw mode and coming
    // back.  -1 on a failure, `why` saying which did not come.
    double time_plot(std::string& why)
    {
        const long before = switches();
        auto start = Clock::now();
        send("k");
        bool woke = false, taken = false, was_raw = false;
        while (seconds_since(start) < 10) {
            drain(0);
            woke = woke || switches() > before;
            taken = woke && unread() == 0;
            was_raw = taken && raw();
            if (was_raw && waiting() && !drain(0)) return seconds_since(start);
            timespec pause{0, 100000};  // 0.1 ms: no core taken from the program
            nanosleep(&pause, nullptr);
        }
        why = !woke      ? "the program did not wake for the design's key within 10 s"
              : !taken   ? "the program did not take the design's key within 10 s"
              : !was_raw ? "the plot did not come to its key wait within 10 s (the terminal not in raw mode)"
                         : "the plot did not come to its key wait within 10 s (raw mode, but the program not "
                           "blocked in its wait)";
        return -1;
    }
    // How many times the program's main thread has given up the processor to wait.
    long switches() const
    {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::atol(line.c_str() + 24);
        return -1;
    }
    // Bytes typed that the program has not read yet (the terminal's input queue).
    int unread()
    {
        if (slave_ < 0) slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
        int n = -1;
        if (slave_ < 0 || ioctl(slave_, FIONREAD, &n) != 0) return -1;
        return n;
    }
    // The program's main thread is in ppoll, its one wait (the system call's number, from proc).
    bool waiting() const
    {
        std::ifstream call("/proc/" + std::to_string(pid_) + "/syscall");
        long number = -1;
        return static_cast<bool>(call >> number) && number == SYS_ppoll;
    }
    // Ends the run at the menu (after `from`) with the end of the input: no farewell pause.
    // False with `why` saying which step did not come.
    bool finish(std::size_t from, std::string& why)
    {
        if (!wait_for("ENTER THE YOUR CHOICE", from, false)) {
            why = "the menu did not come back within 10 s of the plot's key";
            return false;
        }
        send("\x04");
        auto start = Clock::now();
        int status = 0;
        while (seconds_since(start) < 10) {
            drain(5);
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
                why = WIFEXITED(status) ? "the program ended with status " + std::to_string(WEXITSTATUS(status))
                                        : "the program was killed by signal " + std::to_string(WTERMSIG(status));
                return false;
            }
        }
        why = "the program did not end within 10 s of the end of its input";
        return false;
    }
    std::size_t size() const { return out_.size(); }

private:
    int master_ = -1;
    int slave_ = -1;  // opened by unread
    pid_t pid_ = -1;
    std::string out_;
    std::string answers_;
};

const char kKeyPrompt[] = "PRESS ANY KEY TO CONTINUE";

// One length-200 low-pass design up to its parameter key wait; false with `why` saying which
// prompt did not come.
bool to_design_key(Session& s, std::string& why)
{
    std::size_t mark = s.size();
    if (!s.wait_for("ENTER THE YOUR CHOICE", mark, false)) {
        why = "the menu's prompt did not come within 10 s";
        return false;
    }
    mark = s.size();
    s.send("1\r200\r1\r");
    if (s.wait_for(kKeyPrompt, mark, true)) return true;
    why = "the design's key prompt did not come within 10 s of its parameters";
    return false;
}

// The window's content read from the X server, compared with the canvas of the same plot drawn
// headless at the window's scale.  True when every pixel is the canvas's colour.
bool window_shows_the_plot(const std::string& display)
{
    static std::vector<std::uint8_t> expected;
    if (expected.empty()) {
        bench::run_plot(bench::Kind::lowpass, 200);
        const platform::Canvas& c = platform::graphics_canvas();
        expected.assign(c.data(), c.data() + platform::canvas_width * platform::canvas_height);
    }
    ::Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    bool same = false;
    Window root = DefaultRootWindow(d), parent, *children = nullptr;
    unsigned int n = 0;
    XQueryTree(d, root, &root, &parent, &children, &n);
    for (unsigned int i = 0; i < n && !same; i++) {
        char* name = nullptr;
        XWindowAttributes a;
        if (!XFetchName(d, children[i], &name) || !name) continue;
        bool ours = std::strncmp(name, "fir", 3) == 0;  // (an older build titles it "fir")
        XFree(name);
        if (!ours || !XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
        int scale = std::min(a.width / platform::canvas_width, a.height / platform::canvas_height);
        XImage* image = XGetImage(d, children[i], 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        if (!image || scale < 1) continue;
        int ox = (a.width - platform::canvas_width * scale) / 2, oy = (a.height - platform::canvas_height * scale) / 2;
        same = true;
        for (int y = 0; y < platform::canvas_height * scale && same; y++)
            for (int x = 0; x < platform::canvas_width * scale && same; x++) {
                const platform::Rgb& want =
                    platform::palette[expected[static_cast<std::size_t>(y / scale) * platform::canvas_width + x / scale]];
                unsigned long got = XGetPixel(image, ox + x, oy + y);
                same = ((got >> 16) & 0xFF) == want.r && ((got >> 8) & 0xFF) == want.g && (got & 0xFF) == want.b;
            }
        XDestroyImage(image);
    }
    if (children) XFree(children);
    XCloseDisplay(d);
    return same;
}

// `plots`: the plot timed is the last of that many in one run (1: the first, SDL's start in it).
void key_to_picture(benchmark::State& state, const Vars& vars, const std::vector<std::string>& args, int plots,
                    bool window, const std::string& answers = "")
{
    if (window && Xvfb::name().empty()) return state.SkipWithError("no Xvfb");
    double total = 0, bases = 0;
    for (auto _ : state) {
        Session s(vars, args, answers);
        if (!s.ok()) return state.SkipWithError("the program could not be started on a pseudo-terminal");
        double took = -1;
        std::size_t mark = 0;
        std::string why;
        for (int i = 0; i < plots && why.empty(); i++) {
            const std::string which = "plot " + std::to_string(i + 1) + " of " + std::to_string(plots) + ": ";
            if (!to_design_key(s, why) || (took = s.time_plot(why)) < 0) {
                why = which + why;
            } else if (window && i + 1 == plots && !window_shows_the_plot(Xvfb::name())) {
                why = which + "the window does not show the plot's pixels at its key wait";
            }
            mark = s.size();
            if (why.empty()) s.send("k");
        }
        if (why.empty() && !s.finish(mark, why)) why = "after the plots: " + why;
        if (!why.empty()) return state.SkipWithError(why.c_str());
        state.SetIterationTime(took);
        total += took;
        bases += bench::baseline_seconds(200);  // in turn with the plot, not counted in its time
    }
    state.counters["baseline_ms"] = bases / static_cast<double>(state.iterations()) * 1e3;
    state.counters["ratio"] = total / bases;
}

void window_first_plot(benchmark::State& state)
{
    key_to_picture(state, {{"DISPLAY", Xvfb::name()}, {"WAYLAND_DISPLAY", ""}, {"LSAN_OPTIONS", "detect_leaks=0"}},
                   {"--display=window"}, 1, true);
}
// The window as auto chooses it (a terminal without pixel graphics, a server that answers): its
// first plot also loads SDL2, which a window asked for by name loads before the menu.
void window_first_plot_auto(benchmark::State& state)
{
    key_to_picture(state,
                   {{"TERM", "xterm-256color"}, {"DISPLAY", Xvfb::name()}, {"WAYLAND_DISPLAY", ""},
                    {"LSAN_OPTIONS", "detect_leaks=0"}},
                   {}, 1, true, "\x1b[6;20;10t\x1b[4;500;800t\x1b[8;25;80t\x1b[?62;22c");
}
void window_later_plot(benchmark::State& state)
{
    key_to_picture(state, {{"DISPLAY", Xvfb::name()}, {"WAYLAND_DISPLAY", ""}, {"LSAN_OPTIONS", "detect_leaks=0"}},
                   {"--display=window"}, 2, true);
}
// The same plot with no display at all: what the console and the plot alone cost, through the
// same measurement.
void no_display(benchmark::State& state, int plots)
{
    key_to_picture(state, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, {"--display=none"}, plots, false);
}
// A terminal of 80 x 25 cells of 10 x 20 pixels that answers the program's queries as `term`
// does: symbols (device attributes without sixel), sixel (attribute 4) or kitty (its graphics
// query answered).
void terminal(benchmark::State& state, const char* term)
{
    const std::string sizes = "\x1b[6;20;10t\x1b[4;500;800t\x1b[8;25;80t";
    std::string answers = std::string(term) == "xterm-kitty" ? "\x1b_Gi=31;OK\x1b\\" + sizes + "\x1b[?62;22c"
                          : std::string(term) == "foot"      ? sizes + "\x1b[?62;4;22c"
                                                             : sizes + "\x1b[?62;22c";
    key_to_picture(state, {{"TERM", term}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, {"--display=terminal"}, 1,
                   false, answers);
}

}  // namespace

BENCHMARK(startup_with_display_server)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(startup_without_display_server)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(startup_server_never_answers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(window_plot_memory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(no_display, first_plot, 1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(no_display, later_plot, 2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(window_first_plot)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(window_first_plot_auto)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(window_later_plot)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(terminal, symbols, "xterm-256color")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(terminal, sixel, "foot")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(terminal, kitty, "xterm-kitty")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
