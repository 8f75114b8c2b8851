// transcript: small helpers for reading what the program wrote: counting a text in it, and
// showing its control characters so that a failing transcript can be read.
#pragma once

#include <cstddef>
#include <string>

namespace fir_test {

// How often `needle` stands in `haystack` (overlapping occurrences counted).
inline std::size_t count(const std::string& haystack, const std::string& needle)
{
    std::size_t n = 0;
    for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) n++;
    return n;
}

// `s` with its control characters spelled out; a line end also breaks the line.
inline std::string visible(const std::string& s)
{
    static const char hex[] = "0123456789abcdef";
    std::string v;
    for (unsigned char c : s) {
        if (c == '\n') v += "\\n\n";
        else if (c == '\f') v += "\\f";
        else if (c == '\t') v += "\\t";
        else if (c == '\r') v += "\\r";
        else if (c == '\x1b') v += "\\e";
        else if (c < 0x20 || c >= 0x7f) v += std::string("\\x") + hex[c >> 4] + hex[c & 15];
        else v += static_cast<char>(c);
    }
    return v;
}

// The last `n` bytes of `s`, made visible, for failure messages about long outputs.
inline std::string tail(const std::string& s, std::size_t n = 300)
{
    return visible(s.size() > n ? s.substr(s.size() - n) : s);
}

}  // namespace fir_test
