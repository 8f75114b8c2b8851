// keyboard: the program's input, standard input or an injected stream, read through one queue
// that the number entries and the key waits take from in order.
//
// On a terminal, entries read whole lines in canonical mode (the terminal edits and echoes),
// and a key wait reads one new key in raw mode: no echo, no line buffering, signals still on.
// What earlier reads brought in beyond the current entry's line is type-ahead, taken first by
// the entries and key waits that follow, as from a keyboard's buffer; the rest of an entry's own
// line stays the entries'.  On plain input a key is the next character (a UTF-8 character is
// one), and the end of the input counts as a key.
//
// Every wait is a wait of the wait loop, so the sources registered there keep answering (a plot
// window, a resized terminal), and a key wait ends when a source says so.
#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <stdexcept>
#include <string>

namespace platform {

// The end of the input at a number entry: the dialogue ends (exit status 0).
struct end_of_input : std::runtime_error {
    end_of_input() : std::runtime_error("end of input") {}
};
// Standard input cannot be read (it is a directory, say): the run ends as a failure.
struct input_failed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct KeyboardSetup {
    std::istream* input = nullptr;  // null: file descriptor 0
    bool terminal = false;          // fd 0 is a terminal (ignored for an injected input)
    bool closed = false;            // fd 0 was closed when the program started: no input at all
    // After this many key waits the input counts as ended (0: no limit).  Bounds a fuzz run.
    std::size_t max_keys = 0;
};

namespace keyboard {

void open(const KeyboardSetup& setup);
// Restores the terminal's modes.  Safe to call more than once.
void close();

// Bytes typed before the keyboard was opened (during the terminal's start-up queries), queued
// ahead of everything read later.
void type_ahead(const std::string& bytes);

// The terminal's answers to the start-up queries have not all come within the probe's bound
// (a slow link): until the device attributes' answer comes (the terminal's last), or until
// `deadline_us` on the wait loop's clock, the terminal echoes nothing, so that no late answer
// shows on the screen; the keyboard reads and drops them.  `found`: the terminal's modes as the
// probe found them, which the keyboard keeps for the rest of the run.  Before open().
void expect_late_answers(std::int64_t deadline_us, const termios& found);

// Called with every line read from the terminal, as the terminal has echoed it.
void on_echo(std::function<void(const std::string&)> echoed);

// The longest word an entry takes (a number with a million digits fits); a longer one is
// refused as not a number, and only this much of it is ever held.
constexpr std::size_t max_word_bytes = 1 << 20;

// The next word of the input, blanks and empty lines skipped.  Throws end_of_input when none
// comes, input_failed on a read error.
void read_word(std::string& word);
// After a number: takes the blanks and the line end that belong to its entry.
void finish_entry();
// After a refused word: drops the rest of its line.
void skip_rest_of_line();
// How many lines have been read from the terminal (each moved the cursor to a new line).
std::size_t lines_read();

// Waits for one key (see above).  Returns when a source of the wait loop ends the wait too.
void wait_key();
// Pauses for `ms` milliseconds, in the wait loop.
void pause(unsigned ms);

}  // namespace keyboard
}  // namespace platform
