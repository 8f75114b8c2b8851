// coefficient_reader: one line reader for the line forms and COE, and nlohmann::json for JSON,
// whose positions of values are found again by a small scan of the array (the parser keeps none).
#include "formats/coefficient_reader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

namespace formats {

namespace {

std::string trimmed(const std::string& s)
{
    // The casts to unsigned char are needed because std::isspace is undefined for a negative char,
    // which a byte above 127 can be. An all-blank string ends with a equal to b and gives an empty
    // result.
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
    // std::from_chars takes no leading plus, so it is stepped over here. The next line then
    // refuses an empty field, a lone "+" and "++1".
    if (first < last && *first == '+') first++;
    if (first == last || *first == '+') return false;
    const auto r = std::from_chars(first, last, v);
    // All three tests are needed: ec catches text that is no number and values out of range such
    // as 1e400, ptr catches trailing characters as in "1.5x", and isfinite catches "inf" and
    // "nan", which from_chars accepts.
    return r.ec == std::errc() && r.ptr == last && std::isfinite(v);
}

std::string shown(const std::string& field)
{
    // Fields come from outside input, so a message quotes at most their first 40 characters and
    // marks the cut with dots.
    return field.size() > 40 ? "'" + field.substr(0, 40) + "...'" : "'" + field + "'";
}

// Returns false in every case, so that a reader can record the problem and give up in one return
// statement.
bool fail(ReadProblem& p, int line, std::string message)
{
    p.line = line;
    p.message = std::move(message);
    return false;
}

bool add(std::vector<double>& taps, double v, int line, ReadProblem& p)
{
    // The limit is tested before the push, so taps never grows past max_read_taps (1048576) here.
    // The count includes whatever the vector held when the reader was called.
    if (taps.size() >= max_read_taps) return fail(p, line, "more than " + std::to_string(max_read_taps) + " coefficients");
    taps.push_back(v);
    return true;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    // With <= a text that is empty or ends in a line feed still yields a last, empty line: "1\n"
    // gives "1" and "". Entry i is therefore line i + 1 of the text, which the readers rely on for
    // their messages. A carriage return stays on the line until it is trimmed.
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// A line without its comment (from `mark` on) and its blanks.
std::string without_comment(const std::string& line, char mark) { return trimmed(line.substr(0, line.find(mark))); }

int line_at(const std::string& text, std::size_t byte)
{
    // An offset past the end counts as the end. Only line feeds before the offset are counted, so
    // an offset that is itself on a line feed belongs to the line it closes.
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
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (c == '\\') i++;
            else if (c == '"') in_string = false;
            continue;
        }
        // Tested before the character changes any state, so an element that is itself a string or
        // an array is found at its opening character. In [1, [2, 3], "x"] the comma inside the
        // nested array is at depth 1 and does not count, so element 2 is the string.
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
                // Only a string directly inside the outer object counts, so a "coefficients" in a
                // nested object is passed over. The colon test then tells a key from a value: in
                // {"name": "coefficients", "coefficients": [1]} the first match is followed by a
                // comma and the scan goes on.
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

}  // namespace

bool read_lines(const std::string& text, std::vector<double>& taps, ReadProblem& p)
{
    const std::vector<std::string> lines = lines_of(text);
    bool seen_data = false;
    for (std::size_t i = 0; i < lines.size(); i++) {
        const int line = static_cast<int>(i + 1);
        const std::string s = without_comment(lines[i], '#');
        if (s.empty()) continue;
        // Only the first line with content can be a header. One that starts with inf or nan is
        // kept out of this case, so that it reaches number() and is refused instead of being
        // dropped silently as a heading.
        if (!seen_data && std::isalpha(static_cast<unsigned char>(s[0])) && lower(s).rfind("inf", 0) != 0 &&
            lower(s).rfind("nan", 0) != 0) {
            seen_data = true;  // the header row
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
            // The split is at the first comma, so a second one can only be in the value part. It
            // is caught here to give a clearer message than "not a number".
            if (value.find(',') != std::string::npos)
                return fail(p, line, "more than two fields (expected a coefficient, or index,coefficient)");
            double k = 0;
            if (!number(index, k) || k != std::floor(k)) return fail(p, line, shown(index) + " is not an index");
            // The number of taps read so far is the index that must come next: after three taps
            // the row has to start with 3. A gap, a repeat or a swapped row is thus an error, and
            // taps must be empty when the reader starts.
            if (k != static_cast<double>(taps.size()))
                return fail(p, line, "index " + index + " out of order (expected " + std::to_string(taps.size()) + ")");
            if (!number(value, v)) return fail(p, line, shown(value) + " is not a number");
        }
        if (!add(taps, v, line, p)) return false;
    }
    if (taps.empty()) return fail(p, 0, "no coefficients");
    return true;
}

bool read_coe(const std::string& text, std::vector<double>& taps, ReadProblem& p)
{
    const std::vector<std::string> lines = lines_of(text);
    bool in_data = false, done = false, radix10 = false;
    int last_line = 0;  // the last that is not blank
    // Two states share the loop: keyword lines until coefdata is seen, then value lines until a
    // ';'. Once done is set the loop stops, so lines after the one with that ';' are not looked
    // at.
    for (std::size_t i = 0; i < lines.size() && !done; i++) {
        const int line = static_cast<int>(i + 1);
        std::string s = lines[i];
        if (!trimmed(s).empty()) last_line = line;
        if (!in_data) {
            // Before the data a ';' both ends a statement and starts a comment, so everything from
            // it on is dropped: "radix=10;" leaves "radix=10", and a pure comment line leaves
            // nothing and is skipped.
            const std::size_t semi = s.find(';');
            const std::string head = lower(trimmed(s.substr(0, semi)));
            if (head.empty()) continue;
            const std::size_t eq = head.find('=');
            if (eq == std::string::npos) return fail(p, line, shown(head) + " is neither a comment nor a keyword=value");
            const std::string key = trimmed(head.substr(0, eq));
            const std::string value = trimmed(head.substr(eq + 1));
            if (key == "radix") {
                if (value != "10") return fail(p, line, "radix " + value + ": real coefficients need radix=10");
                radix10 = true;
                continue;
            }
            if (key != "coefdata") continue;  // other keywords of the format carry nothing for the taps
            // The radix must be known before the first value is read, because the values that
            // follow are parsed as decimal.
            if (!radix10) return fail(p, line, "coefdata before radix=10");
            in_data = true;
            // Cuts the original line and not head, since head has already lost its ';' and the
            // code below needs it to see the end of the data. Values on the same line, as in
            // "coefdata=0.5, 1;", are read in this same pass.
            s = s.substr(s.find('=') + 1);
        }
        // Values separated by commas or blanks, up to the ';' that ends them.
        const std::size_t semi = s.find(';');
        if (semi != std::string::npos) {
            s.erase(semi);
            done = true;
        }
        // With commas turned into blanks one splitting rule serves both separators: "0.5,-1 2"
        // gives three fields.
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
    // The order of these checks picks the message: "coefdata=" with no ';' is reported as
    // unfinished, "coefdata=;" as holding no coefficients. An unfinished file is reported at its
    // last line with content, not at the blank lines after it.
    if (!in_data) return fail(p, 0, "no coefdata= in the COE file");
    if (!done) return fail(p, last_line, "the coefdata does not end with ';'");
    if (taps.empty()) return fail(p, 0, "no coefficients");
    return true;
}

bool read_json(const std::string& text, std::vector<double>& taps, ReadProblem& p)
{
    using nlohmann::json;
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        const std::size_t colon = what.rfind(": ");
        // The parser's byte count starts at 1 and line_at wants an offset from 0; a count of 0 is
        // kept from wrapping round. This handler must stay ahead of the one for json::exception,
        // the base class, which would otherwise take syntax errors too.
        return fail(p, line_at(text, e.byte ? e.byte - 1 : 0),
                    "not valid JSON (" + (colon == std::string::npos ? what : what.substr(colon + 2)) + ")");
    } catch (const json::exception& e) {
        // A number beyond a double ("number overflow parsing '1e400'"): the parser gives no
        // position, so the number's own text is looked for.
        const std::string what = e.what();
        const std::size_t open = what.find('\''), close = what.rfind('\'');
        std::size_t at = std::string::npos;
        if (open != std::string::npos && close > open + 1) at = text.find(what.substr(open + 1, close - open - 1));
        return fail(p, at == std::string::npos ? 0 : line_at(text, at),
                    "a number out of the range of a double" +
                        (open != std::string::npos && close > open ? " (" + what.substr(open, close - open + 1) + ")" : std::string()));
    }
    const bool bare = doc.is_array();
    if (!bare && !(doc.is_object() && doc.contains("coefficients") && doc["coefficients"].is_array()))
        return fail(p, 0, "a JSON coefficient file holds an array of numbers, or an object with a \"coefficients\" array");
    // Both branches are existing json values, so the reference binds to the parsed document
    // without copying the array.
    const json& values = bare ? doc : doc["coefficients"];
    for (std::size_t i = 0; i < values.size(); i++) {
        const json& v = values[i];
        if (!v.is_number() || !std::isfinite(v.get<double>())) {
            // The text is scanned again only once a value has been refused, so a good file does
            // not pay for finding positions.
            const int line = element_line(text, array_start(text, bare), i);
            return fail(p, line, "coefficient " + std::to_string(i) + " (" + v.dump() + ") is not a number");
        }
        if (!add(taps, v.get<double>(), line_at(text, 0), p)) return false;
    }
    if (taps.empty()) return fail(p, 0, "no coefficients");
    return true;
}

bool read_intel(const std::string& text, std::vector<double>& taps, ReadProblem& p)
{
    const std::vector<std::string> lines = lines_of(text);
    // 0 means no line of coefficients has been seen yet, which works because lines are counted
    // from 1.
    int data_line = 0;
    for (std::size_t i = 0; i < lines.size(); i++) {
        const int line = static_cast<int>(i + 1);
        const std::string s = without_comment(lines[i], '#');
        if (s.empty()) continue;
        if (data_line) return fail(p, line, "a second line of coefficients (the file holds one bank, on line " +
                                                std::to_string(data_line) + ")");
        data_line = line;
        std::size_t start = 0;
        while (true) {
            const std::size_t comma = s.find(',', start);
            // The last field runs to the end of the line. A trailing comma leaves an empty last
            // field, which number() refuses, so "1,2," is an error and not a bank of two.
            const std::string field = trimmed(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            double v = 0;
            if (!number(field, v)) return fail(p, line, shown(field) + " is not a number");
            if (!add(taps, v, line, p)) return false;
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    if (taps.empty()) return fail(p, 0, "no coefficients");
    return true;
}

const char* coefficient_form(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && (text[first] == '{' || text[first] == '[')) return "json";
    // Every line is tried, because comments and other keywords may come before these two. This has
    // to come before the comma count below, or a COE file whose first line is "coefdata=1,2,3;"
    // would be taken for intel.
    for (const std::string& line : lines_of(text)) {
        std::string s = line.substr(0, line.find(';'));
        s = lower(trimmed(s));
        if (s.rfind("radix", 0) == 0 || s.rfind("coefdata", 0) == 0) return "coe";
    }
    // Intel FIR II: the first line that is not a comment holds every coefficient, comma-separated.
    // One comma is also a row of index,coefficient (or its header): a bank of two is the file's
    // only line and starts with a number other than the index 0 (a bank whose first tap is
    // exactly 0 reads as that row).
    std::string first_data;
    int data_lines = 0;
    for (const std::string& line : lines_of(text)) {
        const std::string s = without_comment(line, '#');
        if (s.empty()) continue;
        if (data_lines++ == 0) first_data = s;
    }
    const auto commas = std::count(first_data.begin(), first_data.end(), ',');
    // Two commas decide it even when more lines follow; read_intel then reports the second line. A
    // single line "0.25,0.5" goes on to the test below and is a bank of two, while "0,0.5" is
    // index 0 with the tap 0.5.
    if (commas >= 2) return "intel";
    double first_value = 0;
    if (commas == 1 && data_lines == 1 && number(trimmed(first_data.substr(0, first_data.find(','))), first_value) &&
        first_value != 0)
        return "intel";
    // A text with no data ends here too, and read_lines then reports that it has no coefficients.
    return "lines";
}

}  // namespace formats
