// terminal_traits: the tables (see terminal_traits.h).
#include "platform/displays/terminal/terminal_traits.h"

#include <cstring>
#include <string>

#include "platform/displays/terminal/chafa_library.h"
#include "platform/console/terminal_colours.h"
#include "platform/displays/terminal/terminal_probe.h"

namespace platform {

namespace {

// The facts the tables look at, gathered once.
struct Facts {
    bool dumb = false;         // TERM=dumb: no escape sequences
    bool multiplexer = false;  // inside tmux or GNU screen: the variables may be the outer terminal's
    bool asked = false, answered = false, sixel = false, kitty = false;
    // What chafa's terminal database makes of the variables.
    bool named_kitty = false, named_iterm2 = false, named_sixel = false;
    bool colorterm_direct = false;  // COLORTERM=truecolor or 24bit
    bool term_direct = false;       // TERM=*-direct, xterm-kitty
    bool term_256 = false;          // TERM=*256color*, and the terminals known to have 256 colours
    bool term_8 = false;            // TERM=screen*, tmux*: the multiplexers' entries of 8 colours
    bool xterm_itself = false;      // variables only xterm and its kin set (not inherited past a multiplexer)
};

Facts facts_of(const Surroundings& s)
{
    const Environment& env = s.env;
    Facts f;
    const char* term = env.get("TERM");
    f.dumb = term && std::strcmp(term, "dumb") == 0;
    f.multiplexer = inside_multiplexer(env);
    f.asked = s.answers.asked;
    f.answered = s.answers.answered;
    f.sixel = s.answers.sixel;
    f.kitty = s.answers.kitty_graphics;
    std::string no_library;  // without libchafa the terminal display cannot open anyway
    if (load_chafa(no_library)) {
        ChafaTermInfo* info = chafa().term_db_detect(chafa().term_db_get_default(), env.envp());
        f.named_kitty = chafa().term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
        f.named_iterm2 = chafa().term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE);
        f.named_sixel = chafa().term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS);
        chafa().term_info_unref(info);
    }
    NamedColours named = named_colours(env);
    f.colorterm_direct = named.colorterm_direct;
    f.term_direct = named.term_direct;
    f.term_256 = named.xterm256;
    f.term_8 = named.eight;
    f.xterm_itself = named.own_variables;
    return f;
}

struct GraphicsRow {
    const char* name;
    bool (*applies)(const Facts&);
    TerminalGraphics graphics;
};

using G = TerminalGraphics;

// The answers come from the terminal the output really goes to (inside a multiplexer, from the
// multiplexer, which answers for what it passes on); the variables may belong to another one.
// So the answers decide when there are any, and inside a multiplexer nothing else does.
const GraphicsRow graphics_table[] = {
    {"TERM=dumb takes no escape sequences", [](const Facts& f) { return f.dumb; }, G::none},
    {"kitty answered its graphics query", [](const Facts& f) { return f.kitty; }, G::kitty},
    {"the device attributes name sixel", [](const Facts& f) { return f.sixel; }, G::sixel},
    {"inside tmux or screen, pixels only where the answers show them", [](const Facts& f) { return f.multiplexer; }, G::symbols},
    {"answered, and iTerm2 by its variables (it has no query)", [](const Facts& f) { return f.answered && f.named_iterm2; }, G::iterm2},
    {"answered without pixel graphics", [](const Facts& f) { return f.answered; }, G::symbols},
    {"asked but not answered in time: no pixels that might stay blank", [](const Facts& f) { return f.asked; }, G::symbols},
    {"not asked: kitty by its variables", [](const Facts& f) { return f.named_kitty; }, G::kitty},
    {"not asked: iTerm2 by its variables", [](const Facts& f) { return f.named_iterm2; }, G::iterm2},
    {"not asked: sixel by its variables", [](const Facts& f) { return f.named_sixel; }, G::sixel},
    {"symbols", [](const Facts&) { return true; }, G::symbols},
};

struct ColourRow {
    const char* name;
    bool (*applies)(const Facts&);
    ColourDepth colours;
};

using C = ColourDepth;

const ColourRow colour_table[] = {
    {"TERM=dumb takes no escape sequences", [](const Facts& f) { return f.dumb; }, C::none},
    {"COLORTERM names true colour", [](const Facts& f) { return f.colorterm_direct; }, C::direct},
    {"kitty answered: true colour", [](const Facts& f) { return f.kitty; }, C::direct},
    {"TERM names direct colour", [](const Facts& f) { return f.term_direct; }, C::direct},
    {"TERM names 256 colours", [](const Facts& f) { return f.term_256; }, C::xterm256},
    {"the terminal's own variables: 256 colours whatever TERM says",
     [](const Facts& f) { return f.xterm_itself && !f.multiplexer; }, C::xterm256},
    {"TERM names a multiplexer's entry of 8 colours", [](const Facts& f) { return f.term_8; }, C::ansi8},
    {"the 16 ANSI colours", [](const Facts&) { return true; }, C::ansi16},
};

}  // namespace

TerminalTraits terminal_traits(const Surroundings& s)
{
    Facts f = facts_of(s);
    TerminalTraits t;
    for (const GraphicsRow& row : graphics_table)
        if (row.applies(f)) {
            t.graphics = row.graphics;
            t.graphics_row = row.name;
            break;
        }
    for (const ColourRow& row : colour_table)
        if (row.applies(f)) {
            t.colours = row.colours;
            t.colours_row = row.name;
            break;
        }
    t.ascii_only = !s.env.utf8();
    const TerminalAnswers& a = s.answers;
    t.cell_width = a.cell_width;
    t.cell_height = a.cell_height;
    if ((t.cell_width <= 0 || t.cell_height <= 0) && a.window_width > 0 && a.columns > 0 && a.rows > 0) {
        t.cell_width = a.window_width / a.columns;
        t.cell_height = a.window_height / a.rows;
    }
    return t;
}

}  // namespace platform
