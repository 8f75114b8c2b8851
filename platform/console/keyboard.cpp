// keyboard: the input queue over standard input or an injected stream, the entries' words and
// the key waits (see keyboard.h).
#include "platform/console/keyboard.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/console/entry_parsing.h"
#include "platform/console/terminal_input.h"
#include "platform/system/wait_loop.h"
#include "platform/system/restorer.h"
#include "platform/system/writer.h"

namespace platform {
namespace keyboard {

namespace {

constexpr int end_of_file = -1;

struct State {
    KeyboardSetup setup;
    int fd = 0;
    bool terminal = false;
    std::string buffer;  // read but not yet taken
    std::size_t pos = 0;
    bool entry_line = false;  // the line of the last entry's word has not ended yet
    bool ended = false;         // the input has ended (or the key budget is spent)
    std::size_t keys = 0;
    std::size_t lines = 0;  // lines read from the terminal
    bool modes_saved = false;
    termios found{};
    termios raw{};
    std::function<void(const std::string&)> echoed;
};

State in;

// Late answers of the start-up probe (expect_late_answers), set before open().
struct Late {
    bool expected = false;
    std::int64_t deadline_us = 0;
    termios found{};
};
Late late;
bool raw_on = false;

// The modes of the number entries: the terminal's own line editing, and its echo unless late
// answers are expected.
termios entry_modes()
{
    termios m = in.found;
    if (late.expected) m.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    return m;
}

void apply_entry_modes()
{
    if (!in.modes_saved || raw_on) return;
    static termios current;
    current = entry_modes();
    restorer::set_current_modes(late.expected ? &current : nullptr);
    tcsetattr(in.fd, TCSANOW, &current);
}

// The late answers have come, or will not any more: the terminal echoes again.
void late_answers_done()
{
    if (!late.expected) return;
    late.expected = false;
    apply_entry_modes();
}

// Whether `bytes` hold the device attributes' answer.
bool holds_device_attributes(const std::string& bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        Token t = next_token(bytes, i);
        if (is_device_attributes(t, bytes, i)) return true;
        i += t.length;
    }
    return false;
}

// Waits until `fd` is readable, or for `timeout_ms` when `fd` is negative (-1: for ever), in
// the wait loop.  Returns false when a source ended a key wait (only when `key_wait`) or the
// time is up.
bool wait(int fd, bool key_wait, int timeout_ms = -1)
{
    std::int64_t deadline = timeout_ms < 0 ? wait_loop::no_deadline : wait_loop::after_ms(timeout_ms);
    return wait_loop::wait_for_input(fd, key_wait, deadline) == wait_loop::Woken::ready;
}

// A terminal's late answers to the start-up queries are not the user's typing.
void drop_answers(std::string& bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        Token t = next_token(bytes, i);
        if (is_terminal_answer(t, bytes, i))
            bytes.erase(i, t.length);
        else
            i += t.length;
    }
}

[[noreturn]] void read_failed(int err)
{
    in.ended = true;
    throw input_failed(std::string("cannot read standard input: ") + std::strerror(err));
}

// Reads more input into the queue.  Returns false at the end of the input.
bool fill()
{
    if (in.ended) return false;
    char chunk[4096];
    if (in.setup.input) {
        in.setup.input->read(chunk, sizeof chunk);
        std::streamsize n = in.setup.input->gcount();
        if (n <= 0) {
            in.ended = true;
            return false;
        }
        in.buffer.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
    for (;;) {
        if (late.expected && in.terminal) {
            if (wait_loop::wait_for_input(in.fd, false, late.deadline_us) == wait_loop::Woken::time_up) {
                late_answers_done();
                continue;
            }
        } else {
            wait(in.fd, false);
        }
        bool unechoed = in.terminal && late.expected;  // the line was typed with the echo off
        ssize_t n = read(in.fd, chunk, sizeof chunk);
        if (n > 0) {
            std::string got(chunk, static_cast<std::size_t>(n));
            if (unechoed && holds_device_attributes(got)) late_answers_done();
            if (in.terminal) drop_answers(got);
            if (got.empty()) continue;
            if (unechoed) write_all(1, got.data(), got.size());  // as the terminal would have echoed it
            if (in.terminal) {
                in.lines++;
                if (in.echoed) in.echoed(got);
            }
            in.buffer += got;
            return true;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // A terminal that has hung up reads as its end; anything else is a failure to report.
        if (n < 0 && !(in.terminal && errno == EIO)) read_failed(errno);
        in.ended = true;
        return false;
    }
}

// The next character of the queue without taking it, or end_of_file.  When `more` is false,
// only what is already in the queue is looked at.
int peek(bool more = true)
{
    if (in.pos >= in.buffer.size()) {
        in.buffer.clear();
        in.pos = 0;
        if (!more || !fill()) return end_of_file;
    }
    return static_cast<unsigned char>(in.buffer[in.pos]);
}

void take()
{
    if (in.buffer[in.pos] == '\n') in.entry_line = false;
    in.pos++;
}

int next(bool more = true)
{
    int c = peek(more);
    if (c != end_of_file) take();
    return c;
}

// On plain input more can always be read; on a terminal a line is only what has been typed.
bool may_read_more()
{
    return !in.terminal;
}

// Takes the continuation bytes of a UTF-8 character whose lead byte `c` was just taken.
void take_continuation(int c, bool more)
{
    for (int n = c == end_of_file ? 0 : continuation_bytes(c); n > 0; n--) {
        int b = peek(more);
        if (b == end_of_file || !is_continuation(b)) break;
        take();
    }
}

// Sets the terminal to raw mode for one key, or back.  TCSANOW keeps what is pending.
void raw_mode(bool on)
{
    if (!in.modes_saved) return;
    raw_on = on;
    if (!on) return apply_entry_modes();
    restorer::set_current_modes(&in.raw);
    tcsetattr(in.fd, TCSANOW, &in.raw);
}

// One new key from the terminal: an escape sequence (an arrow, a function key) or a multi-byte
// character is one key; a terminal's answer is none and is dropped.  The bytes are read one at
// a time, so that what follows the key stays in the terminal for the entries' line editing.
// The rest of a sequence is waited for a moment only.  Returns when a source of the wait loop
// ends the wait too.
void terminal_key()
{
    constexpr int rest_of_sequence_ms = 30;
    raw_mode(true);
    std::string pending;
    for (;;) {
        if (pending.empty() ? !wait(in.fd, true) : !wait(in.fd, false, rest_of_sequence_ms)) {
            if (pending.empty()) break;  // a source ended the wait
            // The rest did not come: what came is the key, unless it is a control string.
            Token t = next_token(pending, 0, true);
            if (t.kind == TokenKind::character || t.kind == TokenKind::escape || t.kind == TokenKind::alt ||
                t.kind == TokenKind::csi || t.kind == TokenKind::ss3 || t.kind == TokenKind::broken)
                break;
            pending.clear();
            continue;
        }
        unsigned char b;
        ssize_t n = read(in.fd, &b, 1);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;  // hang-up: counts as the key
        pending.push_back(static_cast<char>(b));
        Token t = next_token(pending, 0);
        if (!t.complete) continue;
        if (!is_terminal_answer(t, pending, 0)) break;
        if (is_device_attributes(t, pending, 0)) late.expected = false;  // (the echo returns with the entry's modes)
        pending.clear();
    }
    raw_mode(false);
}

// One key from the queue: the next character; the end of the input counts as a key.  While
// nothing is queued, a key in the display's window ends the wait as well.
void queued_key()
{
    bool queued = in.pos < in.buffer.size() || in.setup.input;
    if (!queued && !wait(in.fd, true)) return;
    int c = next(may_read_more());
    take_continuation(c, may_read_more());
}

[[noreturn]] void input_ended()
{
    throw end_of_input();
}

}  // namespace

void open(const KeyboardSetup& setup)
{
    in = State{};
    in.setup = setup;
    in.terminal = !setup.input && setup.terminal && !setup.closed;
    in.ended = !setup.input && setup.closed;
    if (in.terminal && tcgetattr(in.fd, &in.found) == 0) {
        in.modes_saved = true;
        if (late.expected) in.found = late.found;  // (what tcgetattr says has the echo off)
        in.raw = in.found;
        in.raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        in.raw.c_cc[VMIN] = 1;
        in.raw.c_cc[VTIME] = 0;
        restorer::set_found_modes(in.fd, in.found);
        raw_on = false;
        if (late.expected) apply_entry_modes();
    } else {
        late.expected = false;
    }
}

void expect_late_answers(std::int64_t deadline_us, const termios& found)
{
    late.expected = true;
    late.deadline_us = deadline_us;
    late.found = found;
}

void close()
{
    late.expected = false;
    if (in.modes_saved) {
        tcsetattr(in.fd, TCSANOW, &in.found);
        restorer::set_current_modes(nullptr);
    }
}

void type_ahead(const std::string& bytes)
{
    in.buffer.insert(in.pos, bytes);
}

void on_echo(std::function<void(const std::string&)> echoed)
{
    in.echoed = std::move(echoed);
}

void read_word(std::string& word)
{
    word.clear();
    int c = next();
    while (c == '\n' || is_blank(c)) c = next();
    if (c == end_of_file) input_ended();
    // A long word is kept whole, 0.000...01 with a million zeros is a number too, up to
    // max_word_bytes; beyond that the rest of it is read and dropped, and what is kept is made
    // a word no entry takes, so that endless input without a blank keeps memory flat.
    bool overlong = false;
    for (;;) {
        if (word.size() < max_word_bytes)
            word.push_back(static_cast<char>(c));
        else
            overlong = true;
        c = peek(may_read_more());
        if (c == end_of_file || c == '\n' || is_blank(c)) break;
        take();
    }
    if (overlong) word.assign(1, '\0');  // not a number
    in.entry_line = true;  // the rest of its line is the entries'
}

void finish_entry()
{
    for (;;) {
        bool complete;
        std::size_t n = entry_tail(in.buffer, in.pos, complete);
        for (std::size_t i = 0; i < n; i++) take();
        if (complete || !may_read_more() || peek() == end_of_file) return;
    }
}

void skip_rest_of_line()
{
    for (int c = next(may_read_more()); c != end_of_file && c != '\n'; c = next(may_read_more())) {
    }
}

std::size_t lines_read()
{
    return in.lines;
}

void wait_key()
{
    if (in.setup.max_keys && ++in.keys > in.setup.max_keys) {
        // The budget is spent: what is still queued is dropped too, so the input has ended.
        in.ended = true;
        in.buffer.clear();
        in.pos = 0;
    }
    if (in.ended && in.pos >= in.buffer.size()) return;  // the end of the input counts as a key
    if (!in.terminal) {
        queued_key();
    } else if (!in.entry_line && in.pos < in.buffer.size()) {
        queued_key();  // type-ahead beyond the last entry's line
    } else {
        terminal_key();
    }
}

void pause(unsigned ms)
{
    wait(-1, false, static_cast<int>(ms));
}

}  // namespace keyboard
}  // namespace platform
