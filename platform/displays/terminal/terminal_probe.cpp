// terminal_probe: the start-up queries and the reading of their answers (see terminal_probe.h).
#include "platform/displays/terminal/terminal_probe.h"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/console/keyboard.h"
#include "platform/system/restorer.h"
#include "platform/system/writer.h"
#include "platform/system/wait_loop.h"

namespace platform {

// kitty answers its query (a one-pixel image it does not keep) with "ESC _ G i=31;OK ESC \";
// other terminals ignore the APC string.
const char terminal_queries[] =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
    "\x1b[16t"
    "\x1b[14t"
    "\x1b[18t"
    "\x1b[c";
// tmux takes an APC string as the pane's title and GNU screen as its window's (which it passes
// on to the outer terminal's title), so inside them kitty's query is not asked: nothing there
// says whether the multiplexer would pass the picture through.
const char multiplexer_queries[] =
    "\x1b[16t"
    "\x1b[14t"
    "\x1b[18t"
    "\x1b[c";

bool inside_multiplexer(const Environment& env)
{
    const char* term = env.get("TERM");
    auto starts = [term](const char* prefix) { return term && std::strncmp(term, prefix, std::strlen(prefix)) == 0; };
    return env.get_set("TMUX") || env.get_set("STY") || starts("screen") || starts("tmux");
}

const char* probe_queries(const Environment& env)
{
    return inside_multiplexer(env) ? multiplexer_queries : terminal_queries;
}

namespace {

// The numbers of a parameter string "a;b;c" (empty fields are 0).
std::vector<int> numbers(const std::string& params)
{
    std::vector<int> v;
    int n = 0;
    bool any = false;
    for (char c : params) {
        if (c >= '0' && c <= '9') {
            if (n < 100000) n = n * 10 + (c - '0');
            any = true;
        } else if (c == ';') {
            v.push_back(n);
            n = 0;
            any = true;
        }
    }
    if (any) v.push_back(n);
    return v;
}

}  // namespace

bool AnswerReader::csi_answer(const std::string& params, char final_byte)
{
    if (final_byte == 'c' && !params.empty() && params[0] == '?') {
        std::vector<int> attributes = numbers(params.substr(1));
        answers_.answered = true;
        for (std::size_t i = 1; i < attributes.size(); i++)
            if (attributes[i] == 4) answers_.sixel = true;
        return true;
    }
    if (final_byte == 't') {
        std::vector<int> v = numbers(params);
        if (v.size() == 3 && v[1] > 0 && v[2] > 0) {
            if (v[0] == 6) {
                answers_.cell_height = v[1];
                answers_.cell_width = v[2];
                return true;
            }
            if (v[0] == 4) {
                answers_.window_height = v[1];
                answers_.window_width = v[2];
                return true;
            }
            if (v[0] == 8) {
                answers_.rows = v[1];
                answers_.columns = v[2];
                return true;
            }
        }
    }
    return false;
}

void AnswerReader::take(const Token& t, std::string& typed)
{
    const std::string& p = pending_;
    bool answer = is_terminal_answer(t, p, 0);
    if (t.kind == TokenKind::csi) {
        if (t.final_byte == 'c' || t.final_byte == 't') answering_ = true;
        if (csi_answer(token_body(t, p, 0), t.final_byte)) return;
    } else if (answer) {
        answering_ = true;
        std::string body = token_body(t, p, 0);
        if (t.kind == TokenKind::apc && body.rfind("Gi=31", 0) == 0 && body.find(";OK") != std::string::npos)
            answers_.kitty_graphics = true;
    }
    if (!answer) typed.append(p, 0, t.length);  // a key of the user's: an arrow, a function key
}

bool AnswerReader::feed(const std::string& bytes, std::string& typed)
{
    pending_ += bytes;
    while (!pending_.empty()) {
        Token t = next_token(pending_, 0);
        if (!t.complete) break;
        take(t, typed);
        pending_.erase(0, t.length);
    }
    // Once the device attributes are answered, the terminal has answered everything it will;
    // the answers that came with it or before are taken, whatever their order.
    return answers_.answered && pending_.empty();
}

void AnswerReader::finish(std::string& typed)
{
    // An escape sequence cut short: part of an answer unless it is a lone Escape key or the
    // start of one (ESC [ without a parameter's '?').
    bool answer = pending_.size() >= 2 && (pending_[1] != '[' || (pending_.size() > 2 && (pending_[2] == '?' ||
                                                                                          (pending_[2] >= '0' && pending_[2] <= '9'))));
    if (!answer) typed += pending_;
    pending_.clear();
}

namespace {


}  // namespace

int probe_bound_ms(const Environment& env)
{
    if (const char* ms = env.get_set("FIR_PROBE_MS")) {
        char* end = nullptr;
        long v = std::strtol(ms, &end, 10);
        if (end && *end == '\0' && v >= 1 && v <= 10000) return static_cast<int>(v);
    }
    return env.get_set("SSH_CONNECTION") || env.get_set("SSH_TTY") ? 1000 : 100;
}

int probe_rest_ms(int first_answer_ms, int grace_ms)
{
    int rest = first_answer_ms > grace_ms / 2 ? 2 * first_answer_ms : grace_ms;
    return rest < 10000 ? rest : 10000;
}

TerminalAnswers probe_terminal(int in, int out, int bound_ms, int grace_ms, std::string& typed, const char* queries,
                               int late_ms)
{
    TerminalAnswers answers;
    termios found{};
    if (tcgetattr(in, &found) != 0) return answers;
    termios raw = found;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    restorer::set_found_modes(in, found);
    restorer::set_current_modes(&raw);
    if (tcsetattr(in, TCSANOW, &raw) != 0) {
        restorer::set_current_modes(nullptr);
        return answers;
    }
    answers.asked = platform::write_all(out, queries, std::strlen(queries));
    AnswerReader reader(answers);
    std::string mine;
    std::int64_t start = wait_loop::now_us();
    std::int64_t deadline = start + static_cast<std::int64_t>(bound_ms) * 1000;
    bool done = !answers.asked;
    while (!done) {
        wait_loop::Woken woken = wait_loop::wait_for_input(in, false, deadline);
        if (woken == wait_loop::Woken::time_up) break;
        char chunk[512];
        ssize_t n = read(in, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;
        bool was_answering = reader.answering();
        done = reader.feed(std::string(chunk, static_cast<std::size_t>(n)), mine);
        if (!was_answering && reader.answering()) {
            // The first answer has come: the rest are given as long again as it took.
            std::int64_t now = wait_loop::now_us();
            deadline = now + static_cast<std::int64_t>(probe_rest_ms(static_cast<int>((now - start) / 1000), grace_ms)) * 1000;
        }
    }
    if (!done) reader.finish(mine);
    if (answers.asked && !answers.answered) {
        // The answers may yet come, and the line discipline would echo them onto the menu.
        termios quiet = found;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        static termios current;
        current = quiet;
        tcsetattr(in, TCSANOW, &current);
        restorer::set_current_modes(&current);
        keyboard::expect_late_answers(start + static_cast<std::int64_t>(late_ms) * 1000, found);
    } else {
        tcsetattr(in, TCSANOW, &found);
        restorer::set_current_modes(nullptr);
    }
    typed += mine;  // the program queues them: nothing is pushed back into the terminal's input
    return answers;
}

bool may_probe(const Environment& env)
{
    if (!env.stdin_is_terminal || !env.stdout_is_terminal) return false;
    const char* term = env.get_set("TERM");
    if (!term || std::strcmp(term, "dumb") == 0) return false;
    struct stat a, b;
    if (fstat(0, &a) != 0 || fstat(1, &b) != 0 || a.st_rdev != b.st_rdev) return false;
    pid_t fg = tcgetpgrp(0);
    return fg >= 0 && fg == getpgrp();
}

}  // namespace platform
