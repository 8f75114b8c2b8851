// command_record: quoting and unquoting of the recorded command line.
#include "app/command_record.h"

#include <cctype>

namespace app {

namespace {

bool plain(const std::string& w)
{
    if (w.empty()) return false;
    for (char c : w)
        if (!std::isalnum(static_cast<unsigned char>(c)) && std::string("_./=,:+-@%").find(c) == std::string::npos) return false;
    return true;
}

std::string quoted(const std::string& w)
{
    if (plain(w)) return w;
    bool control = false;
    for (char c : w) control = control || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    if (!control) {
        std::string out = "'";
        for (char c : w) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    }
    std::string out = "$'";
    for (char c : w) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\\' || c == '\'') out += std::string("\\") + c;
        else if (u < 0x20 || u == 0x7f) {
            const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else out += c;
    }
    return out + "'";
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string shell_line(const std::vector<std::string>& words)
{
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : " ") + quoted(w);
    return out;
}

bool shell_words(const std::string& line, std::vector<std::string>& words)
{
    words.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) i++;
        if (i >= line.size()) break;
        std::string w;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            if (line[i] == '\'') {
                const std::size_t close = line.find('\'', i + 1);
                if (close == std::string::npos) return false;
                w += line.substr(i + 1, close - i - 1);
                i = close + 1;
            } else if (line[i] == '$' && i + 1 < line.size() && line[i + 1] == '\'') {
                i += 2;
                bool closed = false;
                while (i < line.size()) {
                    const char c = line[i];
                    if (c == '\'') {
                        closed = true;
                        i++;
                        break;
                    }
                    if (c == '\\' && i + 1 < line.size()) {
                        const char e = line[i + 1];
                        if (e == 'n') w += '\n', i += 2;
                        else if (e == 't') w += '\t', i += 2;
                        else if (e == 'x' && i + 3 < line.size() && hex_digit(line[i + 2]) >= 0 && hex_digit(line[i + 3]) >= 0) {
                            w += static_cast<char>(hex_digit(line[i + 2]) * 16 + hex_digit(line[i + 3]));
                            i += 4;
                        } else w += e, i += 2;
                        continue;
                    }
                    w += c;
                    i++;
                }
                if (!closed) return false;
            } else if (line[i] == '\\' && i + 1 < line.size()) {
                w += line[i + 1];
                i += 2;
            } else {
                w += line[i++];
            }
        }
        words.push_back(w);
    }
    return true;
}

}  // namespace app
