// terminal_probe and terminal_traits tests: the answers read from what terminals send (whole,
// byte by byte, among the user's keys, cut short), the probe over a real pseudo-terminal whose
// other side answers in time, late or never, and the one table that decides from environments
// and answers what the terminal shows.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/displays/terminal/terminal_probe.h"
#include "platform/displays/terminal/terminal_traits.h"

namespace {

using platform::TerminalAnswers;

// ---- reading the answers ----

struct ReadCase {
    const char* name;
    std::vector<std::string> chunks;  // as they arrive
    bool byte_by_byte;                // the chunks split again into single bytes
    bool done;                        // the device attributes were answered
    bool sixel, kitty;
    int cell_w, cell_h, window_w, window_h, columns, rows;
    const char* typed;  // what the user typed meanwhile, after finish()
};
// A failing case prints its name.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class AnswerReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(AnswerReading, FindsTheAnswersAndKeepsTheKeys)
{
    const ReadCase& c = GetParam();
    TerminalAnswers a;
    platform::AnswerReader reader(a);
    std::string typed;
    bool done = false;
    for (const std::string& chunk : c.chunks) {
        if (c.byte_by_byte)
            for (char b : chunk) done = reader.feed(std::string(1, b), typed) || done;
        else
            done = reader.feed(chunk, typed) || done;
    }
    if (!done) reader.finish(typed);
    EXPECT_EQ(done, c.done);
    EXPECT_EQ(a.answered, c.done);
    EXPECT_EQ(a.sixel, c.sixel);
    EXPECT_EQ(a.kitty_graphics, c.kitty);
    EXPECT_EQ(a.cell_width, c.cell_w);
    EXPECT_EQ(a.cell_height, c.cell_h);
    EXPECT_EQ(a.window_width, c.window_w);
    EXPECT_EQ(a.window_height, c.window_h);
    EXPECT_EQ(a.columns, c.columns);
    EXPECT_EQ(a.rows, c.rows);
    EXPECT_EQ(typed, c.typed);
}

const char kitty_answers[] = "\x1b_Gi=31;OK\x1b\\\x1b[6;18;9t\x1b[4;432;720t\x1b[8;24;80t\x1b[?62;c";

INSTANTIATE_TEST_SUITE_P(
    Table, AnswerReading,
    ::testing::Values(
        ReadCase{"xterm_vt340", {"\x1b[?63;1;2;4;6;9;15;16;22;28c"}, false, true, true, false, 0, 0, 0, 0, 0, 0, ""},
        ReadCase{"xterm_without_sixel", {"\x1b[4;384;640t\x1b[8;24;80t\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"}, false,
                 true, false, false, 0, 0, 640, 384, 80, 24, ""},
        ReadCase{"kitty", {kitty_answers}, false, true, false, true, 9, 18, 720, 432, 80, 24, ""},
        ReadCase{"kitty_byte_by_byte", {kitty_answers}, true, true, false, true, 9, 18, 720, 432, 80, 24, ""},
        ReadCase{"kitty_graphics_refused", {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62;c"}, false, true, false, false, 0,
                 0, 0, 0, 0, 0, ""},
        // VT 340's own attribute 4 is only in the list, never the class (the first number)
        ReadCase{"class_four_is_not_sixel", {"\x1b[?4;6c"}, false, true, false, false, 0, 0, 0, 0, 0, 0, ""},
        ReadCase{"keys_around_the_answers", {"1", "\x1b[A", "\x1b[6;16;8t", "\x1b[?1;2c", "2\n"}, false, true, false,
                 false, 8, 16, 0, 0, 0, 0, "1\x1b[A2\n"},
        ReadCase{"keys_byte_by_byte", {"a\x1bOP\x1b[?1;2cb"}, true, true, false, false, 0, 0, 0, 0, 0, 0, "a\x1bOPb"},
        ReadCase{"an_escape_key_then_the_answer", {"\x1b", "\x1b[?1;2c"}, false, true, false, false, 0, 0, 0, 0, 0, 0,
                 "\x1b"},
        ReadCase{"utf8_typed", {"\xc3\xa9", "\x1b[?1;2c"}, false, true, false, false, 0, 0, 0, 0, 0, 0, "\xc3\xa9"},
        ReadCase{"no_answer", {}, false, false, false, false, 0, 0, 0, 0, 0, 0, ""},
        ReadCase{"no_answer_but_a_key", {"5"}, false, false, false, false, 0, 0, 0, 0, 0, 0, "5"},
        ReadCase{"an_answer_cut_short", {"\x1b[6;18;9t\x1b[?62;"}, false, false, false, false, 9, 18, 0, 0, 0, 0, ""},
        ReadCase{"an_escape_key_at_the_end", {"\x1b"}, false, false, false, false, 0, 0, 0, 0, 0, 0, "\x1b"},
        // a terminal that answers the device attributes first: the other answers in the same
        // read are answers still, not keys
        ReadCase{"device_attributes_first", {"\x1b[?62;c\x1b_Gi=31;OK\x1b\\\x1b[6;18;9t\x1b[8;24;80t"}, false, true,
                 false, true, 9, 18, 0, 0, 80, 24, ""},
        ReadCase{"device_attributes_first_then_a_key", {"\x1b[?62;c\x1b[4;432;720t7"}, false, true, false, false, 0, 0,
                 720, 432, 0, 0, "7"},
        ReadCase{"other_strings_are_dropped", {"\x1bP1+r\x1b\\\x1b]11;rgb:0/0/0\a\x1b[?1;2c"}, false, true, false, false, 0,
                 0, 0, 0, 0, 0, ""}),
    [](const ::testing::TestParamInfo<ReadCase>& i) { return std::string(i.param.name); });

// ---- the probe over a pseudo-terminal ----

// The terminal's side: reads the queries, then answers after `delay_ms` (never when negative),
// with `before` typed by the user in front of the answers.
class FakeTerminal {
public:
    FakeTerminal()
    {
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) master_ = slave_ = -1;
    }
    ~FakeTerminal()
    {
        if (thread_.joinable()) thread_.join();
        if (master_ >= 0) close(master_);
        if (slave_ >= 0) close(slave_);
    }
    int slave() const { return slave_; }
    void answer(int delay_ms, std::string answers, int later_ms = 0, std::string later = "")
    {
        thread_ = std::thread([this, delay_ms, answers, later_ms, later] {
            std::string got;
            char buf[256];
            for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                 got.find("\x1b[c") == std::string::npos && std::chrono::steady_clock::now() < end;) {
                pollfd p{master_, POLLIN, 0};
                if (poll(&p, 1, 100) > 0) {
                    ssize_t n = read(master_, buf, sizeof buf);
                    if (n > 0) got.append(buf, static_cast<std::size_t>(n));
                }
            }
            queries = got;
            if (delay_ms < 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
            if (write(master_, answers.data(), answers.size()) < 0) return;
            if (later.empty()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(later_ms));
            if (write(master_, later.data(), later.size()) < 0) return;
        });
    }
    // What the slave side could read after the probe (within `ms`).
    std::string left_over(int ms)
    {
        std::string s;
        char buf[256];
        pollfd p{slave_, POLLIN, 0};
        while (poll(&p, 1, ms) > 0) {
            ssize_t n = read(slave_, buf, sizeof buf);
            if (n <= 0) break;
            s.append(buf, static_cast<std::size_t>(n));
        }
        return s;
    }
    std::string queries;

private:
    int master_ = -1, slave_ = -1;
    std::thread thread_;
};

TEST(TerminalProbe, ReadsTheAnswersAndLeavesTheModesAsFound)
{
    FakeTerminal t;
    ASSERT_GE(t.slave(), 0);
    termios before{};
    ASSERT_EQ(tcgetattr(t.slave(), &before), 0);
    t.answer(5, kitty_answers);
    std::string typed;
    TerminalAnswers a = platform::probe_terminal(t.slave(), t.slave(), 3000, 0, typed);
    EXPECT_TRUE(a.asked);
    EXPECT_TRUE(a.answered);
    EXPECT_TRUE(a.kitty_graphics);
    EXPECT_EQ(a.cell_width, 9);
    EXPECT_EQ(a.cell_height, 18);
    EXPECT_EQ(typed, "");
    termios after{};
    ASSERT_EQ(tcgetattr(t.slave(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(t.queries, platform::terminal_queries);
}

TEST(TerminalProbe, ATerminalThatDoesNotAnswerCostsTheBound)
{
    FakeTerminal t;
    ASSERT_GE(t.slave(), 0);
    t.answer(-1, "");
    std::string typed;
    auto start = std::chrono::steady_clock::now();
    TerminalAnswers a = platform::probe_terminal(t.slave(), t.slave(), 100, 200, typed);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(a.asked);
    EXPECT_FALSE(a.answered);
    EXPECT_GE(ms, 100);  // it waited, and (loosely bounded: a hang is what is caught) came back
    EXPECT_LT(ms, 5000);
}

TEST(TerminalProbe, AnAnswerThatHasBegunIsWaitedForWithinTheGrace)
{
    FakeTerminal t;
    ASSERT_GE(t.slave(), 0);
    // kitty's answer at once, the rest well after the bound: read, within the grace
    t.answer(0, "\x1b_Gi=31;OK\x1b\\", 900, "\x1b[6;20;10t\x1b[?62;c");
    std::string typed;
    TerminalAnswers a = platform::probe_terminal(t.slave(), t.slave(), 300, 10000, typed);
    EXPECT_TRUE(a.kitty_graphics);
    EXPECT_EQ(a.cell_width, 10);
    EXPECT_TRUE(a.answered);
    EXPECT_EQ(typed, "");
}

TEST(TerminalProbe, AnAnswerThatComesOnlyAfterTheBoundIsNoAnswer)
{
    FakeTerminal t;
    ASSERT_GE(t.slave(), 0);
    t.answer(400, "\x1b[?62;4c");
    std::string typed;
    TerminalAnswers a = platform::probe_terminal(t.slave(), t.slave(), 100, 10000, typed);
    EXPECT_TRUE(a.asked);
    EXPECT_FALSE(a.answered);
    EXPECT_FALSE(a.sixel);  // and so the choice is symbols (the table below: no_answer)
}

TEST(TerminalProbe, KeysTypedDuringTheProbeAreHandedToTheCaller)
{
    FakeTerminal t;
    ASSERT_GE(t.slave(), 0);
    t.answer(0, std::string("7\n") + "\x1b[?62;4c");
    std::string typed;
    TerminalAnswers a = platform::probe_terminal(t.slave(), t.slave(), 3000, 0, typed);
    EXPECT_TRUE(a.sixel);
    // for the program's own queue: nothing is pushed back into the terminal's input
    EXPECT_EQ(typed, "7\n");
}

// ---- the decision ----

struct TraitsCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> variables;
    TerminalAnswers answers;
    platform::TerminalGraphics graphics;
    platform::ColourDepth colours;
    bool ascii_only;
};
// A failing case prints its name.
void PrintTo(const TraitsCase& c, std::ostream* os) { *os << c.name; }

TerminalAnswers answered(bool sixel = false, bool kitty = false)
{
    TerminalAnswers a;
    a.asked = a.answered = true;
    a.sixel = sixel;
    a.kitty_graphics = kitty;
    return a;
}
TerminalAnswers silent()
{
    TerminalAnswers a;
    a.asked = true;
    return a;
}

using G = platform::TerminalGraphics;
using C = platform::ColourDepth;
const TerminalAnswers not_asked;

class TerminalTraitsTable : public ::testing::TestWithParam<TraitsCase> {};

TEST_P(TerminalTraitsTable, DecidesFromTheEnvironmentAndTheAnswers)
{
    const TraitsCase& c = GetParam();
    platform::Surroundings s(platform::make_environment(c.variables, true, true), c.answers);
    platform::TerminalTraits t = platform::terminal_traits(s);
    EXPECT_EQ(t.graphics, c.graphics) << t.graphics_row;
    EXPECT_EQ(t.colours, c.colours) << t.colours_row;
    EXPECT_EQ(t.ascii_only, c.ascii_only);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TerminalTraitsTable,
    ::testing::Values(
        TraitsCase{"xterm_vt340", {{"TERM", "xterm"}, {"XTERM_VERSION", "XTerm(379)"}}, answered(true), G::sixel, C::xterm256, false},
        TraitsCase{"xterm_without_sixel", {{"TERM", "xterm"}, {"XTERM_VERSION", "XTerm(379)"}}, answered(), G::symbols, C::xterm256, false},
        TraitsCase{"kitty", {{"TERM", "xterm-kitty"}, {"KITTY_WINDOW_ID", "1"}}, answered(false, true), G::kitty, C::direct, false},
        TraitsCase{"kitty_by_name_without_its_graphics", {{"TERM", "xterm-kitty"}}, answered(), G::symbols, C::direct, false},
        TraitsCase{"foot_answering_sixel", {{"TERM", "foot"}}, answered(true), G::sixel, C::xterm256, false},
        TraitsCase{"foot_by_name_without_sixel", {{"TERM", "foot"}}, answered(), G::symbols, C::xterm256, false},
        TraitsCase{"no_answer", {{"TERM", "foot"}}, silent(), G::symbols, C::xterm256, false},
        TraitsCase{"not_asked_kitty_by_name", {{"TERM", "xterm-kitty"}}, not_asked, G::kitty, C::direct, false},
        TraitsCase{"not_asked_sixel_by_name", {{"TERM", "mlterm"}}, not_asked, G::sixel, C::xterm256, false},
        TraitsCase{"tmux_with_outer_konsole", {{"TERM", "tmux-256color"}, {"TMUX", "/tmp/tmux-0/default,1,0"}, {"KONSOLE_VERSION", "230804"}},
                   answered(), G::symbols, C::xterm256, false},
        TraitsCase{"tmux_not_asked", {{"TERM", "screen"}, {"TMUX", "/tmp/t,1,0"}, {"KONSOLE_VERSION", "230804"}, {"XTERM_VERSION", "XTerm(379)"}},
                   not_asked, G::symbols, C::ansi8, false},
        TraitsCase{"tmux_passing_sixel", {{"TERM", "tmux-256color"}, {"TMUX", "/tmp/t,1,0"}}, answered(true), G::sixel, C::xterm256, false},
        TraitsCase{"screen", {{"TERM", "screen"}, {"STY", "1234.pts-0.host"}, {"TERM_PROGRAM", "iTerm.app"}}, answered(), G::symbols, C::ansi8, false},
        TraitsCase{"tmux_by_its_8_colour_name", {{"TERM", "tmux"}, {"TMUX", "/tmp/t,1,0"}}, answered(), G::symbols, C::ansi8, false},
        TraitsCase{"screen_bce", {{"TERM", "screen-bce"}, {"STY", "1234.pts-0.host"}}, answered(), G::symbols, C::ansi8, false},
        TraitsCase{"screen_by_term_alone", {{"TERM", "screen.xterm-256color"}}, silent(), G::symbols, C::xterm256, false},
        TraitsCase{"c_locale", {{"TERM", "xterm"}, {"XTERM_VERSION", "XTerm(379)"}, {"LANG", "C"}}, answered(true), G::sixel, C::xterm256, true},
        TraitsCase{"c_locale_by_lc_all", {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}, {"LC_ALL", "POSIX"}}, answered(), G::symbols, C::xterm256, true},
        TraitsCase{"utf8_locale", {{"TERM", "xterm-256color"}, {"LC_CTYPE", "C.UTF-8"}}, answered(), G::symbols, C::xterm256, false},
        TraitsCase{"dumb", {{"TERM", "dumb"}}, not_asked, G::none, C::none, false},
        TraitsCase{"true_colour", {{"TERM", "xterm"}, {"COLORTERM", "truecolor"}}, answered(), G::symbols, C::direct, false},
        TraitsCase{"plain_xterm_name", {{"TERM", "xterm"}}, answered(), G::symbols, C::ansi16, false},
        TraitsCase{"linux_console", {{"TERM", "linux"}}, answered(), G::symbols, C::ansi16, false},
        TraitsCase{"iterm2", {{"TERM", "xterm-256color"}, {"TERM_PROGRAM", "iTerm.app"}}, answered(), G::iterm2, C::xterm256, false}),
    [](const ::testing::TestParamInfo<TraitsCase>& i) { return std::string(i.param.name); });

TEST(TerminalTraits, TheCellSizeComesFromTheAnswers)
{
    platform::Surroundings s(platform::make_environment({{"TERM", "xterm"}}, true, true), answered());
    s.answers.cell_width = 9;
    s.answers.cell_height = 18;
    platform::TerminalTraits t = platform::terminal_traits(s);
    EXPECT_EQ(t.cell_width, 9);
    EXPECT_EQ(t.cell_height, 18);
    // from the text area's size when the cell size is not answered
    s.answers = answered();
    s.answers.window_width = 700;
    s.answers.window_height = 475;
    s.answers.columns = 70;
    s.answers.rows = 25;
    t = platform::terminal_traits(s);
    EXPECT_EQ(t.cell_width, 10);
    EXPECT_EQ(t.cell_height, 19);
}

}  // namespace
