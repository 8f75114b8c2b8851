// pty_session: the pseudo-terminal harness of the dialogue suites.
#include "support/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace fir_test {

PtySession::PtySession(const std::vector<std::string>& argv, const EnvSettings& env, int rows, int cols)
    : terminal_(rows, cols, false)
{
    ChildProgram program(argv, env);

    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    char name[256] = {};
    child_ = forkpty(&master_, name, nullptr, &ws);
    if (child_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
    if (child_ == 0) program.exec();
    slave_name_ = name;
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    ioctl(master_, TIOCSWINSZ, &ws);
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
        terminal_.feed(std::string(buf, static_cast<std::size_t>(n)));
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
    return terminal_.row_full(n - 1);
}

std::string PtySession::row(int n) const
{
    return terminal_.row(n - 1);
}

std::string PtySession::screen() const
{
    return terminal_.text();
}

std::pair<int, int> PtySession::cursor() const
{
    auto [row, col] = terminal_.cursor();
    return {row + 1, col + 1};
}

CellColour PtySession::background(int row, int col) const
{
    return terminal_.background(row - 1, col - 1);
}

CellColour PtySession::foreground(int row, int col) const
{
    return terminal_.foreground(row - 1, col - 1);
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

bool PtySession::wait_for_raw_mode(int timeout_ms)
{
    return poll_until(
        [&] {
            auto m = local_modes();
            return m && !(*m & ICANON) && !(*m & ECHO);
        },
        timeout_ms);
}

bool PtySession::wait_for_canonical_mode(int timeout_ms)
{
    return poll_until(
        [&] {
            auto m = local_modes();
            return m && (*m & ICANON) && (*m & ECHO);
        },
        timeout_ms);
}

bool PtySession::end_input(int timeout_ms)
{
    if (!wait_for_canonical_mode(timeout_ms)) return false;
    send("\x04");
    return true;
}

bool settle(PtySession& s, int ms, int timeout_ms)
{
    double end = now_ms() + timeout_ms;
    while (now_ms() < end)
        if (s.quiet_for(ms)) return true;
    return false;
}

}  // namespace fir_test
