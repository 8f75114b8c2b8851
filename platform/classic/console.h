// console: the text console of the dialogue, in the classic console library's names (clrscr,
// delay, textbackground), and its checked number entries.  It is made of the keyboard (input
// queue, entries' words, keys), the entry rules (entry_parsing) and the screen; the key wait of
// getch is in key_wait.h.
#pragma once

#include <cstddef>
#include <functional>
#include <istream>

#include "platform/console/entry_parsing.h"
#include "platform/system/environment.h"
#include "platform/console/keyboard.h"

namespace platform {

struct ConsoleSetup {
    // Input: file descriptor 0 unless `input` is given (tests, the fuzzer).
    std::istream* input = nullptr;
    bool input_is_terminal = false;   // ignored for an injected input (never a terminal)
    bool input_closed = false;        // fd 0 was closed at start: the input has ended
    bool output_is_terminal = false;  // clears and colours as escape sequences only when true
    bool escapes = true;              // the terminal takes escape sequences (not TERM=dumb)
    bool fixed_palette = false;       // ... and the xterm palette's fixed colours (terminal_colours.h)
    // After this many key waits the input counts as ended (0: no limit).  Bounds a fuzz run.
    std::size_t max_keys = 0;
    // delay() returns at once instead of pausing (the fuzzer: the farewell's pause would
    // otherwise cost every input that ends in choice 0 most of a second).
    bool no_pause = false;
};

// Opens the keyboard and the screen; the screen becomes a source of the wait loop.
void console_open(const ConsoleSetup& setup);
// Restores the terminal's modes and colours.  Safe to call more than once.
void console_close();

// Writes the prompt and reads a whole number of type short.  When the typed word is not a
// number or does not fit (see entry_parsing.h), or `refuse` returns a message for it, that
// message stands on a line of its own and the prompt is written again.  A whole number beyond
// a short is given to `refuse` as the end of the range it lies beyond, so that an entry with a
// narrower range says that range.
// Throws end_of_input at the end of the input, input_failed when it cannot be read, and
// std::runtime_error when standard output can no longer be written.
using RefuseShort = std::function<const char*(short)>;
using RefuseFloat = std::function<const char*(float)>;
short enterint(const char* prompt, const RefuseShort& refuse = nullptr);
float enterfloat(const char* prompt, const RefuseFloat& refuse = nullptr);

// The console's own key wait: one new key (see keyboard.h).
void console_key_wait();

}  // namespace platform

// Clears the text screen with the colours in force (on plain output: a form feed).
void clrscr();
// Pauses for the given number of milliseconds.
void delay(unsigned milliseconds);
// Sets the background of the console's text colours (4: red) for what follows, clears included.
void textbackground(int colour);
