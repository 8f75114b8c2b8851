// options: the command line of fir.
//   fir [--display=auto|window|terminal|none] [--save-plots=DIR] [--save-coefficients=DIR]
//       [--coefficient-format=text|csv|c|coe|cmsis|intel|readmemh] [--coefficient-name=IDENT]
//       [--save-response=DIR] [--quantize=B ... (quantisation_options.h)] [--help] [--version] [--]
#pragma once

// The parser knows words only: what each choice means to a display or a file is the program's
// business (program.cpp), so this module includes none of them.
#include <cstddef>
#include <string>
#include <utility>

#include "app/quantisation_options.h"
#include "app/command_words.h"
#include "formats/coefficient_formats.h"

namespace app {

// --display
enum class DisplayKind { automatic, window, terminal, none };

struct Options {
    DisplayKind display = DisplayKind::automatic;
    std::string save_dir;  // empty: plots are not saved
    std::string coefficients_dir;  // empty: coefficients are not saved
    formats::Format coefficient_format = formats::Format::text;
    std::string coefficient_name;  // empty: C arrays named after their designs
    std::string response_dir;  // empty: responses are not saved
    QuantisationOptions quantisation;  // --quantize and its companions
    bool help = false;
    bool version = false;
};

// The display a word names ("auto", "window", "terminal", "none"); false for any other word.
bool display_kind_named(const std::string& word, DisplayKind& kind);

// Parses argv.  Returns false with a one-line reason in `error` for anything it does not know.
bool parse_options(int argc, const char* const* argv, Options& options, std::string& error);

extern const char* const usage_line;  // "Usage: fir [...]", for a bad command line
extern const char* const usage_text;  // the whole --help text
const char* version_text();           // "fir 1.0.0"

}  // namespace app
