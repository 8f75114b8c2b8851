// dialogue_pty: the real program under an 80 x 25 pseudo-terminal, read back through libvterm
// as the user sees it: the rows and columns of every screen, the echo of typed values, the key
// waits, numbers typed ahead, the farewell and its pause, the red background after a plot and
// the terminal's colours and modes at the end.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <vterm.h>

#include <map>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include "support/dialogue_texts.h"
#include "support/pty_session.h"
#include "support/waits.h"

using namespace fir_test;

namespace {

const char* const kFir = FIR_BINARY;

std::unique_ptr<PtySession> start_fir()
{
    return std::make_unique<PtySession>(std::vector<std::string>{kFir, "--display=none"});
}

// The rows of a screen that hold text; every other row of the 25 must be empty.
using Rows = std::map<int, std::string>;

::testing::AssertionResult screen_is(const PtySession& s, const Rows& rows)
{
    for (int r = 1; r <= 25; r++) {
        auto it = rows.find(r);
        std::string want = it == rows.end() ? "" : rtrim(it->second);
        if (s.row(r) != want)
            return ::testing::AssertionFailure() << "row " << r << " is \"" << s.row(r) << "\", expected \""
                                                 << want << "\"\nscreen:\n"
                                                 << s.screen();
    }
    return ::testing::AssertionSuccess();
}

const Rows kMenuRows = {{3, kMenuTitle},   {5, kMenuSubtitle}, {8, kMenuEntry1},  {11, kMenuEntry2},
                        {14, kMenuEntry3}, {17, kMenuEntry4},  {20, kMenuEntry0}, {24, kMenuPrompt}};

// The terminal's own red (ANSI order: black, red, ...), or the red of the xterm palette's fixed
// colours (124, #af0000), which terminals with 256 colours are given.
bool is_red(const CellColour& c)
{
    if (c.indexed) return c.index == 1 || c.index == 124;
    return !c.is_default && c.r >= 0x80 && c.g == 0 && c.b == 0;
}

// Waits for the menu screen and checks it row by row.
void expect_menu(PtySession& s)
{
    ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt)) << s.screen();
    ASSERT_TRUE(screen_is(s, kMenuRows));
    // The cursor waits right after the arrow: the prompt is 47 characters.
    EXPECT_EQ(s.cursor(), std::make_pair(24, 48));
}

// Ends the parameter key wait, then the plot's key wait, and waits for the menu.
void through_plot(PtySession& s)
{
    std::size_t mark = s.output().size();
    s.send("k");
    // The plot frame turns the text background red: the plot has started.
    ASSERT_TRUE(s.wait_for_output("\x1b[41m", kHangMs, mark)) << s.screen();
    s.send("k");
    ASSERT_TRUE(s.wait_for_row(24, kMenuPrompt, kHangMs)) << s.screen();
}

// At the menu: ends the input and waits for the program to end with status 0; then no entry of
// the whole run may have been refused.  A key wait that ended before its key shows here,
// whatever the timing: each key meant for a later wait comes one wait early, and the last one
// arrives at the menu as a word that is not a number.  (Ctrl-D twice: the first hands over a
// word left on the line, the second ends the input.)
void ends_at_the_menu(PtySession& s)
{
    ASSERT_TRUE(s.wait_for_canonical_mode()) << "no menu entry";
    s.send("\x04\x04");
    auto status = s.wait_exit(kHangMs);
    ASSERT_TRUE(status.has_value()) << s.screen();
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(s.output().find("PLEASE TRY AGAIN"), std::string::npos) << "a key reached the menu:\n" << s.screen();
}

// Runs one low-pass design from the menu back to the menu.
void low_pass_design(PtySession& s, const std::string& n, const std::string& u)
{
    s.send("1\r");
    ASSERT_TRUE(s.wait_for_row(6, rtrim(kLowLength)));
    s.send(n + "\r");
    ASSERT_TRUE(s.wait_for_row(10, rtrim(kLowCutoff)));
    s.send(u + "\r");
    ASSERT_TRUE(s.wait_for_row(16, rtrim(kLowKey)));
    through_plot(s);
}

}  // namespace

TEST(DialoguePty, MenuScreenRowsAndColumns)
{
    auto s = start_fir();
    expect_menu(*s);
    // The entries and the prompt are 47 columns wide; the dots and the arrow take columns 33 to 47.
    EXPECT_EQ(s->row_full(8).substr(32, 15), "...............");
    EXPECT_EQ(s->row_full(24).substr(32, 15), "==============>");
    // Before any plot the terminal keeps its own background.
    EXPECT_TRUE(s->background(1, 1).is_default);
    EXPECT_TRUE(s->background(24, 60).is_default);
}

struct ParameterScreen {
    const char* name;
    std::string choice;
    Rows fixed;  // header and title
    // The prompts as they stand on the screen, their rows and the values typed at them.
    std::vector<std::pair<int, std::string>> prompts;
    std::vector<std::string> values;
    int key_row;
    std::string key;
    int value_column;  // 1-based column of the first typed character at the length prompt
};

void PrintTo(const ParameterScreen& c, std::ostream* os) { *os << c.name; }

class DialoguePtyScreens : public ::testing::TestWithParam<ParameterScreen> {};

TEST_P(DialoguePtyScreens, RowsEchoAndKeyWait)
{
    const ParameterScreen& p = GetParam();
    auto s = start_fir();
    expect_menu(*s);
    s->send(p.choice + "\r");
    Rows rows = p.fixed;
    for (std::size_t i = 0; i < p.prompts.size(); i++) {
        const auto& [row, prompt] = p.prompts[i];
        ASSERT_TRUE(s->wait_for_row(row, rtrim(prompt))) << s->screen();
        rows[row] = prompt;
        ASSERT_TRUE(screen_is(*s, rows));
        // The prompt ends in the arrow and two blanks, and the cursor waits after them.
        EXPECT_EQ(s->cursor(), std::make_pair(row, static_cast<int>(prompt.size()) + 1));
        // It waits for the entry, with the line edited by the terminal.
        ASSERT_TRUE(s->wait_for_canonical_mode());
        s->send(p.values[i] + "\r");
        rows[row] = prompt + p.values[i];
        ASSERT_TRUE(s->wait_for_row(row, rows[row])) << s->screen();
    }
    ASSERT_TRUE(s->wait_for_row(p.key_row, rtrim(p.key))) << s->screen();
    rows[p.key_row] = p.key;
    ASSERT_TRUE(screen_is(*s, rows));
    EXPECT_EQ(s->cursor(), std::make_pair(p.key_row, static_cast<int>(p.key.size()) + 1));
    EXPECT_EQ(s->row_full(p.prompts[0].first).substr(p.value_column - 3, 2 + p.values[0].size()),
              "  " + p.values[0]);
    // The Enter of the last entry does not end the key wait: the key wait begins, and the two
    // keys that follow end it and the plot's (ends_at_the_menu would see a third wait end).
    ASSERT_TRUE(s->wait_for_raw_mode());
    through_plot(*s);
    ASSERT_TRUE(screen_is(*s, kMenuRows));
    ends_at_the_menu(*s);
}

INSTANTIATE_TEST_SUITE_P(
    AllFour, DialoguePtyScreens,
    ::testing::Values(
        ParameterScreen{"LowPass", "1", {{1, kHeader}, {3, kLowTitle}}, {{6, kLowLength}, {10, kLowCutoff}}, {"21", "1.0"}, 16, kLowKey, 70},
        // The tab after the 47 characters stops at column 49, and 13 blanks later stands the arrow.
        ParameterScreen{"HighPass", "2", {{1, kHeader}, {3, kHighTitle}},
                        {{6, "ENTER LENGTH OF RECTANGULAR WINDOW(0-200)                    ====>  "}, {10, kHighCutoff}},
                        {"20", "1.5"}, 16, kKey, 69},
        ParameterScreen{"BandPass", "3", {{1, kHeader}, {3, kBandTitle}}, {{7, kBandLength}, {11, kBandLower}, {15, kBandUpper}},
                        {"5", "1", "2"}, 21, kKey, 73},
        ParameterScreen{"BandReject", "4", {{1, kHeader}, {3, kRejectTitle}},
                        {{7, kRejectLength}, {11, kRejectLower}, {15, kRejectUpper}}, {"200", "0.5", "2.5"}, 21, kKey, 76}),
    [](const ::testing::TestParamInfo<ParameterScreen>& i) { return std::string(i.param.name); });

TEST(DialoguePty, HighPassTabAdvancesToColumn49)
{
    auto s = start_fir();
    expect_menu(*s);
    s->send("2\r");
    // The whole prompt, up to the two blanks after its arrow, has reached the screen.
    ASSERT_TRUE(s->wait_for_text("ENTER LENGTH OF RECTANGULAR WINDOW")) << s->screen();
    ASSERT_TRUE(s->pump_until([&] { return s->cursor() == std::make_pair(6, 69); }, kHangMs)) << s->screen();
    std::string r = s->row_full(6);
    EXPECT_EQ(r.substr(0, 41), "ENTER LENGTH OF RECTANGULAR WINDOW(0-200)");
    EXPECT_EQ(r.substr(41, 20), std::string(20, ' '));  // 6 blanks, the tab to column 49, 13 blanks
    EXPECT_EQ(r.find("====>"), 61u);                      // columns 62 to 66
    EXPECT_EQ(s->cursor(), std::make_pair(6, 69));
}

TEST(DialoguePty, NumbersTypedAheadAtTheMenu)
{
    auto s = start_fir();
    expect_menu(*s);
    s->send("3 21 0.5 1.5\r");
    // Every prompt is written; none waits, so none is followed by an Enter and each next prompt
    // stands three rows lower than the last.
    ASSERT_TRUE(s->wait_for_text(rtrim(kKey))) << s->screen();
    EXPECT_TRUE(screen_is(*s, {{1, kHeader},
                                {3, kBandTitle},
                                {7, kBandLength},
                                {10, kBandLower},
                                {13, kBandUpper},
                                {18, kKey}}));
    // The key wait still waits for a new key.
    ASSERT_TRUE(s->wait_for_raw_mode());
    EXPECT_EQ(s->output().find("\x1b[41m"), std::string::npos);
    through_plot(*s);
    ASSERT_TRUE(screen_is(*s, kMenuRows));
    ends_at_the_menu(*s);
}

// A whole dialogue pasted at once, as it runs from a pipe: what has been read beyond the current
// entry's line is type-ahead for the entries and key waits that follow, in order.
TEST(DialoguePty, APastedDialogueRunsToItsEnd)
{
    auto s = start_fir();
    expect_menu(*s);
    s->send("1\r21\r1\rkk2\r20\r1.2\rkk7\r");
    // Its end: after the high-pass, the menu, and the new menu that 7 brings.
    auto menus_after_the_high_pass = [&] {
        const std::string& out = s->output();
        std::size_t at = out.find("HIGH PASS FILTER"), menus = 0;
        while (at != std::string::npos && (at = out.find(kMenuPrompt, at + 1)) != std::string::npos) menus++;
        return menus;
    };
    ASSERT_TRUE(s->poll_until([&] { return menus_after_the_high_pass() >= 2; })) << "the pasted dialogue stalled:\n"
                                                                                << s->screen();
    ends_at_the_menu(*s);
    // Both designs were drawn: the frame's red background came with each plot.
    const std::string& out = s->output();
    std::size_t first = out.find("\x1b[41m");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(out.find("HIGH PASS FILTER", first), std::string::npos);
}

// A terminal's answer to the start-up queries that comes late (a slow link) is not typing: it
// neither ends a key wait nor spoils a number.
TEST(DialoguePty, LateTerminalAnswersAreNotKeys)
{
    auto s = start_fir();
    expect_menu(*s);
    s->send("\x1b[?62;4c1\r");
    ASSERT_TRUE(s->wait_for_row(6, rtrim(kLowLength))) << s->screen();
    s->send("21\r1\r");
    ASSERT_TRUE(s->wait_for_row(16, rtrim(kLowKey))) << s->screen();
    EXPECT_EQ(s->output().find("PLEASE TRY AGAIN"), std::string::npos) << s->screen();
    ASSERT_TRUE(s->wait_for_raw_mode()) << "no key wait";
    std::size_t mark = s->output().size();
    // every kind of answer: control sequences, and control strings ended by ST or BEL
    s->send("\x1b[6;18;9t\x1b_Gi=31;OK\x1b\\\x1bP1+r544e\x1b\\\x1b]11;rgb:0/0/0\a");
    s->send("k");
    ASSERT_TRUE(s->wait_for_output("\x1b[41m", kHangMs, mark)) << s->screen();
    // Had an answer ended the key wait, this k would have ended the plot's.
    ASSERT_TRUE(s->wait_for_raw_mode());
    s->send("k");
    ASSERT_TRUE(s->wait_for_row(24, kMenuPrompt, kHangMs)) << s->screen();
    ends_at_the_menu(*s);
}

TEST(DialoguePty, AnArrowKeyIsOneKey)
{
    auto s = start_fir();
    expect_menu(*s);
    s->send("1\r");
    ASSERT_TRUE(s->wait_for_row(6, rtrim(kLowLength)));
    s->send("5\r");
    ASSERT_TRUE(s->wait_for_row(10, rtrim(kLowCutoff)));
    s->send("1\r");
    ASSERT_TRUE(s->wait_for_row(16, rtrim(kLowKey)));
    std::size_t mark = s->output().size();
    s->send("\x1b[A");
    ASSERT_TRUE(s->wait_for_output("\x1b[41m", kHangMs, mark));
    // The rest of the escape sequence does not end the plot's key wait (else the next arrow
    // would reach the menu).
    ASSERT_TRUE(s->wait_for_raw_mode());
    s->send("\x1b[B");
    ASSERT_TRUE(s->wait_for_row(24, kMenuPrompt)) << s->screen();
    EXPECT_TRUE(screen_is(*s, kMenuRows));
    ends_at_the_menu(*s);
}

TEST(DialoguePty, OtherChoicesShowTheMenuAgain)
{
    auto s = start_fir();
    expect_menu(*s);
    for (const char* choice : {"7", "-1", "32767"}) {
        SCOPED_TRACE(choice);
        std::size_t mark = s->output().size();
        s->send(std::string(choice) + "\r");
        ASSERT_TRUE(s->wait_for_output("\x1b[2J", kHangMs, mark)) << "no clear";
        expect_menu(*s);
        EXPECT_EQ(s->output().find("PLEASE", mark), std::string::npos);
    }
}

TEST(DialoguePty, EmptyLineAtANumberPromptIsSkipped)
{
    auto s = start_fir();
    expect_menu(*s);
    s->send("1\r");
    ASSERT_TRUE(s->wait_for_row(6, rtrim(kLowLength)));
    // Only the echo of the Enter follows: the cursor goes down a row and no prompt is written
    // again (one written again would stand in the rows that the screen at the end must show
    // empty).
    s->send("\r");
    ASSERT_TRUE(s->pump_until([&] { return s->cursor() == std::make_pair(7, 1); }, kHangMs));
    s->send("  \r");
    ASSERT_TRUE(s->pump_until([&] { return s->cursor() == std::make_pair(8, 1); }, kHangMs));
    s->send("21\r");
    ASSERT_TRUE(s->wait_for_row(12, rtrim(kLowCutoff))) << s->screen();
    EXPECT_TRUE(screen_is(*s, {{1, kHeader}, {3, kLowTitle}, {6, kLowLength}, {8, "21"}, {12, kLowCutoff}}));
}

TEST(DialoguePty, FarewellBelowTheMenuThenAPause)
{
    auto s = start_fir();
    expect_menu(*s);
    double sent = now_ms();
    s->send("0\r");
    // The Enter takes the cursor to row 25; the two line ends scroll the screen up by two
    // rows, so the prompt stands on row 22 with the farewell three rows lower.
    ASSERT_TRUE(s->wait_for_text(kFarewell, kHangMs)) << s->screen();
    double seen = now_ms();
    Rows rows;
    for (const auto& [r, text] : kMenuRows) rows[r - 2] = text;
    rows[22] = kMenuPrompt + "0";
    rows[25] = kFarewell;
    EXPECT_TRUE(screen_is(*s, rows));
    EXPECT_EQ(s->cursor(), std::make_pair(25, 43));
    auto status = s->wait_exit(kHangMs);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
    // The pause is 700 ms from the choice at the latest, with the farewell on the screen for
    // (nearly) all of it; the margin allows for a slow reader here, not a short pause.  The upper
    // bound only tells a pause of the wrong size (seconds) from a slow machine's exit.
    EXPECT_GE(s->exit_time() - sent, 700.0);
    EXPECT_GE(s->exit_time() - seen, 600.0);
    EXPECT_LT(s->exit_time() - seen, 7000.0);
}

TEST(DialoguePty, RedBackgroundAfterAPlotAndResetAtExit)
{
    auto s = start_fir();
    expect_menu(*s);
    low_pass_design(*s, "5", "1");
    ASSERT_TRUE(screen_is(*s, kMenuRows));
    // The clear after the plot fills the whole screen with the red the frame set.
    for (auto [r, c] : {std::pair{1, 1}, {2, 40}, {24, 60}, {25, 80}, {12, 79}}) {
        CellColour bg = s->background(r, c);
        EXPECT_TRUE(is_red(bg)) << "row " << r << " col " << c << ": index " << bg.index << " rgb " << int(bg.r)
                                << "," << int(bg.g) << "," << int(bg.b);
    }
    // The next parameter screen is red too.
    s->send("2\r");
    ASSERT_TRUE(s->wait_for_text("ENTER LENGTH OF RECTANGULAR WINDOW(0-200)"));
    EXPECT_TRUE(is_red(s->background(20, 5)));
    s->send("7\r");
    ASSERT_TRUE(s->wait_for_row(10, rtrim(kHighCutoff)));
    s->send("1\r");
    ASSERT_TRUE(s->wait_for_row(16, rtrim(kKey)));
    through_plot(*s);
    ASSERT_TRUE(s->end_input());
    ASSERT_TRUE(s->wait_exit(kHangMs).has_value()) << s->screen();
    // At the end the terminal's colours are reset after the last red.
    const std::string& out = s->output();
    std::size_t red = out.rfind("\x1b[41m");
    ASSERT_NE(red, std::string::npos);
    EXPECT_NE(out.find("\x1b[0m", red), std::string::npos);
}

// The red background is never left with the terminal's default foreground, which need not read on
// it (foot's #dcdccc on its red #cc9393): every red comes with a light grey, in the terminal's
// own 16 colours and, where it has the xterm palette's fixed colours, in those, which no palette
// changes.  The screen after a plot (the plot's screen resets the attributes) is red with its
// light grey again.
std::string printable(const std::string& bytes)
{
    std::string s;
    for (char ch : bytes) s += ch == '\x1b' ? std::string("ESC") : std::string(1, ch);
    return s;
}

struct RedCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> env;
    const char* sequence;    // what sets the red
    int foreground_index;    // the light grey vterm shows the menu's text in
};

void PrintTo(const RedCase& c, std::ostream* os)
{
    *os << c.name;
}

class RedWithForeground : public ::testing::TestWithParam<RedCase> {};

TEST_P(RedWithForeground, EveryRedComesWithALightGrey)
{
    const RedCase& c = GetParam();
    PtySession s({kFir, "--display=none"}, c.env);
    expect_menu(s);
    low_pass_design(s, "5", "1");
    ASSERT_TRUE(screen_is(s, kMenuRows));
    CellColour fg = s.foreground(24, 3);  // "ENTER THE YOUR CHOICE", on the red
    EXPECT_TRUE(is_red(s.background(24, 3)));
    EXPECT_TRUE(!fg.is_default && fg.indexed && fg.index == c.foreground_index) << "index " << fg.index;
    ASSERT_TRUE(s.end_input());
    ASSERT_TRUE(s.wait_exit(kHangMs).has_value()) << s.screen();
    const std::string& out = s.output();
    std::size_t reds = 0;
    for (std::size_t at = out.find("\x1b[41m"); at != std::string::npos; at = out.find("\x1b[41m", at + 1)) {
        reds++;
        EXPECT_EQ(out.compare(at, std::strlen(c.sequence), c.sequence), 0)
            << "at byte " << at << ": " << printable(out.substr(at, 40));
    }
    EXPECT_GE(reds, 2u);  // the plot's frame set it, and the clear after the plot set it again
    // a terminal of 16 colours is given no colour it may not have
    if (c.foreground_index < 16) {
        EXPECT_EQ(out.find("5;124"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, RedWithForeground,
    ::testing::Values(RedCase{"Colours16", {{"TERM", "xterm"}}, "\x1b[41m\x1b[37m", 7},
                      RedCase{"Colours256", {{"TERM", "xterm-256color"}}, "\x1b[41m\x1b[37m\x1b[48;5;124;38;5;252m", 252},
                      RedCase{"LinuxConsole", {{"TERM", "linux"}}, "\x1b[41m\x1b[37m", 7}),
    [](const ::testing::TestParamInfo<RedCase>& info) { return std::string(info.param.name); });

// The red of the last screen does not stay below the shell's prompt: after the farewell the
// rest of the screen is erased in the terminal's own colours.  A terminal of 40 rows leaves 13
// below the farewell; the farewell's own row keeps the red it was written in.
TEST(DialoguePty, TheScreenBelowTheFarewellIsLeftInTheTerminalsColours)
{
    PtySession s({kFir, "--display=none"}, {}, 40);
    expect_menu(s);
    low_pass_design(s, "5", "1");
    s.send("0\r");
    ASSERT_TRUE(s.wait_for_text(kFarewell, kHangMs)) << s.screen();
    ASSERT_TRUE(s.wait_exit(kHangMs).has_value()) << s.screen();
    int farewell = 0;
    for (int r = 1; r <= 40 && !farewell; r++)
        if (s.row(r) == kFarewell) farewell = r;
    ASSERT_EQ(farewell, 27) << s.screen();
    EXPECT_TRUE(is_red(s.background(farewell, 1)));
    EXPECT_EQ(s.cursor(), std::make_pair(farewell + 1, 1));
    for (int r = farewell + 1; r <= 40; r++)
        for (int c : {1, 40, 80}) EXPECT_TRUE(s.background(r, c).is_default) << "row " << r << " col " << c;
}

TEST(DialoguePty, RawModeOnlyDuringAKeyWait)
{
    auto s = start_fir();
    expect_menu(*s);
    auto modes = s->local_modes();
    ASSERT_TRUE(modes.has_value());
    EXPECT_TRUE(*modes & ICANON);
    EXPECT_TRUE(*modes & ECHO);
    s->send("1\r");
    ASSERT_TRUE(s->wait_for_row(6, rtrim(kLowLength)));
    s->send("5\r");
    ASSERT_TRUE(s->wait_for_row(10, rtrim(kLowCutoff)));
    s->send("1\r");
    ASSERT_TRUE(s->wait_for_row(16, rtrim(kLowKey)));
    // The key wait takes the terminal to raw mode, however long the program takes to get there.
    ASSERT_TRUE(s->wait_for_raw_mode()) << "no raw mode at the key wait";
    modes = s->local_modes();
    ASSERT_TRUE(modes.has_value());
    EXPECT_TRUE(*modes & ISIG);  // signals still on
    through_plot(*s);
    ASSERT_TRUE(s->wait_for_canonical_mode()) << "raw mode left on at the menu";
    modes = s->local_modes();
    ASSERT_TRUE(modes.has_value());
    EXPECT_TRUE(*modes & ICANON);
    EXPECT_TRUE(*modes & ECHO);
}

// The shell's stty, run on the same terminal right after the program, shows the modes it left.
TEST(DialoguePty, TerminalModesRestoredAtExit)
{
    PtySession s({"/bin/sh", "-c", "\"$0\" --display=none; echo STATUS=$?; stty -a", kFir});
    expect_menu(s);
    low_pass_design(s, "5", "1");
    ASSERT_TRUE(s.end_input());
    ASSERT_TRUE(s.wait_exit(kHangMs).has_value());
    const std::string& out = s.output();
    std::size_t at = out.find("STATUS=0");
    ASSERT_NE(at, std::string::npos) << out.substr(out.size() > 400 ? out.size() - 400 : 0);
    std::string stty = " " + out.substr(at) + " ";
    for (char& c : stty)
        if (c == '\r' || c == '\n' || c == ';') c = ' ';
    EXPECT_NE(stty.find(" icanon "), std::string::npos) << stty;
    EXPECT_NE(stty.find(" echo "), std::string::npos) << stty;
    EXPECT_EQ(stty.find(" -icanon "), std::string::npos) << stty;
    EXPECT_EQ(stty.find(" -echo "), std::string::npos) << stty;
}

// A signal during a key wait (raw mode) still leaves the terminal as it was found, and the
// colours reset.
TEST(DialoguePty, TerminalRestoredWhenTerminatedInAKeyWait)
{
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        auto s = start_fir();
        expect_menu(*s);
        low_pass_design(*s, "5", "1");
        // Typed ahead at the menu: the key prompt stands on row 14.
        s->send("1 5 1\r");
        ASSERT_TRUE(s->wait_for_row(14, rtrim(kLowKey))) << s->screen();
        ASSERT_TRUE(s->wait_for_raw_mode()) << "no key wait";
        std::size_t mark = s->output().size();
        if (sig == SIGINT)
            s->send("\x03");  // Ctrl-C: the terminal sends the signal
        else
            kill(s->pid(), sig);
        ASSERT_TRUE(s->wait_exit(kHangMs).has_value());
        EXPECT_NE(s->output().find("\x1b[0m", mark), std::string::npos);
        auto modes = s->local_modes();
        ASSERT_TRUE(modes.has_value());
        EXPECT_TRUE(*modes & ICANON);
        EXPECT_TRUE(*modes & ECHO);
    }
}

TEST(DialoguePty, ASecondDesignAsksForEverythingAgain)
{
    auto s = start_fir();
    expect_menu(*s);
    low_pass_design(*s, "21", "1.0");
    s->send("1\r");
    ASSERT_TRUE(s->wait_for_row(6, rtrim(kLowLength)));
    EXPECT_TRUE(screen_is(*s, {{1, kHeader}, {3, kLowTitle}, {6, kLowLength}}));
    ASSERT_TRUE(s->wait_for_canonical_mode());
    s->send("9\r");
    ASSERT_TRUE(s->wait_for_row(10, rtrim(kLowCutoff)));
    ASSERT_TRUE(s->wait_for_canonical_mode());
    s->send("2.5\r");
    ASSERT_TRUE(s->wait_for_row(16, rtrim(kLowKey)));
    EXPECT_TRUE(screen_is(*s, {{1, kHeader},
                                {3, kLowTitle},
                                {6, kLowLength + "9"},
                                {10, kLowCutoff + "2.5"},
                                {16, kLowKey}}));
}

TEST(DialoguePty, BadEntryMessageOnItsOwnLine)
{
    auto s = start_fir();
    expect_menu(*s);
    s->send("1\r");
    ASSERT_TRUE(s->wait_for_row(6, rtrim(kLowLength)));
    s->send("abc\r");
    // The Enter put the cursor at the start of row 7: the message stands there, the prompt again below.
    ASSERT_TRUE(s->wait_for_row(8, rtrim(kLowLength))) << s->screen();
    EXPECT_TRUE(screen_is(*s, {{1, kHeader}, {3, kLowTitle}, {6, kLowLength + "abc"}, {7, kNotANumber}, {8, kLowLength}}));
    s->send("201\r");
    ASSERT_TRUE(s->wait_for_row(10, rtrim(kLowLength))) << s->screen();
    EXPECT_EQ(s->row(9), kBadLength);
    s->send("21\r");
    ASSERT_TRUE(s->wait_for_row(14, rtrim(kLowCutoff))) << s->screen();
}

TEST(DialoguePty, EndOfInputAtANumberPrompt)
{
    auto s = start_fir();
    expect_menu(*s);
    s->send("2\r");
    ASSERT_TRUE(s->wait_for_text("ENTER LENGTH OF RECTANGULAR WINDOW(0-200)"));
    s->send("\x04");  // Ctrl-D on an empty line: the end of the input
    auto status = s->wait_exit(kHangMs);
    ASSERT_TRUE(status.has_value()) << s->screen();
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(s->cursor(), std::make_pair(7, 1));  // after a line end
    EXPECT_EQ(s->screen().find("PLEASE"), std::string::npos);
}
