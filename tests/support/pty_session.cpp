// pty_session: the pseudo-terminal harness and the plain-pipe runner of the dialogue suites.
#include "support/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace fir_test {

double now_ms()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

namespace {

// The test's environment without any display server, with `set` applied on top.
std::vector<std::string> child_environment(const std::vector<std::pair<std::string, std::string>>& set)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        std::string name = kv.substr(0, kv.find('='));
        if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "TERM") continue;
        bool replaced = false;
        for (const auto& s : set) replaced = replaced || s.first == name;
        if (!replaced) env.push_back(kv);
    }
    env.push_back("TERM=xterm-256color");
    for (const auto& s : set)
        if (s.first != "TERM") env.push_back(s.first + "=" + s.second);
        else env.back() = "TERM=" + s.second;
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> p;
    for (auto& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// In the child: default signal handling, then the program.
[[noreturn]] void exec_child(std::vector<char*>& argv, std::vector<char*>& envp)
{
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

int decode_status(int st)
{
    if (WIFEXITED(st)) return WEXITSTATUS(st);
    if (WIFSIGNALED(st)) return 128 + WTERMSIG(st);
    return -1;
}

void append_utf8(std::string& s, uint32_t c)
{
    if (c < 0x80) {
        s.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        s.push_back(static_cast<char>(0xc0 | (c >> 6)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    } else if (c < 0x10000) {
        s.push_back(static_cast<char>(0xe0 | (c >> 12)));
        s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    } else {
        s.push_back(static_cast<char>(0xf0 | (c >> 18)));
        s.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3f)));
        s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    }
}

std::string rtrim(std::string s)
{
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

PtySession::PtySession(const std::vector<std::string>& argv_in,
                       const std::vector<std::pair<std::string, std::string>>& env, int rows, int cols)
    : rows_(rows), cols_(cols)
{
    std::vector<std::string> args = argv_in;
    std::vector<std::string> envs = child_environment(env);
    std::vector<char*> argp = pointers(args), envp = pointers(envs);

    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    char name[256] = {};
    child_ = forkpty(&master_, name, nullptr, &ws);
    if (child_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
    if (child_ == 0) exec_child(argp, envp);
    slave_name_ = name;
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    ioctl(master_, TIOCSWINSZ, &ws);

    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
}

PtySession::~PtySession()
{
    if (child_ > 0 && !status_) {
        kill(child_, SIGKILL);
        int st;
        while (waitpid(child_, &st, 0) < 0 && errno == EINTR) {
        }
    }
    if (master_ >= 0) close(master_);
    if (vt_) vterm_free(vt_);
}

void PtySession::send(const std::string& bytes)
{
    std::size_t done = 0;
    double end = now_ms() + kHangMs;
    while (done < bytes.size() && now_ms() < end) {
        ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        } else {
            pump(5);  // let the program drain its side
        }
    }
}

bool PtySession::pump(int timeout_ms)
{
    if (eof_) return false;
    pollfd p{master_, POLLIN, 0};
    int r = poll(&p, 1, timeout_ms);
    if (r <= 0) return false;
    char buf[4096];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n > 0) {
        output_.append(buf, static_cast<std::size_t>(n));
        vterm_input_write(vt_, buf, static_cast<std::size_t>(n));
        return true;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
    eof_ = true;  // EIO: every program on the terminal has closed it
    return false;
}

bool PtySession::wait_for_text(const std::string& text, int timeout_ms)
{
    return pump_until([&] { return screen().find(text) != std::string::npos; }, timeout_ms);
}

bool PtySession::wait_for_row(int n, const std::string& text, int timeout_ms)
{
    return pump_until([&] { return row(n) == text; }, timeout_ms);
}

bool PtySession::wait_for_output(const std::string& bytes, int timeout_ms, std::size_t from)
{
    return pump_until([&] { return output_.find(bytes, from) != std::string::npos; }, timeout_ms);
}

bool PtySession::quiet_for(int ms)
{
    std::size_t before = output_.size();
    double end = now_ms() + ms;
    while (now_ms() < end && !eof_) pump(static_cast<int>(end - now_ms()) + 1);
    return output_.size() == before && !eof_;
}

std::string PtySession::row_full(int n) const
{
    std::string s;
    for (int c = 0; c < cols_; c++) {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen_, VTermPos{n - 1, c}, &cell);
        if (cell.chars[0] == 0) {
            s.push_back(' ');
            continue;
        }
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; i++) append_utf8(s, cell.chars[i]);
        if (cell.width > 1) c += cell.width - 1;
    }
    return s;
}

std::string PtySession::row(int n) const
{
    return rtrim(row_full(n));
}

std::string PtySession::screen() const
{
    std::string s;
    for (int r = 1; r <= rows_; r++) s += row(r) + "\n";
    return s;
}

std::pair<int, int> PtySession::cursor() const
{
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.row + 1, pos.col + 1};
}

CellColour PtySession::background(int row, int col) const
{
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
    CellColour c;
    VTermColor bg = cell.bg;
    c.is_default = VTERM_COLOR_IS_DEFAULT_BG(&bg);
    c.indexed = VTERM_COLOR_IS_INDEXED(&bg);
    if (c.indexed) c.index = bg.indexed.idx;
    vterm_screen_convert_color_to_rgb(screen_, &bg);
    c.r = bg.rgb.red;
    c.g = bg.rgb.green;
    c.b = bg.rgb.blue;
    return c;
}

std::optional<int> PtySession::wait_exit(int timeout_ms)
{
    if (status_) return status_;
    double end = now_ms() + timeout_ms;
    for (;;) {
        // Keep reading, so that a program writing at its end is never blocked by us.
        while (pump(0)) {
        }
        int st;
        pid_t r = waitpid(child_, &st, WNOHANG);
        if (r == child_) {
            exit_time_ = now_ms();
            while (pump(20)) {
            }
            status_ = decode_status(st);
            return status_;
        }
        if (now_ms() >= end) return std::nullopt;
        if (!pump(5)) {
            if (eof_) usleep(2000);
        }
    }
}

std::optional<unsigned long> PtySession::local_modes() const
{
    int fd = open(slave_name_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    termios t{};
    int r = tcgetattr(fd, &t);
    close(fd);
    if (r != 0) return std::nullopt;
    return static_cast<unsigned long>(t.c_lflag);
}

PipeResult run_piped(const std::vector<std::string>& argv_in, const std::string& input, int timeout_ms)
{
    signal(SIGPIPE, SIG_IGN);  // the program may end before it has read all of its input
    std::vector<std::string> args = argv_in;
    std::vector<std::string> envs = child_environment({});
    std::vector<char*> argp = pointers(args), envp = pointers(envs);

    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC))
        throw std::runtime_error("pipe");
    double start = now_ms();
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        exec_child(argp, envp);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    fcntl(in[1], F_SETFL, O_NONBLOCK);

    PipeResult result;
    std::size_t written = 0;
    int to_child = in[1];
    if (input.empty()) {
        close(to_child);
        to_child = -1;
    }
    int from[2] = {out[0], err[0]};
    std::string* sink[2] = {&result.out, &result.err};
    double end = start + timeout_ms;
    while ((from[0] >= 0 || from[1] >= 0) && now_ms() < end) {
        pollfd p[3];
        int np = 0;
        for (int i = 0; i < 2; i++) p[np++] = pollfd{from[i], POLLIN, 0};
        p[np++] = pollfd{to_child, POLLOUT, 0};
        if (poll(p, static_cast<nfds_t>(np), 50) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; i++) {
            if (from[i] < 0 || !(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            ssize_t n = read(from[i], buf, sizeof buf);
            if (n > 0) {
                sink[i]->append(buf, static_cast<std::size_t>(n));
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                close(from[i]);
                from[i] = -1;
            }
        }
        if (to_child >= 0 && (p[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = write(to_child, input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
                close(to_child);
                to_child = -1;
            }
        }
    }
    if (to_child >= 0) close(to_child);
    for (int fd : from)
        if (fd >= 0) close(fd);
    int st = 0;
    pid_t r;
    while ((r = waitpid(pid, &st, WNOHANG)) == 0 && now_ms() < end) usleep(2000);
    if (r != pid) {
        kill(pid, SIGKILL);
        waitpid(pid, &st, 0);
        result.status = -1;
    } else {
        result.status = decode_status(st);
    }
    result.elapsed_ms = now_ms() - start;
    return result;
}

}  // namespace fir_test
