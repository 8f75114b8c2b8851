// comments: the comment text of the coefficient files (see comments.h).
#include "formats/comments.h"

#include <cstdio>

#include "platform/system/messages.h"

namespace formats {

namespace {

// The length of the valid UTF-8 sequence at `at` (a character of two to four bytes, no
// overlong form, no surrogate, at most U+10FFFF), or 0.
std::size_t utf8_length(const std::string& s, std::size_t at)
{
    const unsigned char c = static_cast<unsigned char>(s[at]);
    std::size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
    // The whole length is checked before the bytes after the first are read, so a character cut
    // off by the end of the string, such as E2 82 without its third byte, gives 0 and nothing past
    // the end is touched.
    if (n == 0 || at + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; k++)
        if ((static_cast<unsigned char>(s[at + k]) & 0xC0) != 0x80) return 0;
    // n is at least 2 here, so this byte exists. Four lead bytes allow only part of the usual 80
    // to BF range after them: E0 9F BF, for example, would spell U+07FF, which fits in two bytes.
    const unsigned char d = static_cast<unsigned char>(s[at + 1]);
    if (c == 0xE0 && d < 0xA0) return 0;  // overlong
    if (c == 0xED && d >= 0xA0) return 0;  // a surrogate
    if (c == 0xF0 && d < 0x90) return 0;  // overlong
    if (c == 0xF4 && d >= 0x90) return 0;  // beyond U+10FFFF
    return n;
}

void hex(std::string& out, unsigned char c)
{
    char text[8];
    // The argument is unsigned, so 0xE9 prints as \xE9; a negative char would be widened and print
    // as \xFFFFFFE9.
    std::snprintf(text, sizeof text, "\\x%02X", c);
    out += text;
}

}  // namespace

std::string comment_text(const std::string& line)
{
    std::string out;
    out.reserve(line.size());
    // The loop has no step of its own: each branch moves i past exactly the bytes it has handled.
    for (std::size_t i = 0; i < line.size();) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (c >= 0x80) {
            const std::size_t n = utf8_length(line, i);
            if (n == 0) {
                hex(out, c);
                // Only the one byte is skipped, so the bytes after it are judged afresh: E2
                // followed by "A" gives \xE2A, and the "A" is not lost.
                i++;
            } else {
                out.append(line, i, n);
                i += n;
            }
            continue;
        }
        const char next = i + 1 < line.size() ? line[i + 1] : '\0';
        if (c < 0x20 || c == 0x7F) {
            hex(out, c);
        } else if (c == '*' && next == '/') {
            out += "*\\/";
            i++;
        } else if (c == '/' && next == '*') {
            out += "/\\*";
            i++;
        } else {
            out += static_cast<char>(c);
        }
        i++;
    }
    return out;
}

std::string name_in_comment(const std::string& name)
{
    std::string out;
    // The ';' is replaced last, on the finished text, so one that the quoting adds would be
    // replaced too. Going byte by byte cannot split a character, as every byte of a longer UTF-8
    // character is 0x80 or above and ';' is 0x3B.
    for (char c : comment_text(platform::quoted_name(name))) {
        if (c == ';')
            out += "\\x3B";
        else
            out += c;
    }
    return out;
}

std::string comment_lines(const std::vector<std::string>& lines, const char* mark)
{
    std::string out;
    // The mark and the line end are added after the escaping, which would otherwise turn this "\n"
    // into \x0A.
    for (const std::string& line : lines) out += mark + comment_text(line) + "\n";
    return out;
}

}  // namespace formats
