// comments: the one rule for text that goes into a coefficient file's comments (the description
// lines: the design, the file name it was read from, the quantisation), whatever the format.
// A comment's text is data, never the file's syntax: it cannot end its line, close its comment
// or start a statement, so a file name such as "x\nradix=10; coefdata=9,9,9;" or "*/ int x;"
// stays inside the comment in every format.
//   - a control character (a line break among them), DEL or a byte that is not part of valid
//     UTF-8: \xHH;
//   - "*/" and "/*" (a C block comment's end, and a nested start that compilers warn of): *\/, /\*.
// A file name in a comment is quoted first as messages quote names (platform/system/messages.h),
// and its ";" (which a COE reader may take as a statement's end) written \x3B.
#pragma once

#include <string>
#include <vector>

namespace formats {

// `line` as a comment may hold it (the rule above).
std::string comment_text(const std::string& line);

// A file name as a description line holds it, for every format.
std::string name_in_comment(const std::string& name);

// Each line as a comment line: `mark` ("# ", " * ", "; ", "// "), its text by the rule, a line end.
std::string comment_lines(const std::vector<std::string>& lines, const char* mark);

}  // namespace formats
