// terminal_colours: what the environment's variables say of the terminal's colours (TERM,
// COLORTERM, the variables terminals set for themselves).  The console takes its text colours
// from it, and the terminal display's traits (terminal_traits.h) add the terminal's answers.
#pragma once

#include "platform/system/environment.h"

namespace platform {

struct NamedColours {
    bool colorterm_direct = false;  // COLORTERM=truecolor or 24bit
    bool term_direct = false;       // TERM=*-direct, xterm-kitty
    bool xterm256 = false;       // TERM=*256color*, and the terminals known to have 256 colours
    bool eight = false;          // TERM=screen*, tmux*: the multiplexers' entries of 8 colours
    bool own_variables = false;  // variables only xterm and its kin set (not inherited past a multiplexer)
};
NamedColours named_colours(const Environment& env);

// Whether the terminal has the xterm palette's 240 fixed colours (16 to 255), which are the same
// whatever the terminal's palette of 16 is: true colour, 256 colours, or a terminal known by its
// own variables.
bool has_fixed_palette(const Environment& env);

}  // namespace platform
