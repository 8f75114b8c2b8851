// text_pieces: comments, shortest reals and C constants, for every writer of formats/.
#include "formats/text_pieces.h"

#include <cmath>

#include "platform/encode/number_text.h"

namespace formats {

std::string commented(const std::vector<std::string>& lines, const char* mark)
{
    std::string out;
    // The mark goes in once per entry, so an entry with an embedded line break would leave its
    // second line unmarked.
    for (const std::string& line : lines) out += mark + line + "\n";
    return out;
}

void append_shortest(std::string& out, double v, bool single)
{
    char buf[platform::number_room];
    // The cast picks the float overload: 0.1 stays 0.1, where the same float widened to double
    // would need many more digits.
    out.append(buf, single ? platform::put_shortest(buf, static_cast<float>(v)) : platform::put_shortest(buf, v));
}

std::string c_constant(double v, bool single)
{
    const double value = single ? static_cast<double>(static_cast<float>(v)) : v;
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INFINITY" : "INFINITY";
    std::string text = single ? platform::shortest_text(static_cast<float>(v)) : platform::shortest_text(v);
    // A whole number such as 3 becomes 3.0, since the suffix alone would give 3f, which is not
    // valid C.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return single ? text + "f" : text;
}

}  // namespace formats
