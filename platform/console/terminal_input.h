// terminal_input: the one reader of what a terminal sends, in ECMA-48's terms.  The bytes are
// cut into tokens: a character (one byte, or a UTF-8 character of several), a lone ESC, ESC and
// a character (Alt and a key), a control sequence (CSI: ESC [ parameters intermediates final),
// a single shift (SS3: ESC O and one byte: F1 to F4, the keypad), and the control strings
// (DCS ESC P, OSC ESC ], APC ESC _, PM ESC ^, SOS ESC X) that run to ST (ESC \) or BEL.
//
// The start-up probe reads its answers with it, the keyboard reads keys with it and drops the
// answers that come late, with one rule for what an answer is (is_terminal_answer).
#pragma once

#include <cstddef>
#include <string>

namespace platform {

enum class TokenKind {
    character,  // a byte that begins no sequence, or a UTF-8 character
    escape,     // ESC alone (an Escape key; ESC ESC is one Escape, then what the second begins)
    alt,        // ESC and one character
    csi,        // ESC [ ... final
    ss3,        // ESC O and one byte
    dcs,        // ESC P ... ST
    osc,        // ESC ] ... ST or BEL
    apc,        // ESC _ ... ST
    pm,         // ESC ^ ... ST
    sos,        // ESC X ... ST
    broken,     // ESC [ with a byte that no control sequence holds: the bytes before it
};

struct Token {
    TokenKind kind = TokenKind::character;
    std::size_t length = 0;  // bytes, from where the token begins
    // False when the bytes end before the token does: more may come and complete it.  (A token
    // whose end has not come once no more will is taken as it stands: see next_token's `ended`.)
    bool complete = true;
    // CSI: where the parameter bytes begin and how many there are, and the final byte.
    // Strings: where the body begins and how long it is (without the terminator).
    std::size_t body_from = 0, body_length = 0;
    char final_byte = 0;
};

// The longest a control string or a control sequence may be; one longer is taken as complete
// where the limit falls (a terminal's answer never comes near it; a lost terminator must not
// hold every later key).
constexpr std::size_t longest_string = 4096;
constexpr std::size_t longest_sequence = 64;

// The token that begins at `from` in `bytes` (from < bytes.size()).  When `ended` is true no
// more bytes will come: an incomplete sequence is then what has come of it (ESC alone is the
// Escape key), and `complete` is false only for a sequence that was cut short.
Token next_token(const std::string& bytes, std::size_t from, bool ended = false);

// Whether `t` (complete, at `from` in `bytes`) is a terminal's answer rather than a key: every
// control string (no key sends one), the device attributes (CSI ? ... c) and the window reports
// (CSI digits t).  An answer is never the user's typing, however late it comes.
bool is_terminal_answer(const Token& t, const std::string& bytes, std::size_t from);

// Whether `t` is the answer to the device attributes (CSI ? ... c), which a terminal sends last.
inline bool is_device_attributes(const Token& t, const std::string& bytes, std::size_t from)
{
    return t.kind == TokenKind::csi && t.final_byte == 'c' && t.body_length > 0 && bytes[from + t.body_from] == '?';
}
// The parameter bytes of a control sequence, or the body of a control string.
inline std::string token_body(const Token& t, const std::string& bytes, std::size_t from)
{
    return bytes.substr(from + t.body_from, t.body_length);
}

}  // namespace platform
