// coefficient_reader: one line reader for the line forms and COE, and nlohmann::json for JSON,
// whose positions of values are found again by a small scan of the array (the parser keeps none).
#include "formats/coefficient_reader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/system/messages.h"

namespace formats {

namespace {

std::string trimmed(const std::string& s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) a++;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) b--;
    return s.substr(a, b - a);
}

std::string lower(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A finite decimal number, the whole of `text`.
bool number(const std::string& text, double& v)
{
    const char* first = text.c_str();
    const char* last = first + text.size();
    if (first < last && *first == '+') {
        first++;
        if (first < last && *first == '-') return false;  // "+-0.5": one sign at most
    }
    if (first == last || *first == '+') return false;
    const auto r = std::from_chars(first, last, v);
    return r.ec == std::errc() && r.ptr == last && std::isfinite(v);
}

// A field of the file as a message quotes it: at most 40 bytes of it, quoted as names are
// (control characters and bytes that are not UTF-8 escaped), so that a file cannot write to the
// terminal through a message.
std::string shown(const std::string& field)
{
    if (field.size() <= 40) return platform::quoted_name_always(field);
    return platform::quoted_name_always(field.substr(0, 40)) + "...";
}

// The parser's own words about a text, which quote a piece of it: printable ASCII only, every
// other byte as \xHH, at most 80 bytes.
std::string printable(const std::string& s)
{
    std::string out;
    for (unsigned char c : s.substr(0, 80)) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return s.size() > 80 ? out + "..." : out;
}

bool all_digits(const std::string& s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The lines of `text` one at a time, without a copy of the whole: a file of a million blank
// lines is not a million strings.
class Lines {
public:
    explicit Lines(const std::string& text) : text_(text) {}
    // The next line (without its '\n') and its number from 1; false after the last.
    bool next(std::string& line, int& number)
    {
        if (at_ > text_.size()) return false;
        std::size_t end = text_.find('\n', at_);
        if (end == std::string::npos) end = text_.size();
        line.assign(text_, at_, end - at_);
        at_ = end + 1;
        number = ++number_;
        return true;
    }

private:
    const std::string& text_;
    std::size_t at_ = 0;
    int number_ = 0;
};

// The same lines for a range-for: `for (const std::string& line : lines_of(text))`, one line
// held at a time.
class LineRange {
public:
    explicit LineRange(const std::string& text) : text_(text) {}
    class iterator {
    public:
        iterator(const std::string* text, bool done) : lines_(*text), done_(done) { if (!done_) ++*this; }
        const std::string& operator*() const { return line_; }
        iterator& operator++()
        {
            int number = 0;
            done_ = !lines_.next(line_, number);
            return *this;
        }
        bool operator!=(const iterator& other) const { return done_ != other.done_; }

    private:
        Lines lines_;
        std::string line_;
        bool done_;
    };
    iterator begin() const { return iterator(&text_, false); }
    iterator end() const { return iterator(&text_, true); }

private:
    const std::string& text_;
};
LineRange lines_of(const std::string& text) { return LineRange(text); }

// The headers of the CSV files the program writes and documents (index,coefficient;
// index,quantized) and of one column ("coefficient").  Nothing else is taken for a header.
bool is_documented_header(const std::string& line)
{
    std::string s;
    for (char c : line)
        if (!std::isspace(static_cast<unsigned char>(c))) s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s == "index,coefficient" || s == "index,quantized" || s == "coefficient" || s == "quantized";
}

bool fail(ReadProblem& p, int line, std::string message)
{
    p.line = line;
    p.message = std::move(message);
    return false;
}

bool add(std::vector<double>& taps, double v, int line, ReadProblem& p)
{
    if (taps.size() >= max_read_taps) return fail(p, line, "more than " + std::to_string(max_read_taps) + " coefficients");
    taps.push_back(v);
    return true;
}

// A line without its comment (from `mark` on) and its blanks.
std::string without_comment(const std::string& line, char mark) { return trimmed(line.substr(0, line.find(mark))); }

int line_at(const std::string& text, std::size_t byte)
{
    byte = std::min(byte, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(byte), '\n'));
}

// The line of element `wanted` of the array whose '[' is at `open`: a scan that skips strings
// and nested values.
int element_line(const std::string& text, std::size_t open, std::size_t wanted)
{
    std::size_t element = 0;
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = open + 1; i < text.size(); i++) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') i++;
            else if (c == '"') in_string = false;
            continue;
        }
        if (element == wanted && depth == 0 && !std::isspace(static_cast<unsigned char>(c))) return line_at(text, i);
        if (c == '"') in_string = true;
        else if (c == '[' || c == '{') depth++;
        else if ((c == ']' || c == '}') && depth > 0) depth--;
        else if (c == ',' && depth == 0) element++;
    }
    return 0;
}

// Where the "coefficients" array of the top-level object opens (its '['); the text's first
// '[' for a bare array.
std::size_t array_start(const std::string& text, bool bare)
{
    if (bare) return text.find('[');
    int depth = 0;
    bool in_string = false;
    std::size_t key_start = 0;
    for (std::size_t i = 0; i < text.size(); i++) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') i++;
            else if (c == '"') {
                in_string = false;
                if (depth == 1 && text.compare(key_start, i - key_start, "coefficients") == 0) {
                    std::size_t j = text.find_first_not_of(" \t\r\n", i + 1);
                    if (j != std::string::npos && text[j] == ':') return text.find_first_not_of(" \t\r\n", j + 1);
                }
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
            key_start = i + 1;
        } else if (c == '{' || c == '[') depth++;
        else if (c == '}' || c == ']') depth--;
    }
    return std::string::npos;
}

// A JSON value as a message shows it: a string or a small array in JSON's own form (control
// characters and every byte beyond ASCII escaped) and at most 40 bytes of it; a larger value by
// its kind.  Never the whole of what a file holds.
std::string json_excerpt(const nlohmann::json& v)
{
    bool small = !v.is_object() && (!v.is_array() || v.size() <= 4);
    if (v.is_array())
        for (const nlohmann::json& e : v) small = small && e.is_primitive();
    if (!small) return v.is_array() ? "an array of " + std::to_string(v.size()) + " values" : "an object";
    std::string text = v.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    return text.size() > 40 ? text.substr(0, 40) + "..." : text;
}

// The bounds of a JSON text, checked before it is parsed (the parser recurses once per level
// and keeps every value): its nesting, and its number of values.
constexpr int max_json_depth = 64;
constexpr std::size_t max_json_values = max_read_taps + 4096;  // the taps, and a report's members

bool json_within_bounds(const std::string& text, ReadProblem& p)
{
    int depth = 0;
    std::size_t values = 1;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); i++) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') i++;
            else if (c == '"') in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > max_json_depth)
                return fail(p, line_at(text, i), "JSON nested deeper than " + std::to_string(max_json_depth) + " levels");
        } else if (c == ']' || c == '}') {
            depth--;
        } else if (c == ',' && ++values > max_json_values) {
            return fail(p, line_at(text, i), "more than " + std::to_string(max_json_values) + " JSON values");
        }
    }
    return true;
}

bool lines_reals(const std::string& text, std::vector<double>& taps, ReadProblem& p)
{
    Lines lines(text);
    std::string raw;
    int line = 0;
    bool seen_data = false, header = false;
    while (lines.next(raw, line)) {
        std::string s = without_comment(raw, '#');
        if (s.empty()) continue;
        if (!seen_data && is_documented_header(s)) {
            seen_data = header = true;
            continue;
        }
        seen_data = true;
        const std::size_t comma = s.find(',');
        double v = 0;
        if (comma == std::string::npos) {
            if (!number(s, v)) return fail(p, line, shown(s) + " is not a number");
        } else {
            const std::string index = trimmed(s.substr(0, comma));
            const std::string value = trimmed(s.substr(comma + 1));
            // "0,5" with no header to say that it is index,coefficient: a decimal comma, as
            // likely as not.
            const bool decimal_comma = all_digits(s.substr(0, comma)) && all_digits(s.substr(comma + 1));
            if (decimal_comma && !header)
                return fail(p, line,
                            shown(s) + " is not a number: a decimal comma? use a point (" + s.substr(0, comma) + "." +
                                s.substr(comma + 1) + "); index,coefficient rows need the header \"index,coefficient\"");
            if (value.find(',') != std::string::npos)
                return fail(p, line, "more than two fields (expected a coefficient, or index,coefficient)");
            double k = 0;
            if (!number(index, k) || k != std::floor(k)) return fail(p, line, shown(index) + " is not an index");
            if (k != static_cast<double>(taps.size()))
                return fail(p, line, "index " + index + " out of order (expected " + std::to_string(taps.size()) + ")");
            if (!number(value, v)) return fail(p, line, shown(value) + " is not a number");
        }
        if (!add(taps, v, line, p)) return false;
    }
    if (taps.empty()) return fail(p, 0, "no coefficients");
    return true;
}

bool coe_reals(const std::string& text, std::vector<double>& taps, ReadProblem& p)
{
    Lines lines(text);
    bool in_data = false, done = false, radix10 = false;
    int last_line = 0;  // the last that is not blank
    std::string s;
    int line = 0;
    while (!done && lines.next(s, line)) {
        if (!trimmed(s).empty()) last_line = line;
        if (!in_data) {
            const std::size_t semi = s.find(';');
            const std::string head = lower(trimmed(s.substr(0, semi)));
            if (head.empty()) continue;
            const std::size_t eq = head.find('=');
            if (eq == std::string::npos) return fail(p, line, shown(head) + " is neither a comment nor a keyword=value");
            const std::string key = trimmed(head.substr(0, eq));
            const std::string value = trimmed(head.substr(eq + 1));
            if (key == "radix") {
                if (value != "10") return fail(p, line, "radix " + shown(value) + ": real coefficients need radix=10");
                radix10 = true;
                continue;
            }
            if (key != "coefdata") continue;  // other keywords of the format carry nothing for the taps
            if (!radix10) return fail(p, line, "coefdata before radix=10");
            in_data = true;
            s = s.substr(s.find('=') + 1);
        }
        // Values separated by commas or blanks, up to the ';' that ends them.
        const std::size_t semi = s.find(';');
        if (semi != std::string::npos) {
            s.erase(semi);
            done = true;
        }
        for (char& c : s)
            if (c == ',') c = ' ';
        std::size_t at = 0;
        while (true) {
            while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) at++;
            if (at >= s.size()) break;
            std::size_t end = at;
            while (end < s.size() && !std::isspace(static_cast<unsigned char>(s[end]))) end++;
            const std::string field = s.substr(at, end - at);
            double v = 0;
            if (!number(field, v)) return fail(p, line, shown(field) + " is not a number");
            if (!add(taps, v, line, p)) return false;
            at = end;
        }
    }
    if (!in_data) return fail(p, 0, "no coefdata= in the COE file");
    if (!done) return fail(p, last_line, "the coefdata does not end with ';'");
    if (taps.empty()) return fail(p, 0, "no coefficients");
    return true;
}

bool json_reals(const std::string& text, std::vector<double>& taps, ReadProblem& p)
{
    using nlohmann::json;
    if (!json_within_bounds(text, p)) return false;
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        const std::size_t colon = what.rfind(": ");
        return fail(p, line_at(text, e.byte ? e.byte - 1 : 0),
                    "not valid JSON (" + printable(colon == std::string::npos ? what : what.substr(colon + 2)) + ")");
    } catch (const json::exception& e) {
        // A number beyond a double ("number overflow parsing '1e400'"): the parser gives no
        // position, so the number's own text is looked for.
        const std::string what = e.what();
        const std::size_t open = what.find('\''), close = what.rfind('\'');
        std::size_t at = std::string::npos;
        if (open != std::string::npos && close > open + 1) at = text.find(what.substr(open + 1, close - open - 1));
        return fail(p, at == std::string::npos ? 0 : line_at(text, at),
                    "a number out of the range of a double" +
                        (open != std::string::npos && close > open ? " (" + printable(what.substr(open, close - open + 1)) + ")"
                                                                   : std::string()));
    }
    const bool bare = doc.is_array();
    if (!bare && !(doc.is_object() && doc.contains("coefficients") && doc["coefficients"].is_array()))
        return fail(p, 0, "a JSON coefficient file holds an array of numbers, or an object with a \"coefficients\" array");
    const json& values = bare ? doc : doc["coefficients"];
    for (std::size_t i = 0; i < values.size(); i++) {
        const json& v = values[i];
        if (!v.is_number() || !std::isfinite(v.get<double>())) {
            const int line = element_line(text, array_start(text, bare), i);
            return fail(p, line, "coefficient " + std::to_string(i) + " (" + json_excerpt(v) + ") is not a number");
        }
        if (!add(taps, v.get<double>(), line_at(text, 0), p)) return false;
    }
    if (taps.empty()) return fail(p, 0, "no coefficients");
    return true;
}

// ---- what the comments say ----

// The whole number that starts `s`, of at most 9 digits (more: -1, as is none): no overflow
// whatever the text.
long small_number(const char* s)
{
    long v = 0;
    int n = 0;
    while (std::isdigit(static_cast<unsigned char>(s[n]))) {
        if (n == 9) return -1;
        v = v * 10 + (s[n] - '0');
        n++;
    }
    return n == 0 ? -1 : v;
}

// The fixed point, the scale and the command a file's comments record; found anywhere in a
// line, whatever its comment mark.
struct Notes {
    int bits = 0, fraction_bits = -1;
    Rounding rounding = Rounding::nearest;
    bool scaled = false, scale_max = false;
    double gain = 1;
    std::string command;
};

bool digits_after(const std::string& line, const std::string& key, int& value, std::size_t from = 0)
{
    const std::size_t at = line.find(key, from);
    if (at == std::string::npos) return false;
    std::size_t i = at + key.size();
    int v = 0, n = 0;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])) && n < 9) v = v * 10 + (line[i++] - '0'), n++;
    if (n == 0) return false;
    value = v;
    return true;
}

Notes notes_of(const std::string& text)
{
    Notes n;
    for (const std::string& raw : lines_of(text)) {
        std::string line = raw;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t fixed = line.find("fixed point: ");
        if (fixed != std::string::npos && n.bits == 0) {
            const std::size_t bit = line.find("-bit signed integers", fixed);
            if (bit != std::string::npos) {
                std::size_t start = bit;
                while (start > fixed + 13 && std::isdigit(static_cast<unsigned char>(line[start - 1]))) start--;
                n.bits = static_cast<int>(std::max(0L, small_number(line.c_str() + start)));
                digits_after(line, "times 2^", n.fraction_bits, bit);
                for (Rounding r : {Rounding::nearest, Rounding::truncate, Rounding::floor, Rounding::convergent})
                    if (line.find(rounding_words(r)) != std::string::npos) n.rounding = r;
            }
        }
        const std::size_t scale = line.find("scale max: ");
        if (scale != std::string::npos) {
            n.scale_max = true;
            const std::string key = "the coefficients were multiplied by ";
            const std::size_t by = line.find(key, scale);
            if (by != std::string::npos) {
                const std::size_t start = by + key.size(), end = line.find(' ', start);
                double g = 0;
                if (number(line.substr(start, end == std::string::npos ? std::string::npos : end - start), g) && g > 0) {
                    n.gain = g;
                    n.scaled = true;
                }
            }
        }
        const std::size_t made = line.find("made by: ");
        if (made != std::string::npos && n.command.empty()) {
            std::string c = line.substr(made + 9);
            const std::size_t close = c.find(" */");
            if (close != std::string::npos) c.erase(close);
            n.command = trimmed(c);
        }
    }
    return n;
}

// The integers' format: the file's own, else the options'; false when neither says.
bool integer_format(const Notes& n, const ReadOptions& o, int& bits, int& fraction_bits)
{
    if (n.bits > 0) {
        bits = n.bits;
        fraction_bits = n.fraction_bits >= 0 ? n.fraction_bits : n.bits - 1;
        return true;
    }
    if (o.bits == 0 && o.fraction_bits < 0) return false;
    bits = o.bits > 0 ? o.bits : 32;
    fraction_bits = o.fraction_bits >= 0 ? o.fraction_bits : bits - 1;
    return true;
}

// The integers into `out`: each checked to be a whole number within B bits.
bool set_integers(const std::vector<double>& values, const std::vector<int>& lines, int bits, int fraction_bits,
                  const Notes& n, ReadTaps& out, ReadProblem& p)
{
    if (bits < min_bits || bits > max_bits)
        return fail(p, 0, "integers of " + std::to_string(bits) + " bits: fir takes 2 to 32");
    if (fraction_bits < 0 || fraction_bits > max_fraction_bits)
        return fail(p, 0, "integers times 2^" + std::to_string(fraction_bits) + ": fir takes 0 to 62 fraction bits");
    out.integers = true;
    Quantised& q = out.q;
    q.bits = bits;
    q.fraction_bits = fraction_bits;
    q.rounding = n.rounding;
    q.scaling = n.scale_max ? Scaling::max : Scaling::none;
    q.scaled = n.scaled;
    q.gain = n.scaled ? n.gain : 1;
    q.taps.clear();
    for (std::size_t i = 0; i < values.size(); i++) {
        const double v = values[i];
        const int line = i < lines.size() ? lines[i] : 0;
        if (v != std::floor(v)) return fail(p, line, "coefficient " + std::to_string(i) + " is not an integer, as " +
                                                          q_format(bits, fraction_bits) + " needs");
        if (v < static_cast<double>(q.min_integer()) || v > static_cast<double>(q.max_integer()))
            return fail(p, line, "coefficient " + std::to_string(i) + " does not fit " + std::to_string(bits) + " bits");
        q.taps.push_back(static_cast<std::int64_t>(v));
    }
    out.taps.clear();
    for (std::int64_t t : q.taps) out.taps.push_back(q.value_of(t) / q.gain);
    return true;
}

// Reals, or integers when the comments or the options give a Q format.
bool finish(const std::vector<double>& values, const std::vector<int>& lines, bool integers_anyway, const Notes& n,
            const ReadOptions& o, ReadTaps& out, ReadProblem& p)
{
    out.command = n.command;
    int bits = 0, f = -1;
    // a file of reals takes integers only when its comments say so, or when every value is a
    // whole number and --fraction-bits said their format
    bool whole = o.fraction_bits >= 0;
    for (double v : values) whole = whole && v == std::floor(v);
    const bool as_integers = integers_anyway || n.bits > 0 || whole;
    if (!as_integers || !integer_format(n, o, bits, f)) {
        if (!integers_anyway) {
            out.taps = values;
            return true;
        }
        bits = 32;  // a fixed-point format of no stated Q: Q1.31 words are what it can hold
        f = 31;
    } else if (n.bits == 0 && o.bits == 0) {
        // only F given: the narrowest word from Q1.F up that holds every integer
        bits = std::min(32, std::max(2, f + 1));
        for (double v : values)
            while (bits < 32 && (v < -std::ldexp(1.0, bits - 1) || v > std::ldexp(1.0, bits - 1) - 1)) bits++;
    }
    return set_integers(values, lines, bits, f, n, out, p);
}

bool parse_c_integer(std::string s, double& v)
{
    // "(-32767 - 1)": the most negative value of a C type
    s = trimmed(s);
    if (s.size() > 2 && s.front() == '(' && s.back() == ')') {
        const std::string inner = trimmed(s.substr(1, s.size() - 2));
        const std::size_t minus = inner.rfind(" - ");
        double a = 0, b = 0;
        if (minus == std::string::npos || !number(trimmed(inner.substr(0, minus)), a) ||
            !number(trimmed(inner.substr(minus + 3)), b))
            return false;
        v = a - b;
        return true;
    }
    return number(s, v);
}

// The line of a byte, for bytes asked in rising order: each newline counted once.
class LineCounter {
public:
    explicit LineCounter(const std::string& text) : text_(text) {}
    int at(std::size_t byte)
    {
        byte = std::min(byte, text_.size());
        if (byte < pos_) return line_at(text_, byte);
        line_ += static_cast<int>(std::count(text_.begin() + static_cast<long>(pos_), text_.begin() + static_cast<long>(byte), '\n'));
        pos_ = byte;
        return line_;
    }

private:
    const std::string& text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

// The values between the first '{' after `from` and its '}', separated by commas.
bool braced_values(const std::string& text, std::size_t from, std::vector<std::string>& fields, std::vector<int>& lines,
                   ReadProblem& p)
{
    const std::size_t open = text.find('{', from), close = text.find('}', open == std::string::npos ? from : open);
    if (open == std::string::npos || close == std::string::npos) return fail(p, 0, "no array of coefficients");
    std::size_t at = open + 1;
    LineCounter counter(text);
    while (at < close) {
        std::size_t end = text.find(',', at);
        if (end == std::string::npos || end > close) end = close;
        const std::string field = trimmed(text.substr(at, end - at));
        if (!field.empty()) {
            fields.push_back(field);
            lines.push_back(counter.at(at));
        }
        at = end + 1;
    }
    return true;
}

// A number of a #define: "#define NAME_SUFFIX 12"
bool macro_value(const std::string& text, const std::string& suffix, long& v)
{
    for (const std::string& line : lines_of(text)) {
        const std::string t = trimmed(line);
        if (t.rfind("#define ", 0) != 0) continue;
        std::stringstream in(t.substr(8));
        std::string name;
        long value = 0;
        if (!(in >> name >> value)) continue;
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            v = value;
            return true;
        }
    }
    return false;
}

// A two's-complement word of hex or binary digits, sign-extended from its digits' width
bool word_value(const std::string& field, int digit_bits, int bits, double& v)
{
    if (field.empty() || field.size() * static_cast<std::size_t>(digit_bits) > 64) return false;
    std::uint64_t w = 0;
    for (char c : field) {
        const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                      : (c >= 'a' && c <= 'f')                   ? c - 'a' + 10
                      : (c >= 'A' && c <= 'F')                   ? c - 'A' + 10
                                                                 : 99;
        if (d >= (1 << digit_bits)) return false;
        w = (w << digit_bits) | static_cast<std::uint64_t>(d);
    }
    // the word's own width is its digits'; with a known B narrower than that, the top digit's
    // spare bits are either the sign extended into them (what fir writes) or zeros (the word
    // masked to B bits, as other tools write it): both stand for the B-bit value
    const int width = static_cast<int>(field.size()) * digit_bits;
    int from = width;
    if (bits > 0 && bits < width) {
        const std::uint64_t spare = w >> bits, all = (std::uint64_t{1} << (width - bits)) - 1;
        const bool negative = (w >> (bits - 1)) & 1;
        if (spare != 0 && !(spare == all && negative)) return false;
        from = bits;
        w &= (std::uint64_t{1} << bits) - 1;
    }
    std::int64_t value = static_cast<std::int64_t>(w);
    if (from < 64 && (w >> (from - 1)) & 1) value -= static_cast<std::int64_t>(std::uint64_t{1} << from);
    v = static_cast<double>(value);
    return true;
}

}  // namespace

bool read_lines(const std::string& text, const ReadOptions& o, ReadTaps& out, ReadProblem& p)
{
    out = ReadTaps();
    std::vector<double> values;
    if (!lines_reals(text, values, p)) return false;
    // "index,quantized": the integer CSV's header
    bool integer_header = false;
    for (const std::string& line : lines_of(text)) {
        const std::string t = lower(trimmed(line));
        if (t.empty() || t[0] == '#') continue;
        integer_header = t.rfind("index,quantized", 0) == 0;
        break;
    }
    Notes n = notes_of(text);
    if (integer_header && n.bits == 0 && o.bits == 0 && o.fraction_bits < 0)
        return fail(p, 0, "the integers' format is not in the file: give --fraction-bits=F (and --quantize=B)");
    return finish(values, {}, false, n, o, out, p);
}

bool read_coe(const std::string& text, const ReadOptions& o, ReadTaps& out, ReadProblem& p)
{
    out = ReadTaps();
    int radix = 10, radix_line = 0;
    std::string radix_text = "10";
    {
        Lines lines(text);
        std::string line;
        for (int line_no = 0; lines.next(line, line_no);) {
            const std::string t = lower(trimmed(line.substr(0, line.find(';'))));
            if (t.rfind("radix", 0) == 0 && t.find('=') != std::string::npos) {
                radix_text = trimmed(t.substr(t.find('=') + 1));
                radix = static_cast<int>(small_number(radix_text.c_str()));
                if (std::to_string(radix) != radix_text) radix = -1;  // not a plain whole number
                radix_line = line_no;
            }
            if (t.rfind("coefdata", 0) == 0) break;
        }
    }
    const Notes n = notes_of(text);
    if (radix == 10) {
        std::vector<double> values;
        if (!coe_reals(text, values, p)) return false;
        return finish(values, {}, false, n, o, out, p);
    }
    if (radix != 16 && radix != 2) return fail(p, radix_line, "radix " + shown(radix_text) + ": a COE file takes 10, 16 or 2");
    const std::size_t data = lower(text).find("coefdata");
    const std::size_t eq = data == std::string::npos ? std::string::npos : text.find('=', data);
    if (eq == std::string::npos) return fail(p, 0, "no coefdata= in the COE file");
    const std::size_t end = text.find(';', eq);
    if (end == std::string::npos) return fail(p, line_at(text, text.size()), "the coefdata does not end with ';'");
    std::vector<double> values;
    std::vector<int> lines;
    std::string field;
    int bits = 0, f = -1;
    const bool known = integer_format(n, o, bits, f);
    LineCounter counter(text);
    for (std::size_t i = eq + 1; i <= end; i++) {
        const char c = text[i];
        if (c == ',' || c == ';' || std::isspace(static_cast<unsigned char>(c))) {
            if (!field.empty()) {
                double v = 0;
                if (!word_value(field, radix == 16 ? 4 : 1, known ? bits : 0, v))
                    return fail(p, counter.at(i), shown(field) + " is not a radix-" + std::to_string(radix) + " word" +
                                                      (known ? " of " + std::to_string(bits) + " bits" : std::string()));
                if (values.size() >= max_read_taps) return fail(p, counter.at(i), "too many coefficients");
                values.push_back(v);
                lines.push_back(counter.at(i));
                if (!known && radix == 2) bits = static_cast<int>(field.size());
                field.clear();
            }
            continue;
        }
        field += c;
    }
    if (values.empty()) return fail(p, 0, "no coefficients");
    if (!known) {
        bits = radix == 2 ? std::min(bits, 32) : 32;
        f = bits - 1;
    }
    out.command = n.command;
    return set_integers(values, lines, bits, f, n, out, p);
}

bool read_json(const std::string& text, const ReadOptions& o, ReadTaps& out, ReadProblem& p)
{
    out = ReadTaps();
    std::vector<double> values;
    if (!json_reals(text, values, p)) return false;
    Notes n;
    try {
        const nlohmann::json doc = nlohmann::json::parse(text);
        if (doc.is_object()) {
            if (doc.contains("command_line") && doc["command_line"].is_string()) n.command = doc["command_line"].get<std::string>();
            if (doc.contains("integers") && doc["integers"].is_array() && doc.contains("quantization") &&
                doc["quantization"].is_object()) {
                const nlohmann::json& q = doc["quantization"];
                if (q.value("bits", 0) >= 2 && q.value("bits", 0) <= 32) {
                    n.bits = q.value("bits", 0);
                    n.fraction_bits = q.value("fraction_bits", n.bits - 1);
                    rounding_named(q.value("rounding", std::string("nearest")), n.rounding);
                    n.scale_max = q.value("scale", std::string("none")) == "max";
                    const double gain = q.contains("gain") && q["gain"].is_number() ? q["gain"].get<double>() : 1.0;
                    n.scaled = n.scale_max && gain != 1;
                    n.gain = gain;
                    values.clear();
                    for (const nlohmann::json& v : doc["integers"]) {
                        if (!v.is_number_integer()) return fail(p, 0, "an \"integers\" value that is not an integer");
                        values.push_back(v.get<double>());
                    }
                    out.command = n.command;
                    return set_integers(values, {}, n.bits, n.fraction_bits, n, out, p);
                }
            }
        }
    } catch (const nlohmann::json::exception&) {
        // json_reals has read it: no second failure here
    }
    return finish(values, {}, false, n, o, out, p);
}

bool read_c(const std::string& text, const ReadOptions& o, ReadTaps& out, ReadProblem& p)
{
    out = ReadTaps();
    const std::size_t decl = text.find("static const ");
    if (decl == std::string::npos) return fail(p, 0, "no \"static const\" array of coefficients in the C header");
    std::stringstream in(text.substr(decl + 13, 40));
    std::string type;
    in >> type;
    std::vector<std::string> fields;
    std::vector<int> lines;
    if (!braced_values(text, decl, fields, lines, p)) return false;
    long length = -1;
    macro_value(text, "_LENGTH", length);
    if (length >= 0 && static_cast<std::size_t>(length) < fields.size()) fields.resize(static_cast<std::size_t>(length));
    std::vector<double> values;
    const bool integer_type = type == "int8_t" || type == "int16_t" || type == "int32_t";
    for (std::size_t i = 0; i < fields.size(); i++) {
        std::string f = fields[i];
        double v = 0;
        if (!integer_type && !f.empty() && (f.back() == 'f' || f.back() == 'F') && f.find_first_of("xX") == std::string::npos &&
            f != "INFINITY" && f != "-INFINITY")
            f.pop_back();
        // math.h's constants, as the writer puts a value that is not finite
        if (!integer_type && (f == "INFINITY" || f == "-INFINITY" || f == "NAN")) {
            values.push_back(f == "NAN" ? NAN : f[0] == '-' ? -INFINITY : INFINITY);
            continue;
        }
        if (!(integer_type ? parse_c_integer(f, v) : number(f, v)))
            return fail(p, lines[i], shown(fields[i]) + " is not a finite number");
        values.push_back(v);
    }
    if (values.empty()) return fail(p, 0, "no coefficients");
    Notes n = notes_of(text);
    long bits = 0, fraction = -1;
    if (integer_type && n.bits == 0 && macro_value(text, "_BITS", bits)) n.bits = static_cast<int>(bits);
    if (integer_type && macro_value(text, "_FRACTION_BITS", fraction)) n.fraction_bits = static_cast<int>(fraction);
    if (integer_type && n.bits == 0 && o.bits == 0 && o.fraction_bits < 0)
        return fail(p, 0, "the integers' format is not in the header: give --fraction-bits=F (and --quantize=B)");
    return finish(values, lines, integer_type, n, o, out, p);
}

bool read_cmsis(const std::string& text, const ReadOptions& o, ReadTaps& out, ReadProblem& p)
{
    out = ReadTaps();
    const std::size_t decl = text.find("static const ");
    if (decl == std::string::npos) return fail(p, 0, "no coefficient array in the CMSIS-DSP header");
    std::stringstream in(text.substr(decl + 13, 40));
    std::string type;
    in >> type;
    if (type != "q15_t" && type != "q31_t" && type != "float32_t")
        return fail(p, line_at(text, decl), "a CMSIS-DSP header holds q15_t, q31_t or float32_t, not " + shown(type));
    std::vector<std::string> fields;
    std::vector<int> lines;
    if (!braced_values(text, decl, fields, lines, p)) return false;
    long num_taps = -1;
    if (!macro_value(text, "_NUM_TAPS", num_taps) || num_taps < 1 || static_cast<std::size_t>(num_taps) > fields.size())
        return fail(p, 0, "no _NUM_TAPS that the array holds");
    // the design's N: "b[N-1] first down to b[0]", or none
    std::size_t n_taps = static_cast<std::size_t>(num_taps);
    const std::size_t first = text.find("first down to b[0]");
    if (text.find("The design has no taps") != std::string::npos) {
        n_taps = 0;
    } else if (first != std::string::npos) {
        const std::size_t open = text.rfind("b[", first);
        const long last = open == std::string::npos ? -1 : small_number(text.c_str() + open + 2);
        if (last < 0) return fail(p, 0, "the header's taps are not said (b[N-1] first)");
        n_taps = static_cast<std::size_t>(last) + 1;
    }
    if (n_taps > static_cast<std::size_t>(num_taps)) return fail(p, 0, "the header's taps do not fit its _NUM_TAPS");
    const std::size_t lead = static_cast<std::size_t>(num_taps) - n_taps;
    std::vector<double> values;
    std::vector<int> value_lines;
    for (std::size_t i = static_cast<std::size_t>(num_taps); i-- > lead;) {
        std::string f = fields[i];
        double v = 0;
        if (type == "float32_t" && (f == "INFINITY" || f == "-INFINITY" || f == "NAN")) {
            values.push_back(f == "NAN" ? NAN : f[0] == '-' ? -INFINITY : INFINITY);
            value_lines.push_back(lines[i]);
            continue;
        }
        if (type == "float32_t" && !f.empty() && (f.back() == 'f' || f.back() == 'F')) f.pop_back();
        if (!(type == "float32_t" ? number(f, v) : parse_c_integer(f, v)))
            return fail(p, lines[i], shown(fields[i]) + " is not a finite number");
        values.push_back(v);
        value_lines.push_back(lines[i]);
    }
    if (values.empty()) return fail(p, 0, "no coefficients");
    Notes n = notes_of(text);
    if (type == "float32_t") return finish(values, value_lines, false, n, o, out, p);
    if (n.bits == 0) {
        n.bits = type == "q15_t" ? 16 : 32;
        n.fraction_bits = n.bits - 1;
    }
    return finish(values, value_lines, true, n, o, out, p);
}

bool read_intel(const std::string& text, const ReadOptions& o, ReadTaps& out, ReadProblem& p)
{
    out = ReadTaps();
    std::vector<double> values;
    std::vector<int> lines;
    int data_line = 0;
    Lines all(text);
    std::string raw;
    for (int line_no = 0; all.next(raw, line_no);) {
        const std::size_t i = static_cast<std::size_t>(line_no - 1);
        const std::string s = without_comment(raw, '#');
        if (s.empty()) continue;
        if (data_line)
            return fail(p, static_cast<int>(i + 1), "a second line of coefficients (the file holds one bank, on line " +
                                                        std::to_string(data_line) + ")");
        data_line = static_cast<int>(i + 1);
        std::stringstream in(s);
        std::string field;
        while (std::getline(in, field, ',')) {
            double v = 0;
            if (!number(trimmed(field), v)) return fail(p, static_cast<int>(i + 1), shown(trimmed(field)) + " is not a number");
            if (values.size() >= max_read_taps) return fail(p, static_cast<int>(i + 1), "too many coefficients");
            values.push_back(v);
            lines.push_back(static_cast<int>(i + 1));
        }
    }
    if (values.empty()) return fail(p, 0, "no coefficients");
    return finish(values, lines, false, notes_of(text), o, out, p);
}

bool read_readmemh(const std::string& text, const ReadOptions& o, ReadTaps& out, ReadProblem& p)
{
    out = ReadTaps();
    std::vector<double> values;
    std::vector<int> lines;
    Lines all(text);
    const Notes n = notes_of(text);
    int bits = 0, f = -1;
    const bool known = integer_format(n, o, bits, f);
    std::string s;
    for (int line_no = 0; all.next(s, line_no);) {
        const std::size_t i = static_cast<std::size_t>(line_no - 1);
        const std::size_t slash = s.find("//");
        if (slash != std::string::npos) s.erase(slash);
        std::stringstream in(s);
        std::string field;
        while (in >> field) {
            if (field[0] == '@') return fail(p, static_cast<int>(i + 1), "an address (" + shown(field) + "): fir reads the words in order");
            double v = 0;
            if (!word_value(field, 4, known ? bits : 0, v))
                return fail(p, static_cast<int>(i + 1),
                            shown(field) + " is not a hex word" + (known ? " of " + std::to_string(bits) + " bits" : std::string()));
            if (values.size() >= max_read_taps) return fail(p, static_cast<int>(i + 1), "too many coefficients");
            values.push_back(v);
            lines.push_back(static_cast<int>(i + 1));
            if (!known) bits = std::max(bits, static_cast<int>(field.size()) * 4);
        }
    }
    if (values.empty()) return fail(p, 0, "no coefficients");
    if (!known) {
        bits = std::min(std::max(bits, 2), 32);
        f = bits - 1;
    }
    out.command = n.command;
    return set_integers(values, lines, bits, f, n, out, p);
}

bool read_vhdl(const std::string& text, const ReadOptions& o, ReadTaps& out, ReadProblem& p)
{
    // "constant NAME : NAME_integers := (\n 0 => v,\n ...);" and NAME_BITS, NAME_FRACTION_BITS
    out = ReadTaps();
    const std::size_t at = text.find("_integers := (");
    if (at == std::string::npos) return fail(p, 0, "no integer array in the VHDL package");
    const std::size_t end = text.find(");", at);
    std::vector<double> values;
    std::vector<int> lines;
    std::size_t i = at + 14;
    LineCounter counter(text);
    while (end != std::string::npos && i < end) {
        const std::size_t arrow = text.find("=>", i);
        if (arrow == std::string::npos || arrow > end) break;
        std::size_t stop = text.find(",\n", arrow);
        if (stop == std::string::npos || stop > end) stop = end;
        double v = 0;
        if (!parse_c_integer(text.substr(arrow + 2, stop - arrow - 2), v))
            return fail(p, counter.at(arrow), "not an integer in the VHDL package");
        if (values.size() >= max_read_taps) return fail(p, counter.at(arrow), "too many coefficients");
        values.push_back(v);
        lines.push_back(counter.at(arrow));
        i = stop + 1;
    }
    Notes n = notes_of(text);
    long length = -1;
    for (const std::string& line : lines_of(text)) {
        int v = 0;
        if (line.find("_LENGTH : natural := ") != std::string::npos && digits_after(line, ":= ", v)) length = v;
        if (line.find("_BITS : positive := ") != std::string::npos && line.find("FULL_PRECISION") == std::string::npos &&
            digits_after(line, ":= ", v))
            n.bits = v;
        if (line.find("_FRACTION_BITS : natural := ") != std::string::npos && digits_after(line, ":= ", v)) n.fraction_bits = v;
    }
    if (length >= 0 && static_cast<std::size_t>(length) < values.size()) values.resize(static_cast<std::size_t>(length));
    if (values.empty()) return fail(p, 0, "no coefficients");
    return finish(values, lines, true, n, o, out, p);
}

bool read_systemverilog(const std::string& text, const ReadOptions& o, ReadTaps& out, ReadProblem& p)
{
    // the function's "      i: return B'shXXXX;" lines, and the localparam ints
    out = ReadTaps();
    std::vector<double> values;
    std::vector<int> lines;
    Notes n = notes_of(text);
    Lines all(text);
    std::string raw;
    for (int line_no = 0; all.next(raw, line_no);) {
        const std::size_t i = static_cast<std::size_t>(line_no - 1);
        const std::string t = trimmed(raw);
        int v = 0;
        if (t.rfind("localparam int ", 0) == 0) {
            if (t.find("_FULL_PRECISION_BITS") == std::string::npos && t.find("_FRACTION_BITS") == std::string::npos &&
                t.find("_BITS = ") != std::string::npos && digits_after(t, "= ", v))
                n.bits = v;
            if (t.find("_FRACTION_BITS = ") != std::string::npos && digits_after(t, "= ", v)) n.fraction_bits = v;
        }
        const std::size_t ret = t.find(": return ");
        if (ret == std::string::npos || t.rfind("default", 0) == 0) continue;
        const std::size_t tick = t.find("'sh", ret);
        const std::size_t semi = t.find(';', ret);
        double w = 0;
        if (tick == std::string::npos || semi == std::string::npos || !word_value(t.substr(tick + 3, semi - tick - 3), 4, 0, w))
            return fail(p, static_cast<int>(i + 1), "not a signed hex word in the SystemVerilog package");
        // the word has only B bits: sign-extend from B, not from its digits
        const int bits = static_cast<int>(small_number(t.c_str() + ret + 9));
        if (bits < 2 || bits > 32) return fail(p, static_cast<int>(i + 1), "a word of " + std::to_string(bits) + " bits: fir takes 2 to 32");
        std::int64_t value = static_cast<std::int64_t>(w) & ((std::int64_t{1} << bits) - 1);
        if (bits < 64 && (value >> (bits - 1)) & 1) value -= std::int64_t{1} << bits;
        values.push_back(static_cast<double>(value));
        lines.push_back(static_cast<int>(i + 1));
    }
    if (values.empty()) return fail(p, 0, "no coefficients");
    return finish(values, lines, true, n, o, out, p);
}

std::string made_by_line(const std::string& command) { return "made by: " + command; }

const char* coefficient_form(const std::string& text, const std::string& path)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && (text[first] == '{' || text[first] == '[')) return "json";
    auto ends_with = [&](const char* e) {
        const std::size_t n = std::strlen(e);
        return path.size() >= n && path.compare(path.size() - n, n, e) == 0;
    };
    if (text.find("arm_fir_init_") != std::string::npos && text.find("_NUM_TAPS") != std::string::npos) return "cmsis";
    if (text.find("static const ") != std::string::npos && text.find('{') != std::string::npos) return "c";
    if (text.find("\npackage ") != std::string::npos || text.rfind("package ", 0) == 0) {
        if (text.find("_integers := (") != std::string::npos) return "vhdl";
        if (text.find("endpackage") != std::string::npos) return "systemverilog";
    }
    for (const std::string& line : lines_of(text)) {
        std::string s = line.substr(0, line.find(';'));
        s = lower(trimmed(s));
        if (s.rfind("radix", 0) == 0 || s.rfind("coefdata", 0) == 0) return "coe";
    }
    if (ends_with(".mem") || text.find("$readmemh") != std::string::npos) return "readmemh";
    if (text.find("one coefficient bank") != std::string::npos) return "intel";
    // Intel FIR II: the first line that is not a comment holds every coefficient, comma-separated.
    // One comma is also a row of index,coefficient (or its header): a bank of two is the file's
    // only line and starts with a number other than the index 0 (a bank whose first tap is
    // exactly 0 reads as that row).
    std::string first_data;
    int data_lines = 0;
    Lines again(text);
    std::string line;
    int line_number = 0;
    while (again.next(line, line_number)) {
        const std::string s = without_comment(line, '#');
        if (s.empty()) continue;
        if (data_lines++ == 0) first_data = s;
    }
    const auto commas = std::count(first_data.begin(), first_data.end(), ',');
    if (commas >= 2) return "intel";
    double first_value = 0;
    if (commas == 1 && data_lines == 1 && number(trimmed(first_data.substr(0, first_data.find(','))), first_value) &&
        first_value != 0)
        return "intel";
    return "text";
}

}  // namespace formats
