// help_text: what fir says about its own command line: the short usage shown after a refused
// command line, and the whole --help text, for each face.
#pragma once

#include <string>

#include "app/command_line.h"

namespace app {

// The short usage shown after a refused command line.
std::string usage_of(Face face);
// The whole --help text.
std::string help_of(Face face);

}  // namespace app
