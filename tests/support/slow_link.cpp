// slow_link: a link with a round trip, between a terminal and a program, for the tests: runs the
// program on a pseudo-terminal of its own and relays what it writes to the terminal at once, and
// what the terminal sends (its answers, the keys) DELAY_MS later, as a link to a distant terminal
// would deliver them.  The window size is passed on.  Exits with the program's status.
//   slow_link DELAY_MS PROGRAM [ARG...]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <utility>

namespace {

std::int64_t now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

bool write_all(int fd, const char* p, std::size_t n)
{
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return 2;
    const int delay_ms = std::atoi(argv[1]);
    winsize ws{};
    bool sized = ioctl(0, TIOCGWINSZ, &ws) == 0;
    int master = -1;
    pid_t child = forkpty(&master, nullptr, nullptr, sized ? &ws : nullptr);
    if (child < 0) return 2;
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    // the terminal's side in raw mode: every byte passes as it comes, the program's own pty does
    // the line discipline
    termios found{};
    bool terminal = tcgetattr(0, &found) == 0;
    if (terminal) {
        termios raw = found;
        cfmakeraw(&raw);
        tcsetattr(0, TCSANOW, &raw);
    }
    std::deque<std::pair<std::int64_t, std::string>> in_flight;  // when each chunk arrives, and it
    bool open = true;
    while (open) {
        int timeout = -1;
        if (!in_flight.empty()) timeout = static_cast<int>(std::max<std::int64_t>(0, in_flight.front().first - now_ms()));
        pollfd fds[2] = {{0, POLLIN, 0}, {master, POLLIN, 0}};
        int n = poll(fds, 2, timeout);
        if (n < 0 && errno != EINTR) break;
        char buf[4096];
        if (fds[0].revents & POLLIN) {
            ssize_t r = read(0, buf, sizeof buf);
            if (r > 0) in_flight.emplace_back(now_ms() + delay_ms, std::string(buf, static_cast<std::size_t>(r)));
        }
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t r = read(master, buf, sizeof buf);
            if (r > 0)
                write_all(1, buf, static_cast<std::size_t>(r));
            else if (r < 0 && errno != EINTR && errno != EAGAIN)
                open = false;  // the program has gone (EIO)
            else if (r == 0)
                open = false;
        }
        while (!in_flight.empty() && in_flight.front().first <= now_ms()) {
            write_all(master, in_flight.front().second.data(), in_flight.front().second.size());
            in_flight.pop_front();
        }
    }
    if (terminal) tcsetattr(0, TCSANOW, &found);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
