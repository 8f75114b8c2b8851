// console: the text console of the dialogue over the standard streams, or over an injected
// input stream for tests and the fuzzer.  Input is read through one buffer of our own, so that
// number entries and key waits agree on what has been consumed:
//  - on a terminal, entries read whole lines in canonical mode (the terminal edits and echoes),
//    while getch reads a new key straight from the terminal in raw mode and leaves the buffer
//    alone, so numbers typed ahead stay for the entries that follow;
//  - on plain input, getch takes the next character of the buffer, after the blanks and the
//    line end that belong to the last number entry.
// While the console waits, the display's events are handled (a window stays live, a key in the
// window ends a key wait) and a resized terminal has the plot redrawn.
#include "platform/console.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/display.h"
#include "platform/graphics.h"

namespace platform {

const char* const not_a_number_message = "  THAT IS NOT A NUMBER, PLEASE TRY AGAIN";
const char* const out_of_range_message = "  THAT NUMBER IS OUT OF RANGE, PLEASE TRY AGAIN";

namespace {

constexpr int end_of_file = -1;

struct Console {
    ConsoleSetup setup;
    int fd = 0;
    bool terminal_in = false;
    bool terminal_out = false;
    std::string buffer;  // read but not yet consumed
    std::size_t pos = 0;
    bool ended = false;  // the input has ended (or the key budget is spent)
    std::size_t keys = 0;
    std::size_t reads = 0;  // lines read from the terminal: each moved the cursor to a new line
    int background = -1;    // -1: the terminal's own
    bool saved_valid = false;
    termios saved{};
};

Console con;
volatile sig_atomic_t resize_pending = 0;
volatile sig_atomic_t raw_active = 0;
termios raw_settings{};

void on_resize(int)
{
    resize_pending = 1;
}

// Back from a stop (Ctrl-Z, then fg): the shell has had the terminal, so a key wait in
// progress sets raw mode again.
void on_continue(int)
{
    if (raw_active) tcsetattr(0, TCSANOW, &raw_settings);
}

void write_all(const char* s, std::size_t n)
{
    std::cout.write(s, static_cast<std::streamsize>(n));
    std::cout.flush();
}

void write_str(const std::string& s)
{
    write_all(s.data(), s.size());
}

// Handles what arrived while waiting: a resized terminal and the display's events.
// Returns true when the display ended a key wait.
bool service_display()
{
    if (resize_pending) {
        resize_pending = 0;
        display().terminal_resized();
    }
    return display().pump_events();
}

// Waits until `fd` is readable.  Returns false when the display ended the wait first
// (only when `key_wait`).
bool wait_readable(int fd, bool key_wait)
{
    for (;;) {
        bool ended_by_display = service_display();
        if (key_wait && ended_by_display) return false;
        pollfd p{fd, POLLIN, 0};
        int r = poll(&p, 1, display().pump_interval_ms());
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return true;  // let read() report it
    }
}

// Reads more input into the buffer.  Returns false at the end of the input.
bool fill()
{
    if (con.ended) return false;
    char chunk[4096];
    if (con.setup.input) {
        con.setup.input->read(chunk, sizeof chunk);
        std::streamsize n = con.setup.input->gcount();
        if (n <= 0) {
            con.ended = true;
            return false;
        }
        con.buffer.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
    for (;;) {
        wait_readable(con.fd, false);
        ssize_t n = read(con.fd, chunk, sizeof chunk);
        if (n > 0) {
            if (con.terminal_in) con.reads++;
            con.buffer.append(chunk, static_cast<std::size_t>(n));
            return true;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        con.ended = true;
        return false;
    }
}

// The next character of the input (consumed), or end_of_file.  When `more` is false, only
// what is already buffered is looked at.
int peek(bool more = true)
{
    if (con.pos >= con.buffer.size()) {
        con.buffer.clear();
        con.pos = 0;
        if (!more || !fill()) return end_of_file;
    }
    return static_cast<unsigned char>(con.buffer[con.pos]);
}

int next(bool more = true)
{
    int c = peek(more);
    if (c != end_of_file) con.pos++;
    return c;
}

bool is_blank(int c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// On plain input more can always be read; on a terminal a line is only what has been typed.
bool may_read_more()
{
    return !con.terminal_in;
}

void skip_rest_of_line()
{
    for (int c = next(may_read_more()); c != end_of_file && c != '\n'; c = next(may_read_more())) {
    }
}

[[noreturn]] void input_ended()
{
    write_all("\n", 1);
    throw end_of_input();
}

// Reads the next word (blanks and empty lines skipped).  Throws end_of_input when none comes.
// A word is kept whole however long it is: 0.000...01 with a thousand zeros is a number too.
void read_word(std::string& word)
{
    word.clear();
    int c = next();
    while (c == '\n' || is_blank(c)) c = next();
    if (c == end_of_file) input_ended();
    for (;;) {
        word.push_back(static_cast<char>(c));
        c = peek(may_read_more());
        if (c == end_of_file || c == '\n' || is_blank(c)) break;
        con.pos++;
    }
}

// The blanks and the line end that directly follow a number belong to its entry.
void finish_entry()
{
    int c = peek(may_read_more());
    while (is_blank(c)) {
        con.pos++;
        c = peek(may_read_more());
    }
    if (c == '\n') con.pos++;
}

bool digits(const char*& p)
{
    const char* start = p;
    while (*p >= '0' && *p <= '9') p++;
    return p != start;
}

// A whole number: an optional sign and digits.
bool integer_syntax(const std::string& w)
{
    const char* p = w.c_str();
    if (*p == '+' || *p == '-') p++;
    return digits(p) && p == w.c_str() + w.size();
}

// A decimal number: an optional sign, digits with an optional point (or a point and digits),
// an optional exponent.  No hexadecimal, no inf or nan.
bool decimal_syntax(const std::string& w)
{
    const char* p = w.c_str();
    if (*p == '+' || *p == '-') p++;
    bool whole = digits(p);
    bool fraction = false;
    if (*p == '.') {
        p++;
        fraction = digits(p);
    }
    if (!whole && !fraction) return false;
    if (*p == 'e' || *p == 'E') {
        p++;
        if (*p == '+' || *p == '-') p++;
        if (!digits(p)) return false;
    }
    return p == w.c_str() + w.size();
}

// Writes `message` on a line of its own: after a line end unless the user's Enter has just
// put the cursor at the start of a line.
void complain(const char* message, std::size_t reads_at_prompt)
{
    bool at_line_start = con.terminal_in && con.reads > reads_at_prompt;
    std::string text = at_line_start ? "" : "\n";
    text += message;
    text += "\n";
    write_str(text);
}

// Standard output that can no longer be written (a closed pipe, a full disk) ends the run as a
// failure: the dialogue would go on unseen.  Checked where the dialogue waits for its user.
void check_output()
{
    if (!std::cout) throw std::runtime_error("cannot write to standard output");
}

template <typename T, typename Parse, typename Refuse>
T enter(const char* prompt, Parse parse, const Refuse& refuse)
{
    for (;;) {
        write_all(prompt, std::strlen(prompt));
        check_output();
        std::size_t reads_at_prompt = con.reads;
        std::string word;
        read_word(word);
        T value{};
        const char* message = parse(word, value);
        if (!message && refuse) message = refuse(value);
        if (!message) {
            finish_entry();
            return value;
        }
        skip_rest_of_line();
        complain(message, reads_at_prompt);
    }
}

const char* parse_short(const std::string& w, short& value)
{
    if (!integer_syntax(w)) return not_a_number_message;
    errno = 0;
    long v = std::strtol(w.c_str(), nullptr, 10);
    if (errno == ERANGE || v < -32768 || v > 32767) return out_of_range_message;
    value = static_cast<short>(v);
    return nullptr;
}

const char* parse_float(const std::string& w, float& value)
{
    if (!decimal_syntax(w)) return not_a_number_message;
    errno = 0;
    float v = std::strtof(w.c_str(), nullptr);
    if (errno == ERANGE && (v == HUGE_VALF || v == -HUGE_VALF)) return out_of_range_message;
    value = v;  // an underflow keeps the nearest value, as stream input does
    return nullptr;
}

// Sets the terminal to raw mode for one key: no echo, no line buffering, signals still on.
// TCSANOW keeps what is pending in the terminal's input.
void raw_mode(bool on)
{
    if (!con.saved_valid) return;
    termios t = con.saved;
    if (on) {
        t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        raw_settings = t;
    }
    raw_active = on;
    tcsetattr(con.fd, TCSANOW, &t);
}

// The number of continuation bytes a UTF-8 sequence starting with `b` has.
int continuation_bytes(int b)
{
    return b >= 0xf0 && b < 0xf8 ? 3 : b >= 0xe0 ? 2 : b >= 0xc0 ? 1 : 0;
}

// Reads one byte from the terminal if it comes within `ms`; -1 otherwise.
int byte_within(int ms)
{
    pollfd p{con.fd, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return -1;
    unsigned char b;
    return read(con.fd, &b, 1) == 1 ? b : -1;
}

// One key from the terminal: an escape sequence (an arrow, a function key) or a multi-byte
// character is one key.  Returns when the display ends the wait too.
void terminal_key()
{
    raw_mode(true);
    for (;;) {
        if (!wait_readable(con.fd, true)) break;
        unsigned char b;
        ssize_t n = read(con.fd, &b, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // hang-up: counts as the key
        if (b == 0x1b) {
            int c = byte_within(30);
            if (c == '[' || c == 'O') {
                bool csi = c == '[';
                for (int i = 0; i < 32; i++) {
                    c = byte_within(30);
                    if (c < 0 || !csi || (c >= 0x40 && c <= 0x7e)) break;
                }
            }
        } else {
            for (int more = continuation_bytes(b); more > 0; more--)
                if (byte_within(30) < 0) break;
        }
        break;
    }
    raw_mode(false);
}

// One key from plain input: the next character; the end of the input counts as a key.
// One key from plain input: the next character (a UTF-8 sequence is one character, as on a
// terminal); the end of the input counts as a key.  While nothing is buffered, a key in the
// display's window ends the wait as well.
void stream_key()
{
    bool buffered = con.pos < con.buffer.size() || con.setup.input;
    if (!buffered && !wait_readable(con.fd, true)) return;
    int c = next();
    for (int more = c == end_of_file ? 0 : continuation_bytes(c); more > 0; more--) {
        int b = peek();
        if (b == end_of_file || (b & 0xc0) != 0x80) break;
        con.pos++;
    }
}

void sleep_ms(int ms)
{
    timespec t{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

const char* ansi_background(int colour)
{
    // The console's colour numbers in the order of the classic palette; ANSI orders them
    // black, red, green, yellow, blue, magenta, cyan, white.
    static const char* const codes[16] = {"40", "44", "42", "46", "41", "45", "43", "47",
                                          "100", "104", "102", "106", "101", "105", "103", "107"};
    return colour < 0 ? "49" : codes[colour & 15];
}

}  // namespace

void console_open(const ConsoleSetup& setup)
{
    con = Console{};
    con.setup = setup;
    con.fd = 0;
    con.terminal_in = !setup.input && setup.input_is_terminal;
    con.terminal_out = setup.output_is_terminal;
    if (con.terminal_in && tcgetattr(con.fd, &con.saved) == 0) {
        con.saved_valid = true;
        struct sigaction sa {};
        sa.sa_handler = on_continue;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGCONT, &sa, nullptr);
    }
    std::cout << std::unitbuf;
    if (con.terminal_out) {
        struct sigaction sa {};
        sa.sa_handler = on_resize;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGWINCH, &sa, nullptr);
    }
}

void console_close()
{
    if (con.saved_valid) tcsetattr(con.fd, TCSANOW, &con.saved);
    if (con.terminal_out && con.background >= 0) {
        write_all("\x1b[0m", 4);
        con.background = -1;
    }
    std::cout.flush();
}

void console_emergency_restore()
{
    if (con.saved_valid) tcsetattr(con.fd, TCSANOW, &con.saved);
    if (con.terminal_out) {
        static const char reset[] = "\x1b[0m";
        ssize_t ignored = write(1, reset, sizeof reset - 1);
        (void)ignored;
    }
}

short enterint(const char* prompt, const RefuseShort& refuse)
{
    return enter<short>(prompt, parse_short, refuse);
}

float enterfloat(const char* prompt, const RefuseFloat& refuse)
{
    return enter<float>(prompt, parse_float, refuse);
}

}  // namespace platform

using platform::con;

void clrscr()
{
    if (!con.terminal_out) {
        platform::write_all("\f", 1);
        return;
    }
    std::string s = "\x1b[";
    s += platform::ansi_background(con.background);
    s += "m\x1b[2J\x1b[H";
    platform::write_str(s);
}

int getch()
{
    if (platform::plot_open()) platform::plot_complete();
    if (con.setup.max_keys && ++con.keys > con.setup.max_keys) {
        // The budget is spent: what is still buffered is dropped too, so the input has ended.
        con.ended = true;
        con.buffer.clear();
        con.pos = 0;
    }
    if (con.ended) {
        // the end of the input counts as a key
    } else if (con.terminal_in) {
        platform::terminal_key();
    } else {
        platform::stream_key();
    }
    if (platform::plot_open()) platform::plot_dismissed();
    return 0;
}

void delay(unsigned milliseconds)
{
    if (con.setup.no_pause) return;
    int interval = platform::display().pump_interval_ms();
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        long elapsed = (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
        if (elapsed >= static_cast<long>(milliseconds)) return;
        long left = static_cast<long>(milliseconds) - elapsed;
        platform::sleep_ms(static_cast<int>(interval > 0 && interval < left ? interval : left));
        platform::service_display();
    }
}

void textbackground(int colour)
{
    con.background = colour & 15;
    if (con.terminal_out) {
        std::string s = "\x1b[";
        s += platform::ansi_background(con.background);
        s += "m";
        platform::write_str(s);
    }
}
