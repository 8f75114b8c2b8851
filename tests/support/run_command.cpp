// run_command: running programs and shell commands on pipes (see run_command.h).
#include "support/run_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

extern char** environ;

namespace fir_test {

namespace {

std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> p;
    for (auto& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

}  // namespace

ChildProgram::ChildProgram(const std::vector<std::string>& argv, const EnvSettings& set) : args_(argv)
{
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        std::string name = kv.substr(0, kv.find('='));
        if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "TERM") continue;
        bool replaced = false;
        for (const auto& s : set) replaced = replaced || s.first == name;
        if (!replaced) env_.push_back(kv);
    }
    env_.push_back("TERM=xterm-256color");
    std::size_t term = env_.size() - 1;  // a TERM of the settings replaces it, wherever it stands in them
    for (const auto& s : set)
        if (s.first != "TERM") env_.push_back(s.first + "=" + s.second);
        else env_[term] = "TERM=" + s.second;
    argp_ = pointers(args_);
    envp_ = pointers(env_);
}

void ChildProgram::exec()
{
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(argp_[0], argp_.data(), envp_.data());
    _exit(127);
}

int decode_status(int st)
{
    if (WIFEXITED(st)) return WEXITSTATUS(st);
    if (WIFSIGNALED(st)) return 128 + WTERMSIG(st);
    return -1;
}

PipeResult run_piped(const std::vector<std::string>& argv, const std::string& input, int timeout_ms,
                     const EnvSettings& env)
{
    signal(SIGPIPE, SIG_IGN);  // the program may end before it has read all of its input
    ChildProgram program(argv, env);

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
        program.exec();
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
            char buf[65536];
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

PipeResult run_command(const std::string& command, const EnvSettings& env)
{
    char limit[32];
    std::snprintf(limit, sizeof limit, "%.3f", kHangMs / 1000.0);
    // timeout's own bound comes first; this one is for a timeout that could not stop it.
    return run_piped({"/usr/bin/timeout", "--kill-after=5", limit, "/bin/sh", "-c", command}, "", kHangMs + 10000,
                     env);
}

PipeResult run_fir(std::vector<std::string> args, const std::string& input)
{
    args.insert(args.begin(), FIR_BINARY);
    return run_piped(args, input);
}

}  // namespace fir_test
