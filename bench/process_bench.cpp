// process_bench: the program as a process.  Start-up: build/fir --display=none with an empty
// standard input shows the menu and ends at its entry (status 0), so the whole process time is
// the start-up to the menu.  Headless run: one plot of each filter type of length 200, then
// the end of the input.  Both report the child's peak resident set.
//
// The peak is read from /proc/PID/status (VmHWM) while the child is held at its exit under
// ptrace: the rusage of a child is no use here, since the kernel counts into it the pages of
// the parent whose copy the child was before it ran the program, and the parent is larger.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

extern char** environ;

namespace {

struct Child {
    bool ok = false;
    double seconds = 0;
};

// Runs the program with `input` on its standard input and its output discarded.
Child run_fir(const std::string& input)
{
    Child result;
    int in[2];
    if (pipe(in) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char arg0[] = FIR_BINARY;
    char arg1[] = "--display=none";
    char* argv[] = {arg0, arg1, nullptr};
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    int spawned = posix_spawn(&pid, FIR_BINARY, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    if (spawned != 0) {
        close(in[1]);
        return result;
    }
    // The inputs are far smaller than a pipe's buffer, so this never waits for the child.
    ssize_t written = input.empty() ? 0 : write(in[1], input.data(), input.size());
    close(in[1]);
    int status = 0;
    pid_t waited = waitpid(pid, &status, 0);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    result.ok = waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                written == static_cast<ssize_t>(input.size());
    result.seconds = took.count();
    return result;
}

// The peak resident set in KiB of one run with `input`, or -1 when it cannot be read.
long peak_rss_kib(const std::string& input)
{
    int in[2];
    if (pipe(in) != 0) return -1;
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        dup2(in[0], 0);
        close(in[0]);
        close(in[1]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execl(FIR_BINARY, FIR_BINARY, "--display=none", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    long peak = -1;
    int status = 0;
    // The first stop is the program's start (SIGTRAP after exec).
    if (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
        ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT));
        ssize_t ignored = input.empty() ? 0 : write(in[1], input.data(), input.size());
        (void)ignored;
        close(in[1]);
        in[1] = -1;
        int deliver = 0;
        for (;;) {
            if (ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver))) != 0) break;
            if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) break;
            if ((status >> 8) == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
                std::ifstream proc("/proc/" + std::to_string(pid) + "/status");
                std::string line;
                while (std::getline(proc, line))
                    if (line.compare(0, 6, "VmHWM:") == 0) peak = std::atol(line.c_str() + 6);
                ptrace(PTRACE_CONT, pid, nullptr, nullptr);
                break;
            }
            deliver = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
        }
    }
    if (in[1] >= 0) close(in[1]);
    while (waitpid(pid, &status, 0) == pid && !WIFEXITED(status) && !WIFSIGNALED(status)) {
        ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    }
    return peak;
}

void measure(benchmark::State& state, const std::string& input)
{
    for (auto _ : state) {
        Child c = run_fir(input);
        if (!c.ok) {
            state.SkipWithError("build/fir did not run to a clean end");
            return;
        }
        state.SetIterationTime(c.seconds);
    }
    long peak = peak_rss_kib(input);
    if (peak >= 0) state.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024.0;
}

void startup(benchmark::State& state)
{
    measure(state, "");
}

// For each type: menu choice, length, cutoff(s), the key to continue, the plot's key.
void headless_run(benchmark::State& state)
{
    measure(state,
            "1\n200\n1\nkk"
            "2\n200\n1\nkk"
            "3\n200\n1\n2\nkk"
            "4\n200\n1\n2\nkk");
}

}  // namespace

BENCHMARK(startup)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(headless_run)->UseManualTime()->Unit(benchmark::kMillisecond);
