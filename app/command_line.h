// command_line: the one command line of fir, for the classic and the subcommands alike:
//   fir [OPTIONS]                    the classic dialogue
//   fir design TYPE [OPTIONS]        a filter designed
//   fir analyse|analyze [FILE|-] [OPTIONS]   the taps of a file analysed
// One table of options (command_line.cpp): each row its name, its short form, the faces that
// have it, whether it takes a value, what that value must be, and what it sets.  The values
// become the lower layers' own words at once (platform's display kind, formats' format and
// fixed point, methods' filter type and window).  Every message names the option as the user
// typed it; `--` ends the options; `--name=VALUE` and `--name VALUE` are the same.
//
// Parsing checks each option's value alone.  What the options mean together (a design's type
// and cutoffs, the fixed point with its format) is the request's business (request.h).
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "formats/coefficient_formats.h"
#include "formats/fixed_point.h"
#include "methods/window_design.h"
#include "picture/plot.h"
#include "platform/displays/display_choice.h"

namespace app {

enum class Face { classic, design, analyse };

// What the command line says.
struct CommandLine {
    Face face = Face::classic;
    bool help = false, version = false;
    platform::DisplayKind display = platform::DisplayKind::automatic;
    formats::Quantisation quantisation;  // --quantize and its companions
    // which companions of --quantize were given: without it they are refused
    bool fraction_bits_given = false, rounding_given = false, scale_given = false, coe_radix_given = false;

    // the classic
    std::string save_plots, save_coefficients, save_response;  // directories; empty: not saved
    formats::Format coefficient_format = formats::Format::text;
    std::string coefficient_name;  // empty: C arrays named after their designs

    // fir design
    bool have_type = false, have_taps = false, have_cutoff = false;
    methods::FilterType type = methods::FilterType::lowpass;
    int taps = 0;
    std::vector<double> cutoffs;  // as typed (Hz with a sample rate)
    methods::Window window;
    bool scale = true;

    // fir analyse
    std::string input = "-";  // the file read; "-" standard input
    bool have_input = false;
    std::vector<std::string> more_inputs;  // the files after the first, overlaid in the plot

    // both subcommands
    double sample_rate = 0;  // Hz; 0: none given
    std::string output, name, response, plot;
    formats::Format format = formats::Format::text;
    bool have_format = false;
    formats::CType c_type = formats::CType::float_type;
    int points = 4097;
    bool show = false;
    // the designer's picture
    int plot_width = 640, plot_height = 480;
    std::vector<picture::View> views;        // empty: the magnitude alone
    double db_low = NAN, db_high = NAN;      // --db-range; nan: chosen from the figures
    double frequency_low = NAN, frequency_high = NAN;  // --frequency-range, as typed
    bool log_frequency = false;
    std::vector<double> stopband;            // --stopband's edges, as typed
    bool have_stopband = false;
};

// Parses argv.  False with one line naming the option (as typed) in `error`.  The face is set
// from argv[1] before anything else is read, so that the usage to show is known.
bool parse_command_line(int argc, const char* const* argv, CommandLine& line, std::string& error);

// "fir", "fir design", "fir analyse": the command as messages name it.
const char* command_name(Face face);
const char* version_text();  // "fir 1.0.0"

}  // namespace app
