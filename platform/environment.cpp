// environment: the process's environment variables and terminals, read once (see environment.h).
#include "platform/environment.h"

#include <unistd.h>

#include <cstring>

extern char** environ;

namespace platform {

const char* Environment::get(const char* name) const
{
    std::size_t n = std::strlen(name);
    for (const std::string& v : variables)
        if (v.size() > n && v.compare(0, n, name) == 0 && v[n] == '=') return v.c_str() + n + 1;
    return nullptr;
}

const char* Environment::get_set(const char* name) const
{
    const char* v = get(name);
    return v && *v ? v : nullptr;
}

char** Environment::envp() const
{
    pointers_.clear();
    for (const std::string& v : variables) pointers_.push_back(const_cast<char*>(v.c_str()));
    pointers_.push_back(nullptr);
    return pointers_.data();
}

Environment actual_environment()
{
    Environment env;
    env.stdin_is_terminal = isatty(0) != 0;
    env.stdout_is_terminal = isatty(1) != 0;
    for (char** e = environ; e && *e; e++) env.variables.emplace_back(*e);
    return env;
}

Environment make_environment(const std::vector<std::pair<std::string, std::string>>& variables,
                             bool stdout_is_terminal, bool stdin_is_terminal)
{
    Environment env;
    env.stdout_is_terminal = stdout_is_terminal;
    env.stdin_is_terminal = stdin_is_terminal;
    for (const auto& v : variables) env.variables.push_back(v.first + "=" + v.second);
    return env;
}

}  // namespace platform
