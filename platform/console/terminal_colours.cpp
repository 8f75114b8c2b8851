// terminal_colours: the terminal's colours by its variables.
#include "platform/console/terminal_colours.h"

#include <cstring>
#include <string>

namespace platform {

NamedColours named_colours(const Environment& env)
{
    NamedColours c;
    const char* term = env.get("TERM");
    std::string t = term ? term : "";
    auto starts_with = [&](const char* s) { return t.compare(0, std::strlen(s), s) == 0; };
    auto ends_with = [&](const char* s) {
        std::size_t n = std::strlen(s);
        return t.size() >= n && t.compare(t.size() - n, n, s) == 0;
    };
    const char* colorterm = env.get("COLORTERM");
    c.colorterm_direct = colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0);
    c.term_direct = ends_with("-direct") || t == "xterm-kitty";
    c.xterm256 = t.find("256color") != std::string::npos || t == "xterm-kitty" || starts_with("foot") ||
                 starts_with("mlterm") || starts_with("alacritty") || starts_with("wezterm");
    c.eight = starts_with("screen") || starts_with("tmux");
    c.own_variables = env.get_set("XTERM_VERSION") || env.get_set("VTE_VERSION") || env.get_set("KONSOLE_VERSION") ||
                      env.get_set("MLTERM") || env.get_set("KITTY_WINDOW_ID");
    return c;
}

bool has_fixed_palette(const Environment& env)
{
    NamedColours c = named_colours(env);
    return c.colorterm_direct || c.term_direct || c.xterm256 || c.own_variables;
}

}  // namespace platform
