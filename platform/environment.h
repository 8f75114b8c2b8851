// environment: what the program knows of the world it runs in, read once at start-up and handed
// as one value to what decides from it (the choice of a display, the kind of terminal), so that
// a test can describe any world in a few lines.  Only this module reads the process's
// environment variables and asks which standard streams are terminals.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Which display servers answer (see display_server_probe.h).
struct DisplayServers {
    bool x11 = false;      // the X server named by DISPLAY
    bool wayland = false;  // the Wayland compositor named by WAYLAND_DISPLAY
    std::string why;       // when neither answers: why not, e.g. "the X display :5 does not answer"
};

struct Environment {
    bool stdin_is_terminal = false;
    bool stdout_is_terminal = false;
    std::vector<std::string> variables;  // NAME=VALUE, as in environ
    // Asked of the servers when first needed (display_servers()), not at start-up: only a
    // window needs them, and a server that never answers costs a second.
    mutable std::optional<DisplayServers> display_servers;

    // The value of a variable; nullptr when it is unset.
    const char* get(const char* name) const;
    // A non-empty value, or nullptr.
    const char* get_set(const char* name) const;
    // NAME=VALUE entries ending in a null pointer, for libraries that take an environment
    // (chafa's terminal database).  Valid while this value lives and is not changed.
    char** envp() const;

    Environment() = default;
    Environment(const Environment& o)
        : stdin_is_terminal(o.stdin_is_terminal), stdout_is_terminal(o.stdout_is_terminal), variables(o.variables),
          display_servers(o.display_servers) {}
    Environment& operator=(const Environment& o)
    {
        stdin_is_terminal = o.stdin_is_terminal;
        stdout_is_terminal = o.stdout_is_terminal;
        variables = o.variables;
        display_servers = o.display_servers;
        pointers_.clear();
        return *this;
    }

private:
    mutable std::vector<char*> pointers_;
};

// This process's environment.
Environment actual_environment();
// An environment of the given variables (tests): NAME, VALUE pairs.
Environment make_environment(const std::vector<std::pair<std::string, std::string>>& variables,
                             bool stdout_is_terminal, bool stdin_is_terminal = false);

}  // namespace platform
