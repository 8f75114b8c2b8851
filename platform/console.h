// console: the text console of the dialogue, in the classic console library's names
// (clrscr, getch, delay, textbackground), and the checked number entries.
//
// On a terminal, entries use the terminal's own line editing and echo, and getch reads one new
// key in raw mode, leaving what earlier entries typed ahead for later entries.  On plain streams
// a key is the next character of the input, the blanks and line end that directly follow a
// number belong to its entry, and the end of the input counts as a key.
// Output goes to std::cout and is flushed after every write.
#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <stdexcept>

namespace platform {

struct ConsoleSetup {
    // Input: file descriptor 0 unless `input` is given (tests, the fuzzer).
    std::istream* input = nullptr;
    bool input_is_terminal = false;   // ignored for an injected input (never a terminal)
    bool output_is_terminal = false;  // escape sequences only when true
    // After this many key waits the input counts as ended (0: no limit).  Bounds a fuzz run.
    std::size_t max_keys = 0;
    // delay() returns at once instead of pausing (the fuzzer: the farewell's pause would
    // otherwise cost every input that ends in choice 0 most of a second).
    bool no_pause = false;
};

// The end of the input at a number entry: the dialogue ends (exit status 0).
struct end_of_input : std::runtime_error {
    end_of_input() : std::runtime_error("end of input") {}
};

void console_open(const ConsoleSetup& setup);
// Restores the terminal's modes and colours.  Safe to call more than once.
void console_close();
// Async-signal-safe part of console_close, for the signal handlers.
void console_emergency_restore();

// Writes the prompt and reads a whole number of type short.  When the typed word is not a
// number or does not fit, or `refuse` returns a message for it, that message (or the
// standard one) stands on a line of its own and the prompt is written again.
// Throws end_of_input at the end of the input.
using RefuseShort = std::function<const char*(short)>;
using RefuseFloat = std::function<const char*(float)>;
short enterint(const char* prompt, const RefuseShort& refuse = nullptr);
float enterfloat(const char* prompt, const RefuseFloat& refuse = nullptr);

// The message for a word that is not a number of the asked type, or does not fit it.
extern const char* const not_a_number_message;
extern const char* const out_of_range_message;

}  // namespace platform

// Clears the text screen with the colours in force (on plain output: a form feed).
void clrscr();
// Waits for one new key, without echo; the key is discarded.
int getch();
// Pauses for the given number of milliseconds.
void delay(unsigned milliseconds);
// Sets the background of the console's text colours (4: red) for what follows, clears included.
void textbackground(int colour);
