// text_pieces: what every coefficient file's text is made of, so that the writers of the text
// formats and of the tool chains' files say a comment, a real tap and a C constant alike.
#pragma once

#include <string>
#include <vector>

namespace formats {

// Each line behind `mark` ("# ", "; ", " * ", "// ") and ended by a line end.
std::string commented(const std::vector<std::string>& lines, const char* mark);
// The shortest text of v that reads back to it, or to its float when `single`; appended, for
// the writers of large files.
void append_shortest(std::string& out, double v, bool single);
// A constant of C: a point or an exponent, and f for a float (`single`: v rounded to float);
// math.h's INFINITY and NAN for values that are not finite.
std::string c_constant(double v, bool single);

}  // namespace formats
