// startup_pty: the program's start-up as terminals see it: the real binary under a
// pseudo-terminal whose other side answers the start-up queries as a terminal would (kitty's
// answers, in another order than asked), and under a real tmux.  What the terminal answers is
// never typing; inside a multiplexer nothing it would take as a title is written; a terminal
// that shows pixels is chosen without asking a display server.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <chrono>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/dialogue_texts.h"
#include "support/fake_display_server.h"
#include "support/pty_session.h"
#include "support/require_tool.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "support/waits.h"
#include "support/xvfb.h"

using namespace fir_test;

namespace {

const char* const kFir = FIR_BINARY;

// kitty's answers to the queries, the device attributes first: a terminal may answer in any
// order, and all of them in one read.
const std::string kAttributesFirst = std::string("\x1b[?62;c") + "\x1b_Gi=31;OK\x1b\\" + "\x1b[6;18;9t" +
                                     "\x1b[4;432;720t" + "\x1b[8;25;80t";

// Answers the start-up queries once they have been written.
void answer_queries(PtySession& s, const std::string& answers)
{
    ASSERT_TRUE(s.wait_for_output("\x1b[c")) << "no queries";
    s.send(answers);
}

TEST(StartupPty, AnswersAfterTheDeviceAttributesAreNotKeys)
{
    PtySession s({kFir, "--display=terminal"}, {{"TERM", "xterm-kitty"}});
    answer_queries(s, kAttributesFirst);
    ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt)) << s.screen();
    // Nothing of the answers came back as typing: the line discipline would have echoed it.
    EXPECT_EQ(s.output().find("Gi=31;OK"), std::string::npos) << s.output();
    EXPECT_EQ(s.output().find("6;18;9t"), std::string::npos) << s.output();
    s.send("1\r");
    ASSERT_TRUE(s.wait_for_row(6, rtrim(kLowLength))) << s.screen();
    EXPECT_EQ(s.output().find("PLEASE TRY AGAIN"), std::string::npos) << s.screen();
    s.send("21\r1\r");
    ASSERT_TRUE(s.wait_for_row(16, rtrim(kLowKey))) << s.screen();
    // the terminal's pixels were found from the answers: the plot is kitty's picture
    std::size_t mark = s.output().size();
    s.send("k");
    EXPECT_TRUE(s.wait_for_output("\x1b_Ga=", kHangMs, mark)) << s.screen();
}

// ---- a slow link: the terminal's answers come 200 ms after the queries ----

// xterm -ti vt340's device attributes (4: sixel) and its cell and window sizes.
const std::string kVt340Answers = std::string("\x1b[6;16;8t") + "\x1b[4;384;640t" + "\x1b[8;24;80t" +
                                  "\x1b[?63;1;2;4;6;9;15;16;22;28c";

struct SlowLinkCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> env;
    bool sixel;  // the probe waited for the answers, and the plot is a sixel picture
};

void PrintTo(const SlowLinkCase& c, std::ostream* os)
{
    *os << c.name;
}

class SlowLink : public ::testing::TestWithParam<SlowLinkCase> {};

// The answers that come after the probe's bound are never echoed onto the menu, nor keys; where
// the bound is long enough (across ssh, or as FIR_PROBE_MS says), a sixel terminal gets sixel.
TEST_P(SlowLink, LateAnswersStayOffTheScreenAndSixelIsChosenWhenTheBoundAllows)
{
    const SlowLinkCase& c = GetParam();
    auto env = c.env;
    env.push_back({"TERM", "xterm"});
    PtySession s({kFir}, env);
    ASSERT_TRUE(s.wait_for_output("\x1b[c")) << "no queries";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the link's round trip
    s.send(kVt340Answers);
    ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt)) << s.screen();
    s.send("1\r");
    ASSERT_TRUE(s.wait_for_row(6, rtrim(kLowLength))) << s.screen();
    // the line discipline would have echoed them before the 1
    EXPECT_EQ(s.output().find("63;1;2;4"), std::string::npos) << s.screen();
    EXPECT_EQ(s.output().find("8;24;80t"), std::string::npos) << s.screen();
    EXPECT_EQ(s.output().find("PLEASE TRY AGAIN"), std::string::npos) << s.screen();
    s.send("21\r1\r");
    ASSERT_TRUE(s.wait_for_row(16, rtrim(kLowKey))) << s.screen();
    std::size_t mark = s.output().size();
    s.send("k");
    ASSERT_TRUE(s.wait_for_output("\x1b[?1049h", kHangMs, mark)) << s.screen();  // the plot's screen
    s.send("k");
    ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt)) << s.screen();
    EXPECT_EQ(s.output().find("\x1bP0;1;0q", mark) != std::string::npos, c.sixel) << s.output().substr(mark, 300);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, SlowLink,
    ::testing::Values(SlowLinkCase{"LocalBound", {{"SSH_CONNECTION", ""}, {"SSH_TTY", ""}}, false},
                      SlowLinkCase{"AcrossSsh", {{"SSH_CONNECTION", "192.0.2.1 50000 192.0.2.2 22"}}, true},
                      SlowLinkCase{"FirProbeMs", {{"SSH_CONNECTION", ""}, {"SSH_TTY", ""}, {"FIR_PROBE_MS", "800"}}, true}),
    [](const ::testing::TestParamInfo<SlowLinkCase>& info) { return std::string(info.param.name); });

// With kitty's pixels at hand, `auto` never asks the display server (which costs up to its
// bound when the server is silent).
TEST(StartupPty, PixelsInTheTerminalWinWithoutAskingADisplayServer)
{
    FakeDisplayServer server(FakeDisplayServer::Where::x_tcp, FakeDisplayServer::x_success());
    ASSERT_TRUE(server.ok());
    PtySession s({kFir}, {{"TERM", "xterm-kitty"}, {"DISPLAY", server.name()}});
    answer_queries(s, kAttributesFirst);
    ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt)) << s.screen();
    s.send("0\r");
    ASSERT_TRUE(s.wait_exit(kHangMs).has_value()) << s.screen();
    EXPECT_EQ(server.connections(), 0);
}

// ---- the wait loop: nothing wakes on a timer ----

// The system call `pid` is blocked in and its first arguments, from /proc (the test is the
// program's parent, so it may look); empty while it runs.
std::vector<unsigned long> blocked_call(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    std::vector<unsigned long> fields;
    std::string word;
    while (in >> word && fields.size() < 4) {
        if (word == "running") return {};
        fields.push_back(std::stoul(word, nullptr, 0));
    }
    return fields;
}

// At the menu after a plot in a window, the program sleeps in one ppoll over the terminal and
// the X connection with no time limit: the window's events wake it, no timer does.
TEST(WaitLoopPty, AtTheMenuWithAWindowOpenTheWaitHasNoTimeLimit)
{
    FIR_REQUIRE_TOOL("/usr/bin/Xvfb");
    XServer x;
    ASSERT_TRUE(x.start());
    PtySession s({kFir, "--display=window"}, {{"DISPLAY", x.name()}});
    ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt)) << s.screen();
    s.send("1\r21\r1\rk");
    ASSERT_TRUE(s.wait_for_output("\x1b[41m")) << s.screen();  // the plot has begun
    s.send("k");
    ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt)) << s.screen();
    constexpr unsigned long ppoll_call = 271;  // x86-64
    std::vector<unsigned long> call;
    for (double end = now_ms() + kHangMs; now_ms() < end; usleep(5000)) {
        call = blocked_call(s.pid());
        if (call.size() == 4 && call[0] == ppoll_call) break;
    }
    ASSERT_EQ(call.size(), 4u);
    ASSERT_EQ(call[0], ppoll_call);
    EXPECT_EQ(call[2], 2u) << "the terminal and the X connection";
    EXPECT_EQ(call[3], 0u) << "the wait has a time limit: it wakes on a timer";
}

// ---- a host name in DISPLAY whose resolver never answers ----

// Runs `argv` with `envp` in network and mount namespaces of its own, where the name server
// (127.0.0.1:53, whether resolv.conf names it or is missing and glibc's default does) is a socket
// that never answers.  Returns the exit status and the standard error, or nothing when the run
// outlasted the tests' hang limit (it is killed).  False in `made` when the namespaces cannot be
// had.
struct SilentResolverRun {
    bool made = true;
    std::optional<int> status;
    std::string err;
};

SilentResolverRun run_with_a_silent_resolver(const char* const argv[], const char* const envp[])
{
    SilentResolverRun run;
    TempDir dir;
    dir.write("resolv.conf", "nameserver 127.0.0.1\noptions timeout:30 attempts:5\n");
    std::string conf = dir.file("resolv.conf");
    bool root = geteuid() == 0;
    std::string uid_map = "0 " + std::to_string(geteuid()) + " 1", gid_map = "0 " + std::to_string(getegid()) + " 1";
    bool has_resolv_conf = access("/etc/resolv.conf", F_OK) == 0;
    int out[2];
    if (pipe(out) != 0) return run;
    pid_t child = fork();
    if (child == 0) {
        // Between fork and exec only system calls: the test process has threads.
        auto fail = [] { _exit(125); };
        if (unshare(CLONE_NEWNS | CLONE_NEWNET | (root ? 0 : CLONE_NEWUSER)) != 0) fail();
        if (!root) {
            auto put = [](const char* path, const char* text) {
                int fd = open(path, O_WRONLY);
                if (fd < 0 || write(fd, text, strlen(text)) < 0) _exit(125);
                close(fd);
            };
            put("/proc/self/setgroups", "deny");
            put("/proc/self/uid_map", uid_map.c_str());
            put("/proc/self/gid_map", gid_map.c_str());
        }
        int s = socket(AF_INET, SOCK_DGRAM, 0);
        ifreq lo{};
        strcpy(lo.ifr_name, "lo");
        if (s < 0 || ioctl(s, SIOCGIFFLAGS, &lo) != 0) fail();
        lo.ifr_flags |= IFF_UP;
        if (ioctl(s, SIOCSIFFLAGS, &lo) != 0) fail();
        sockaddr_in dns{};
        dns.sin_family = AF_INET;
        dns.sin_port = htons(53);
        dns.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(s, reinterpret_cast<sockaddr*>(&dns), sizeof dns) != 0) fail();  // kept open, never read
        // Only in mounts of its own (never seen outside): where / is no mount point (a chroot) the
        // system's resolv.conf stays, and its name server is out of reach of this network.
        bool own_mounts = mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        if (own_mounts && has_resolv_conf && mount(conf.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0)
            fail();
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        execve(argv[0], const_cast<char* const*>(argv), const_cast<char* const*>(envp));
        _exit(127);
    }
    close(out[1]);
    if (child < 0) {
        close(out[0]);
        return run;
    }
    char buf[512];
    double end = now_ms() + kHangMs;
    while (now_ms() < end) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        run.err.append(buf, static_cast<std::size_t>(n));
    }
    close(out[0]);
    int st = 0;
    pid_t done = 0;
    while ((done = waitpid(child, &st, WNOHANG)) == 0 && now_ms() < end) usleep(1000);
    if (done != child) {
        kill(child, SIGKILL);
        waitpid(child, &st, 0);
        return run;
    }
    run.status = decode_status(st);
    if (*run.status == 125) run.made = false;
    return run;
}

// The name is resolved within the bound of the conversation with the server: a resolver that
// never answers costs the bound, not the resolver's own time-outs (here minutes).
TEST(StartupResolver, AHostNameIsResolvedWithinTheProbesBound)
{
    const char* const argv[] = {kFir, "--display=window", nullptr};
    const char* const envp[] = {"DISPLAY=fir-silent.test:0", "TERM=dumb", "RES_OPTIONS=timeout:30 attempts:5",
                                nullptr};
    SilentResolverRun run = run_with_a_silent_resolver(argv, envp);
    if (!run.made) {
        if (std::getenv("CI")) FAIL() << "no network and mount namespaces for the test, and CI is set";
        GTEST_SKIP() << "no network and mount namespaces for the test";
    }
    ASSERT_TRUE(run.status.has_value()) << "the start-up waited for the resolver";
    EXPECT_EQ(*run.status, 2);
    EXPECT_EQ(run.err.rfind("fir: cannot open a window: the X display fir-silent.test:0 does not answer", 0), 0u)
        << run.err;
}

// ---- inside a real tmux ----

class Tmux {
public:
    Tmux() : socket_(dir_.file("tmux")) {}
    ~Tmux() { run("kill-server"); }
    // A tmux command on this test's own server.
    PipeResult run(const std::string& args) const
    {
        return run_command("tmux -S '" + socket_ + "' -f /dev/null " + args + " 2>&1");
    }
    std::string pane_title() const { return run("display -p -t fir '#{pane_title}'").out; }
    std::string pane() const { return run("capture-pane -p -t fir").out; }
    bool wait_for_pane(const std::string& text) const
    {
        for (double end = now_ms() + kHangMs; now_ms() < end;) {
            if (pane().find(text) != std::string::npos) return true;
            usleep(20000);  // tmux is asked again: the pane is the state looked at
        }
        return false;
    }

private:
    TempDir dir_;
    std::string socket_;
};

TEST(StartupTmux, ThePaneTitleIsUnchangedByARun)
{
    FIR_REQUIRE_TOOL("/usr/bin/tmux");
    Tmux tmux;
    // The pane waits for a line before the program runs, and after it, so that its title can be
    // read before and after.
    std::string command = std::string("echo ready; read x; ") + kFir + "; echo done; read y";
    PipeResult started = tmux.run("new-session -d -s fir -x 80 -y 25 \"" + command + "\"");
    ASSERT_EQ(started.status, 0) << started.out;
    ASSERT_TRUE(tmux.wait_for_pane("ready")) << tmux.pane();
    std::string before = tmux.pane_title();
    tmux.run("send-keys -t fir Enter");
    ASSERT_TRUE(tmux.wait_for_pane(kMenuPrompt.substr(0, 30))) << tmux.pane();
    EXPECT_EQ(tmux.pane_title(), before);
    tmux.run("send-keys -t fir 0 Enter");
    ASSERT_TRUE(tmux.wait_for_pane("done")) << tmux.pane();
    EXPECT_EQ(tmux.pane_title(), before);
}

// In tmux, with no display server, the plot is symbols; its words are terminal text that
// capture-pane reads back, not shapes, in UTF-8 and under LANG=C (ASCII only).
struct TmuxWordsCase {
    const char* name;
    const char* locale;  // LANG for the program
    bool ascii;
};

void PrintTo(const TmuxWordsCase& c, std::ostream* os)
{
    *os << c.name;
}

class TmuxWords : public ::testing::TestWithParam<TmuxWordsCase> {};

TEST_P(TmuxWords, ThePlotsWordsAreTextInThePane)
{
    FIR_REQUIRE_TOOL("/usr/bin/tmux");
    const TmuxWordsCase& c = GetParam();
    Tmux tmux;
    std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY LANG=") + c.locale + " LC_ALL= " + kFir +
                          " --display=terminal; echo done; read y";
    PipeResult started = tmux.run("new-session -d -s fir -x 80 -y 25 \"" + command + "\"");
    ASSERT_EQ(started.status, 0) << started.out;
    ASSERT_TRUE(tmux.wait_for_pane(kMenuPrompt.substr(0, 30))) << tmux.pane();
    tmux.run("send-keys -t fir 1 Enter");
    ASSERT_TRUE(tmux.wait_for_pane("ENTER LENGTH")) << tmux.pane();
    tmux.run("send-keys -t fir 21 Enter 1 Enter");
    ASSERT_TRUE(tmux.wait_for_pane("PRESS ANY KEY TO CONTINUE")) << tmux.pane();
    tmux.run("send-keys -t fir k");
    ASSERT_TRUE(tmux.wait_for_pane("PRESS ANY KEY TO GO BACK")) << tmux.pane();
    std::string pane = tmux.pane();
    for (const char* word : {"0 dB", "ACTUAL FILTER", "NORMALIZED FILTER", "LOWPASS FILTER", "RECTANGULAR", "W -->", "PI"})
        EXPECT_NE(pane.find(word), std::string::npos) << word << " is not text in the pane:\n" << pane;
    if (c.ascii) {
        for (char ch : pane) ASSERT_LT(static_cast<unsigned char>(ch), 0x80) << pane;
    }
    tmux.run("send-keys -t fir k 0 Enter");
    EXPECT_TRUE(tmux.wait_for_pane("done")) << tmux.pane();
}

INSTANTIATE_TEST_SUITE_P(Locales, TmuxWords,
                         ::testing::Values(TmuxWordsCase{"Utf8", "C.UTF-8", false}, TmuxWordsCase{"PlainC", "C", true}),
                         [](const ::testing::TestParamInfo<TmuxWordsCase>& info) { return std::string(info.param.name); });

}  // namespace
