// number_text: the shortest round-trip forms of std::to_chars, and inf and nan for the values
// that are not finite.
#include "platform/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace platform {

namespace {

// inf, -inf or nan (a NaN's sign and payload carry nothing a reader could use); the end, or
// nullptr when v is finite.
template <typename T>
char* put_non_finite(char* at, T v)
{
    const char* word = std::isnan(v) ? "nan" : !std::isinf(v) ? nullptr : v < 0 ? "-inf" : "inf";
    if (!word) return nullptr;
    for (; *word; ++word) *at++ = *word;
    return at;
}

template <typename T>
char* put(char* at, T v)
{
    if (char* end = put_non_finite(at, v)) return end;
    return std::to_chars(at, at + number_room, v).ptr;
}

}  // namespace

char* put_shortest(char* at, float v) { return put(at, v); }
char* put_shortest(char* at, double v) { return put(at, v); }

char* put_plain_decimal(char* at, float v)
{
    if (char* end = put_non_finite(at, v)) return end;
    // The fixed form is at most 48 characters (the smallest subnormal), so ".0" fits too.
    char* end = std::to_chars(at, at + number_room - 2, v, std::chars_format::fixed).ptr;
    if (std::find(at, end, '.') == end) {
        *end++ = '.';
        *end++ = '0';
    }
    return end;
}

std::string shortest_text(float v)
{
    char buf[number_room];
    return std::string(buf, put_shortest(buf, v));
}

std::string shortest_text(double v)
{
    char buf[number_room];
    return std::string(buf, put_shortest(buf, v));
}

std::string plain_decimal_text(float v)
{
    char buf[number_room];
    return std::string(buf, put_plain_decimal(buf, v));
}

}  // namespace platform
