// screen: the text screen the dialogue writes on, standard output.  The dialogue's own writes go
// through std::cout (flushed after each one); this module clears the screen, sets the text
// background, keeps what has been written since the last clear so that it can be written again
// after a stop, and leaves the terminal as it was found at the end.
//
// On a terminal that takes escape sequences, a clear empties the screen with the colours in
// force; elsewhere (a pipe, a file, TERM=dumb) a clear is a form feed and colours are not written.
#pragma once

#include <string>

namespace platform {
namespace screen {

// `terminal`: standard output is a terminal; `escapes`: it takes escape sequences;
// `fixed_palette`: it has the xterm palette's fixed colours (terminal_colours.h).
void open(bool terminal, bool escapes, bool fixed_palette = false);
// Restores the colours and, on a terminal, leaves the cursor at the start of a fresh line.
void close();

void clear();
// The background of the text colours for what follows, clears included (4: red), with a
// foreground set with it that reads on it in any palette: the classic's light grey (black on
// the light backgrounds).
void background(int colour);
// Text the terminal has shown that did not go through std::cout: the echo of a typed line.
void echoed(const std::string& text);
// Writes the screen again (after the program was stopped and resumed).
void redraw();
// Whether standard output can no longer be written (a closed pipe, a full disk).
bool broken();

}  // namespace screen
}  // namespace platform
