// command_record: the command line a file records having made it, as one line of shell words
// (what a user can paste again), and those words read back for fir verify.
//   quoted:  a word of letters, digits and _./=,:+-@% stays as it is; any other in single quotes
//            ('\'' for a quote); one with a control character in $'...' with \n, \t, \xHH.
#pragma once

#include <string>
#include <vector>

namespace app {

// "fir design lowpass --taps=21 '--cutoff=0.3'": the words joined by spaces, each quoted.
std::string shell_line(const std::vector<std::string>& words);
// The words of such a line; false when a quote is not closed.
bool shell_words(const std::string& line, std::vector<std::string>& words);

}  // namespace app
