// pressure: the real program where the world presses on it: a file-size limit and fatal signals
// while it saves, headers of different runs included together, even lengths' honest figures, a
// terminal that reads slowly while it is resized, an X server that dies while the first window
// opens, a forced window SDL cannot open, endless input, absurd terminal sizes, two runs into
// one directory, leftover names, over-long directories, `--`, and names that hold control
// characters.  Nothing may be lost or left behind, and every failure is said.  (The bounds and
// the quoting themselves, in-process: limits_test.)
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/design_model.h"
#include "support/dialogue_texts.h"
#include "support/pty_session.h"
#include "support/require_tool.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "support/transcript.h"
#include "support/vterm_screen.h"
#include "support/waits.h"
#include "support/xvfb.h"

using namespace fir_test;

namespace {

const char* const kFir = FIR_BINARY;
const std::pair<std::string, std::string> kNoLeakCheck{"LSAN_OPTIONS", "detect_leaks=0"};

std::string shell_quote(const std::string& s)
{
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The hidden names the program uses while it writes (temporaries, probes) left in `dir`.
std::vector<std::string> leftovers(const TempDir& dir, const std::string& sub = "")
{
    std::vector<std::string> left;
    DIR* d = opendir((sub.empty() ? dir.path() : dir.file(sub)).c_str());
    if (!d) return left;
    while (dirent* e = readdir(d))
        if (std::string(e->d_name).rfind(".fir-", 0) == 0) left.push_back(e->d_name);
    closedir(d);
    std::sort(left.begin(), left.end());
    return left;
}

// A child on plain descriptors that waits for `go` before it execs, so that the test can know
// its process id first.
class HeldChild {
public:
    HeldChild(const std::vector<std::string>& argv, const std::string& input_path, const EnvSettings& env = {})
        : program_(argv, env)
    {
        int sync[2];
        if (pipe(sync) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(sync[1]);
            char b;
            if (read(sync[0], &b, 1) != 1) _exit(126);
            int in = open(input_path.c_str(), O_RDONLY);
            int null = open("/dev/null", O_WRONLY);
            dup2(in, 0);
            dup2(null, 1);
            dup2(null, 2);
            program_.exec();
        }
        close(sync[0]);
        go_ = sync[1];
    }
    ~HeldChild()
    {
        if (go_ >= 0) close(go_);
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }
    void go()
    {
        if (write(go_, "g", 1) != 1) ADD_FAILURE() << "the child did not start";
    }
    int wait()
    {
        int st = 0;
        waitpid(pid_, &st, 0);
        reaped_ = true;
        return decode_status(st);
    }

private:
    ChildProgram program_;
    pid_t pid_ = -1;
    int go_ = -1;
    bool reaped_ = false;
};

// The program's peak resident memory so far, in kB (VmHWM); 0 when it cannot be read.
long peak_rss_kb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

bool raw(const PtySession& s)
{
    auto m = s.local_modes();
    return m && !(*m & ICANON) && !(*m & ECHO);
}

bool wait_until(PtySession& s, const std::function<bool()>& done, int timeout_ms)
{
    double end = now_ms() + timeout_ms;
    while (now_ms() < end) {
        if (done()) return true;
        s.quiet_for(10);
    }
    return done();
}

void expect_terminal_restored(PtySession& s)
{
    auto m = s.local_modes();
    EXPECT_TRUE(m && (*m & ICANON) && (*m & ECHO));
    VtermScreen end = replay(s.output());
    EXPECT_FALSE(end.altscreen()) << "still in the alternate screen";
    EXPECT_TRUE(end.cursor_visible()) << "cursor left hidden";
    EXPECT_TRUE(end.default_background()) << "background colour left set: " << tail(s.output());
}

// ---- a file-size limit, and fatal signals while files are written ----

// Beyond `ulimit -f` a write fails with "File too large": the file is reported, the dialogue
// goes on, the run ends with status 1, and no temporary is left.
TEST(PressureFiles, AFileSizeLimitIsAReportedFailureAndLeavesNoTemporary)
{
    TempDir dir;
    dir.write("input", "1\n200\n1\nkk0\n");
    const std::string out = dir.file("out");
    PipeResult r = run_command("/bin/bash -c " +
                               shell_quote("ulimit -f 40; exec " + std::string(kFir) + " --display=none --save-plots=" +
                                           out + " --save-response=" + out + " < " + dir.file("input")));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "fir: cannot write " + out + "/response-001.csv: File too large\n");
    EXPECT_NE(r.out.find(kFarewell), std::string::npos) << tail(r.out);
    EXPECT_EQ(read_file(out + "/plot-001.png").substr(1, 3), "PNG");
    EXPECT_EQ(read_file(out + "/response-001.csv"), "");
    EXPECT_EQ(leftovers(dir, "out"), std::vector<std::string>{});
}

// The same for fir design: the files it cannot write whole are reported, none is left half
// written, and the run ends with status 1.
TEST(PressureFiles, AFileSizeLimitFailsFirDesignsWritesAsReportedFailures)
{
    TempDir dir;
    const std::string out = dir.file("out");
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    PipeResult r = run_command("/bin/bash -c " +
                               shell_quote("ulimit -f 40; exec " + std::string(kFir) +
                                           " design lowpass --taps=20001 --cutoff=0.1 --output=" + out +
                                           "/taps.txt --response=" + out + "/response.csv"));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "fir: cannot write " + out + "/taps.txt: File too large\nfir: cannot write " + out +
                         "/response.csv: File too large\n");
    EXPECT_EQ(leftovers(dir, "out"), std::vector<std::string>{});
}

// A fatal signal at any moment of a run that saves all three kinds of file: never a temporary
// left behind.  Runs side by side, each in a directory of its own, the moments drawn at random
// over the run's length.
TEST(PressureFiles, AFatalSignalWhileSavingLeavesNoTemporary)
{
    TempDir dir;
    // Without the farewell's pause: the input ends at the menu.
    const std::string input = "1\n200\n1\nkk2\n200\n1.5\nkk3\n200\n1\n2\nkk";
    dir.write("input", input);
    // How long one whole run takes here, to spread the signals over it.
    double start = now_ms();
    PipeResult whole = run_command(std::string(kFir) + " --display=none --save-plots=" + dir.file("w") +
                                   " --save-coefficients=" + dir.file("w") + " --save-response=" + dir.file("w") +
                                   " < " + dir.file("input"));
    ASSERT_EQ(whole.status, 0) << whole.err;
    const double span = now_ms() - start;

    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    constexpr int runs = 300, side_by_side = 10;
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> moment(0, span);
    int killed = 0;
    std::vector<std::string> left;
    for (int first = 0; first < runs; first += side_by_side) {
        std::vector<std::unique_ptr<HeldChild>> children;
        std::vector<double> at;
        for (int i = first; i < first + side_by_side; i++) {
            const std::string d = dir.file("d" + std::to_string(i));
            children.push_back(std::make_unique<HeldChild>(
                std::vector<std::string>{kFir, "--display=none", "--save-plots=" + d, "--save-coefficients=" + d,
                                         "--save-response=" + d},
                dir.file("input"), EnvSettings{kNoLeakCheck}));
            at.push_back(moment(random));
        }
        double t0 = now_ms();
        for (auto& c : children) c->go();
        std::vector<bool> sent(children.size(), false);
        for (std::size_t done = 0; done < children.size();) {
            double now = now_ms() - t0;
            for (std::size_t i = 0; i < children.size(); i++)
                if (!sent[i] && now >= at[i]) {
                    kill(children[i]->pid(), signals[(first + i) % 3]);
                    sent[i] = true;
                    done++;
                }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        for (std::size_t i = 0; i < children.size(); i++) {
            int status = children[i]->wait();
            if (status >= 128) killed++;
            for (const std::string& name : leftovers(dir, "d" + std::to_string(first + i)))
                left.push_back("d" + std::to_string(first + i) + "/" + name);
        }
    }
    EXPECT_EQ(left, std::vector<std::string>{});
    EXPECT_GT(killed, runs / 2) << "most runs must die of their signal";
}

// ---- C headers of different runs, included together ----

struct HeaderNames {
    std::string array, length;
};

// The text between `before` and the next `after` (after position `from`); "" when not there.
std::string between(const std::string& text, const std::string& before, const std::string& after,
                    std::size_t from = 0)
{
    std::size_t a = text.find(before, from);
    if (a == std::string::npos) return "";
    a += before.size();
    std::size_t b = text.find(after, a);
    return b == std::string::npos ? "" : text.substr(a, b - a);
}

HeaderNames names_in(const std::string& header)
{
    HeaderNames n;
    n.array = between(header, "static const float ", "[");
    n.length = between(header, "[", "]", header.find("static const float "));
    return n;
}

// Two runs, each with its first design in its own directory: a program that includes both
// headers sees both arrays, each with its own values, and the number's old names still work.
TEST(PressureHeaders, TheHeadersOfTwoRunsIncludedTogetherKeepBothArrays)
{
    FIR_REQUIRE_TOOL(FIR_TEST_CC);
    TempDir dir;
    struct Run {
        const char* input;
        std::vector<std::string> options;
    } runs[] = {{"3\n21\n1\n2\nkk0\n", {}}, {"3\n21\n1\n1.5\nkk0\n", {}}, {"2\n20\n1\nkk0\n", {"--coefficient-name=highs"}}};
    std::string includes, calls;
    std::vector<std::string> arrays;
    for (std::size_t i = 0; i < 3; i++) {
        const std::string d = dir.file("run" + std::to_string(i));
        std::string opts;
        for (const std::string& o : runs[i].options) opts += " " + o;
        dir.write("input", runs[i].input);
        PipeResult r = run_command(std::string(kFir) + " --display=none --coefficient-format=c --save-coefficients=" + d +
                                   opts + " < " + dir.file("input"));
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string header = read_file(d + "/coefficients-001.h");
        HeaderNames n = names_in(header);
        ASSERT_FALSE(n.array.empty()) << header;
        arrays.push_back(n.array);
        includes += "#include \"" + d + "/coefficients-001.h\"\n";
        calls += "    show(" + n.array + ", " + n.length + ");\n";
    }
    EXPECT_EQ(arrays[2], "highs_001");
    EXPECT_NE(arrays[0], arrays[1]) << "two designs, one name";
    EXPECT_EQ(arrays[0].rfind("fir_bandpass_21_", 0), 0u) << arrays[0];
    // The old names, for code written against them: the first header included takes them.
    calls += "    show(fir_coefficients_001, FIR_COEFFICIENTS_001_LENGTH);\n";
    dir.write("both.c", "#include <stdio.h>\n" + includes +
                            "static void show(const float* x, int n)\n{\n    int i;\n    printf(\"%d\", n);\n"
                            "    for (i = 0; i < n; i++) printf(\" %.9g\", x[i]);\n    printf(\"\\n\");\n}\n"
                            "int main(void)\n{\n" + calls + "    return 0;\n}\n");
    PipeResult cc = run_command(std::string(FIR_TEST_CC) + " -std=c11 -Wall -Wextra -Werror -o " + dir.file("both") +
                                " " + dir.file("both.c"));
    ASSERT_EQ(cc.status, 0) << cc.err;
    PipeResult shown = run_command(dir.file("both"));
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < shown.out.size();) {
        std::size_t end = shown.out.find('\n', at);
        lines.push_back(shown.out.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), 4u) << shown.out;
    EXPECT_NE(lines[0], lines[1]);
    EXPECT_EQ(lines[0].rfind("21 ", 0), 0u);
    EXPECT_EQ(lines[2].rfind("20 ", 0), 0u);
    EXPECT_EQ(lines[3], lines[0]) << "fir_coefficients_001 is the first header's";
}

TEST(PressureHeaders, ACoefficientNameMustBeACIdentifier)
{
    const char* bad[] = {"",    "1abc",  "a-b",   "int", "x;system(\"rm -rf /\")", "__x", "_Upper",
                         "a b", "é",     "class", "x\n#define y"};
    for (const char* name : bad) {
        SCOPED_TRACE(name);
        PipeResult r = run_piped({kFir, "--display=none", std::string("--coefficient-name=") + name}, "0\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("fir: --coefficient-name takes a C identifier", 0), 0u) << r.err;
    }
    PipeResult good = run_piped({kFir, "--display=none", "--coefficient-name=Taps_2"}, "0\n");
    EXPECT_EQ(good.status, 0) << good.err;
}

// ---- even lengths: the written coefficients' own figures ----

// The header of an even length gives the true magnitude's peak and deepest gain, as a direct
// sum over the plot's frequencies finds them, and says the design is not linear phase; an odd
// length's file has neither line.
TEST(PressureEvenLengths, TheFileGivesTheTrueMagnitudeAndSaysItIsNotLinearPhase)
{
    TempDir dir;
    dir.write("input", "1\n20\n1\nkk1\n2\n1\nkk1\n21\n1\nkk0\n");
    PipeResult r = run_command(std::string(kFir) + " --display=none --save-coefficients=" + dir.file("c") + " < " +
                               dir.file("input"));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<float> grid = model_grid(0.0004);
    struct Expected {
        const char* file;
        double deepest_db;  // of the true magnitude, below its peak
    } cases[] = {{"coefficients-001.txt", -41.25}, {"coefficients-002.txt", -21.3}};
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.file);
        const std::string text = read_file(dir.file("c") + "/" + e.file);
        std::vector<double> x;
        std::size_t at = 0;
        for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
            if (text[at] != '#') x.push_back(std::strtof(text.c_str() + at, nullptr));
        double peak = 0, least = INFINITY;
        for (float z : grid) {
            std::complex<double> sum = 0;
            for (std::size_t i = 0; i < x.size(); i++) sum += x[i] * std::polar(1.0, -static_cast<double>(i) * z);
            peak = std::max(peak, std::abs(sum));
            least = std::min(least, std::abs(sum));
        }
        const std::size_t line = text.find("# true magnitude |x[0] + x[1] e^(-jz) + ... + x[n-1] e^(-j(n-1)z)|: peak ");
        ASSERT_NE(line, std::string::npos) << text;
        const std::string shown_peak = between(text, ": peak ", ", deepest gain ", line);
        const std::string shown_deepest = between(text, ", deepest gain ", " dB below it\n", line);
        ASSERT_FALSE(shown_peak.empty() || shown_deepest.empty()) << text;
        EXPECT_NEAR(std::stod(shown_peak), peak, 1e-12);
        EXPECT_NEAR(std::stod(shown_deepest), 20 * std::log10(least / peak), 1e-9);
        EXPECT_NEAR(std::stod(shown_deepest), e.deepest_db, 0.05);
        EXPECT_NE(text.find("# not linear phase: "), std::string::npos) << text;
        EXPECT_NE(text.find("# peak amplitude s = "), std::string::npos);
        EXPECT_NE(text.find("(the classic's formula, as plotted)\n"), std::string::npos) << text;
    }
    const std::string odd = read_file(dir.file("c") + "/coefficients-003.txt");
    EXPECT_EQ(odd.find("true magnitude"), std::string::npos) << odd;
    EXPECT_EQ(odd.find("linear phase"), std::string::npos) << odd;
    EXPECT_EQ(odd.find("classic's formula"), std::string::npos) << odd;
}

// ---- a terminal that reads slowly while it is resized ----

// The terminal is not read for 2 s while a long plot is drawn in it, and is resized twice
// meanwhile (a slow link, Ctrl-S): the plot and its leave sequence arrive whole, the dialogue
// goes on and the terminal is left as it was found.
TEST(PressureTerminal, AResizeWhileTheTerminalReadsSlowlyLosesNothing)
{
    PtySession s({kFir, "--display=terminal"}, {}, 50, 160);
    ASSERT_TRUE(s.wait_for_text(kMenuPrompt)) << s.screen();
    s.send("1 200 1\r");
    ASSERT_TRUE(s.wait_for_text(rtrim(kLowKey))) << s.screen();
    ASSERT_TRUE(wait_until(s, [&] { return raw(s); }, kHangMs));
    ASSERT_TRUE(settle(s, 100));
    std::size_t mark = s.output().size();
    s.send("k");
    // Not read: the program's writes block once the terminal's buffer is full.
    for (int i = 0; i < 2; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        kill(s.pid(), SIGWINCH);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    ASSERT_TRUE(s.wait_for_output("\x1b[?1049h", kHangMs, mark)) << tail(s.output());
    ASSERT_TRUE(wait_until(s, [&] { return raw(s); }, kHangMs)) << "no key wait after the plot";
    ASSERT_TRUE(settle(s, 200));
    EXPECT_TRUE(replay(s.output()).altscreen()) << tail(s.output());
    s.send("k");
    ASSERT_TRUE(s.wait_for_text(kMenuPrompt, kHangMs)) << s.screen();
    ASSERT_TRUE(settle(s, 100));
    s.send("0\r");
    auto status = s.wait_exit(kHangMs);
    ASSERT_TRUE(status.has_value()) << s.screen();
    EXPECT_EQ(*status, 0) << tail(s.output());
    EXPECT_EQ(s.output().find("cannot write"), std::string::npos) << tail(s.output());
    expect_terminal_restored(s);
}

// ---- the X server dies while the first window opens ----

// The server is killed at moments from the plot's key to well after its window is up: each
// time the plot goes on (in the terminal, or its window ends the wait), its file is written,
// the dialogue goes on to its end with status 0, and the terminal is left as it was.
TEST(PressureWindow, TheServerKilledWhileTheFirstWindowOpensIsSurvived)
{
    FIR_REQUIRE_TOOL("/usr/bin/Xvfb");
    for (int delay_ms : {0, 4, 8, 12, 16, 20, 24, 30, 40, 60}) {
        SCOPED_TRACE(delay_ms);
        XServer x;
        ASSERT_TRUE(x.start()) << "Xvfb did not start";
        TempDir dir;
        PtySession s({kFir, "--display=window", "--save-plots=" + dir.path()}, {{"DISPLAY", x.name()}, kNoLeakCheck});
        ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt, kHangMs)) << s.screen();
        s.send("1 5 1\r");
        ASSERT_TRUE(s.wait_for_row(14, rtrim(kLowKey))) << s.screen();
        ASSERT_TRUE(wait_until(s, [&] { return raw(s); }, kHangMs));
        ASSERT_TRUE(settle(s, 50));
        std::size_t mark = s.output().size();
        s.send("k");
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
        x.stop();
        // Either the plot waits for its key in the terminal, or the lost window ended the wait.
        bool keyed = false;
        auto at_menu = [&] { return s.output().find(kMenuPrompt, mark) != std::string::npos; };
        ASSERT_TRUE(wait_until(
            s,
            [&] {
                if (at_menu()) return true;
                if (!keyed && replay(s.output()).altscreen() && raw(s)) {
                    s.send("k");
                    keyed = true;
                }
                return s.wait_exit(0).has_value();
            },
            kHangMs))
            << s.screen() << visible(tail(s.output(), 600));
        ASSERT_TRUE(at_menu()) << "ended: " << tail(s.output());
        ASSERT_TRUE(settle(s, 100));
        s.send("0\r");
        auto status = s.wait_exit(kHangMs);
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 0) << tail(s.output());
        EXPECT_EQ(read_file(dir.path() + "/plot-001.png").substr(1, 3), "PNG");
        EXPECT_LE(count(s.output(), "fir: "), 1u) << tail(s.output());
        expect_terminal_restored(s);
    }
}

// The server is killed while the plot's window waits for its key (its file is written by then):
// the plot is shown again in the terminal and waits there; the next key ends that plot, and only
// then does the menu come back.
TEST(PressureWindow, TheServerKilledInAPlotsKeyWaitShowsThePlotInTheTerminal)
{
    FIR_REQUIRE_TOOL("/usr/bin/Xvfb");
    XServer x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    TempDir dir;
    PtySession s({kFir, "--display=window", "--save-plots=" + dir.path()}, {{"DISPLAY", x.name()}, kNoLeakCheck});
    ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt, kHangMs)) << s.screen();
    s.send("1 5 1\r");
    ASSERT_TRUE(s.wait_for_row(14, rtrim(kLowKey))) << s.screen();
    ASSERT_TRUE(wait_until(s, [&] { return raw(s); }, kHangMs));
    ASSERT_TRUE(settle(s, 50));
    std::size_t mark = s.output().size();
    s.send("k");
    const std::string png = dir.path() + "/plot-001.png";
    ASSERT_TRUE(wait_until(s, [&] { return read_file(png).find("PNG") == 1; }, kHangMs)) << tail(s.output());
    ASSERT_TRUE(settle(s, 100));
    ASSERT_FALSE(replay(s.output()).altscreen()) << "the plot was in the window";
    x.stop();
    ASSERT_TRUE(s.wait_for_output("\x1b[?1049h", kHangMs, mark)) << visible(tail(s.output(), 600));
    ASSERT_TRUE(wait_until(s, [&] { return raw(s); }, kHangMs)) << "no key wait after the plot";
    ASSERT_TRUE(settle(s, 300));
    EXPECT_TRUE(replay(s.output()).altscreen()) << visible(tail(s.output(), 600));
    EXPECT_EQ(s.output().find(kMenuPrompt, mark), std::string::npos) << "the plot's key wait ended by itself";
    s.send("k");
    ASSERT_TRUE(s.wait_for_output(kMenuPrompt, kHangMs, mark)) << visible(tail(s.output(), 600));
    ASSERT_TRUE(settle(s, 100));
    EXPECT_FALSE(replay(s.output()).altscreen());
    EXPECT_EQ(count(s.output(), "fir: "), 1u) << tail(s.output());
    EXPECT_NE(s.output().find("plots are shown in the terminal from now on", mark), std::string::npos)
        << tail(s.output());
    s.send("0\r");
    auto status = s.wait_exit(kHangMs);
    ASSERT_TRUE(status.has_value()) << s.screen();
    EXPECT_EQ(*status, 0) << tail(s.output());
    expect_terminal_restored(s);
}

// A forced window on a screen the server lacks: SDL refuses it, and so does the program, before
// the menu, with status 2.
TEST(PressureWindow, AForcedWindowSdlCannotOpenIsRefusedBeforeTheMenu)
{
    FIR_REQUIRE_TOOL("/usr/bin/Xvfb");
    XServer x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    PipeResult r = run_piped({kFir, "--display=window"}, "1\n5\n1\nkk0\n", kHangMs,
                             {{"DISPLAY", x.name() + ".7"}, kNoLeakCheck});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("fir: cannot open a window (SDL's x11 driver: ", 0), 0u) << r.err;
    EXPECT_EQ(count(r.err, "\n"), 1u) << r.err;
}

// ---- bounds on what comes from outside ----

// Endless input without a blank: memory stays flat while the program reads it.
TEST(PressureBounds, EndlessInputWithoutABlankKeepsMemoryFlat)
{
    TempDir dir;
    HeldChild fir({kFir, "--display=none"}, "/dev/zero", {kNoLeakCheck});
    fir.go();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    long peak = peak_rss_kb(fir.pid());
    kill(fir.pid(), SIGKILL);
    fir.wait();
    EXPECT_GT(peak, 0);
#ifdef FIR_TEST_SANITIZED
    EXPECT_LT(peak, 400 * 1024) << "kB";  // the sanitizers' own memory
#else
    EXPECT_LT(peak, 64 * 1024) << "kB";
#endif
}

// One plot in a 9999 x 9999-cell terminal: drawn in bounded memory, and the run goes on.
TEST(PressureBounds, APlotInA9999By9999TerminalUsesBoundedMemory)
{
    PtySession s({"/bin/sh", "-c", "stty rows 9999 cols 9999 && exec \"$0\" --display=terminal", kFir}, {kNoLeakCheck});
    ASSERT_TRUE(s.wait_for_text(kMenuPrompt, kHangMs)) << s.screen();
    s.send("1 200 1\r");
    ASSERT_TRUE(s.wait_for_text(rtrim(kLowKey), kHangMs)) << s.screen();
    ASSERT_TRUE(wait_until(s, [&] { return raw(s); }, kHangMs));
    ASSERT_TRUE(settle(s, 100));
    std::size_t mark = s.output().size();
    s.send("k");
    ASSERT_TRUE(s.wait_for_output("\x1b[?1049h", kHangMs, mark)) << tail(s.output());
    ASSERT_TRUE(wait_until(s, [&] { return raw(s); }, kHangMs)) << "no key wait after the plot";
    ASSERT_TRUE(settle(s, 200));
    long peak = peak_rss_kb(s.pid());
    EXPECT_GT(peak, 0);
#ifdef FIR_TEST_SANITIZED
    EXPECT_LT(peak, 600 * 1024) << "kB";
#else
    EXPECT_LT(peak, 200 * 1024) << "kB";
#endif
    s.send("k");
    ASSERT_TRUE(s.wait_for_output(kMenuPrompt, kHangMs, mark)) << tail(s.output());
    ASSERT_TRUE(settle(s, 100));
    s.send("0\r");
    auto status = s.wait_exit(kHangMs);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
}

// ---- save directories ----

// A run saving into a directory holds it: a second run into it at the same time is refused
// before its menu, naming the directory; once the first has ended, the directory is free again,
// and each run numbers its files from 001.
TEST(PressureDirectories, TwoRunsIntoOneDirectoryTheSecondIsRefused)
{
    TempDir dir;
    const std::string d = dir.file("shared");
    // The first run waits at its menu, its input kept open.
    PtySession first({kFir, "--display=none", "--save-coefficients=" + d, "--save-response=" + d});
    ASSERT_TRUE(first.wait_for_row(24, kMenuPrompt)) << first.screen();
    for (const char* option : {"--save-coefficients=", "--save-plots=", "--save-response="}) {
        SCOPED_TRACE(option);
        PipeResult second = run_piped({kFir, "--display=none", option + d}, "1\n21\n1\nkk0\n");
        EXPECT_EQ(second.status, 2);
        EXPECT_EQ(second.out, "");
        EXPECT_NE(second.err.find("'" + d + "': another run of fir is saving files in it\n"), std::string::npos)
            << second.err;
    }
    first.send("1 21 1\rkk0\r");
    auto status = first.wait_exit(kHangMs);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
    PipeResult after = run_piped({kFir, "--display=none", "--save-coefficients=" + d}, "2\n21\n1\nkk0\n");
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_NE(read_file(d + "/coefficients-001.txt").find("high-pass"), std::string::npos);
    EXPECT_NE(read_file(d + "/response-001.csv"), "");
}

// Names left by killed runs with the same process id (a probe, a hundred temporaries) are
// passed over, and left as they are.
TEST(PressureDirectories, LeftoverNamesArePassedOver)
{
    TempDir dir;
    const std::string d = dir.file("out");
    ASSERT_EQ(mkdir(d.c_str(), 0755), 0);
    dir.write("input", "1\n21\n1\nkk0\n");
    HeldChild fir({kFir, "--display=none", "--save-plots=" + d, "--save-coefficients=" + d}, dir.file("input"),
                  {kNoLeakCheck});
    const std::string pid = std::to_string(fir.pid());
    std::vector<std::string> planted = {".fir-probe-" + pid};
    for (int i = 0; i < 120; i++) planted.push_back(".fir-" + pid + "-" + std::to_string(i) + ".tmp");
    for (const std::string& name : planted) std::ofstream(d + "/" + name) << "left";
    fir.go();
    EXPECT_EQ(fir.wait(), 0);
    EXPECT_EQ(read_file(d + "/plot-001.png").substr(1, 3), "PNG");
    EXPECT_NE(read_file(d + "/coefficients-001.txt"), "");
    EXPECT_EQ(leftovers(dir, "out").size(), planted.size());
}

// A directory whose name leaves no room for the files' names is refused at start.
TEST(PressureDirectories, ADirectoryTooLongForItsFilesIsRefusedAtStart)
{
    TempDir dir;
    std::string d = dir.path();
    while (d.size() < 4070) d += "/" + std::string(std::min<std::size_t>(200, 4069 - d.size()), 'd');
    PipeResult r = run_piped({kFir, "--display=none", "--save-plots=" + d}, "1\n21\n1\nkk0\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "fir: cannot save plots in '" + d + "': File name too long\n");
}

// ---- the command line and the names in messages ----

TEST(PressureCommandLine, DoubleDashEndsTheOptions)
{
    PipeResult r = run_piped({kFir, "--display=none", "--"}, "0\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(kFarewell), std::string::npos);
    PipeResult after = run_piped({kFir, "--", "--help"}, "0\n");
    EXPECT_EQ(after.status, 2);
    EXPECT_EQ(after.out, "");
    EXPECT_EQ(after.err.rfind("fir: unexpected argument '--help'\n", 0), 0u) << after.err;
}

// A directory's name with an escape sequence and a line end, in the program's own message: one
// line, no escape sequence.
TEST(PressureMessages, ANameWithControlCharactersIsQuotedInTheMessage)
{
    PipeResult r = run_piped({kFir, "--display=none", "--save-plots=/proc/\x1b[31mx\ny"}, "0\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << visible(r.err);
    EXPECT_EQ(count(r.err, "\n"), 1u) << visible(r.err);
    EXPECT_EQ(r.err.rfind("fir: cannot save plots in '/proc/'$'\\033''[31mx'$'\\n''y': cannot create ", 0), 0u)
        << visible(r.err);
}

}  // namespace
