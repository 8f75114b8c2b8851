// terminal_probe: asks the terminal at start-up what it can show, before the dialogue reads
// anything: the primary device attributes (sixel graphics is attribute 4), kitty's graphics
// query, the cell size in pixels (CSI 16 t) and the text area's size in pixels and cells
// (CSI 14 t, 18 t).  Terminals answer in order, and every terminal answers the device
// attributes, so that query goes last and its answer ends the wait; a terminal that does not
// answer costs the bound and no more.
//
// The answers are read in raw mode without echo, so none reaches the dialogue as keys or shows
// on the screen, in whatever order they come; one that comes after the probe is dropped by the
// keyboard.  Whatever else arrives meanwhile was typed by the user: it is handed to the caller,
// to be queued ahead of what the keyboard reads later (never pushed back into the terminal).
#pragma once

#include <string>

#include "platform/console/terminal_input.h"
#include "platform/displays/surroundings.h"

namespace platform {

// What is sent, in this order; inside tmux or GNU screen, the same without kitty's query.
extern const char terminal_queries[];
extern const char multiplexer_queries[];
// Whether the terminal is tmux or GNU screen, by the variables they set.
bool inside_multiplexer(const Environment& env);
// The queries for the terminal of `env`.
const char* probe_queries(const Environment& env);

// Reads the terminal's bytes as they come.  Answers are parsed into `answers`; any other bytes
// are the user's and are appended to `typed`.
class AnswerReader {
public:
    explicit AnswerReader(TerminalAnswers& answers) : answers_(answers) {}
    // Takes the next bytes.  Returns true once the device attributes have been answered (the
    // terminal has answered everything it will) and no answer is left half read.
    bool feed(const std::string& bytes, std::string& typed);
    // The time is up: an answer cut short is dropped, anything else incomplete is the user's.
    void finish(std::string& typed);
    // Whether an answer has begun to arrive (the terminal answers, slowly).
    bool answering() const { return answering_; }

private:
    // Takes the complete token `t` at the start of `pending_`: an answer into `answers_`, a key
    // onto `typed`.
    void take(const Token& t, std::string& typed);
    // Reads an answer of the queries' from a control sequence; false when it is none of them.
    bool csi_answer(const std::string& params, char final_byte);

    TerminalAnswers& answers_;
    std::string pending_;
    bool answering_ = false;
};

// How long the probe waits for the first answer, in milliseconds: FIR_PROBE_MS when it is set (1
// to 10000); else 100, or 1000 when the terminal is at the other end of an ssh connection
// (SSH_CONNECTION, SSH_TTY), where a round trip may take a fifth of a second.  A terminal that
// answers ends the wait at its last answer, so a long bound costs only the terminals that never
// answer.
int probe_bound_ms(const Environment& env);
// How long the rest of the answers are given once the first has come: `grace_ms`, or twice the
// time the first took, whichever is longer (a slow link answers the rest as slowly), at most 10 s.
int probe_rest_ms(int first_answer_ms, int grace_ms);

// Sends the queries to `out` and reads the answers from `in` (both the same terminal, which
// the process has in the foreground) for at most `bound_ms`, longer (probe_rest_ms) only while
// an answer is arriving.  What the user typed meanwhile is appended to `typed`.  Echo is off
// while the terminal is asked; when its answers have not all come in time, it stays off until
// they do (the keyboard reads and drops them: keyboard::expect_late_answers), for up to
// `late_ms` from the start.
TerminalAnswers probe_terminal(int in, int out, int bound_ms, int grace_ms, std::string& typed,
                               const char* queries = terminal_queries, int late_ms = 2000);

// Whether the probe may be made: standard input and output are the same terminal, the program
// is in its foreground, and TERM takes escape sequences.
bool may_probe(const Environment& env);

}  // namespace platform
