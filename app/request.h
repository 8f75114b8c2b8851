// request: what a command line asks for, checked once across its options, in the words of the
// layers that do it.  Each check knows the option it is about and names it; the design's own
// checks (methods::design_problem) say which parameter is at fault, and that picks the option.
#pragma once

#include <string>
#include <vector>

#include "app/command_line.h"
#include "formats/coefficient_formats.h"
#include "formats/fixed_point.h"
#include "methods/window_design.h"
#include "platform/displays/display_choice.h"

namespace app {

// The checks of the fixed point across its options, for a run that writes `format`, named by
// the option `format_option` ("--format", "--coefficient-format"): one line naming the option,
// or "".
std::string quantisation_problem(const CommandLine& line, formats::Format format, const char* format_option);

// The classic's run: its display, its files and their fixed point.
struct ClassicRequest {
    platform::DisplayKind display = platform::DisplayKind::automatic;
    std::string save_plots, save_coefficients, save_response;
    formats::Format coefficient_format = formats::Format::text;
    std::string coefficient_name;
    formats::Quantisation quantisation;
};
bool classic_request(const CommandLine& line, ClassicRequest& request, std::string& error);

// fir design and fir analyse.
struct SubcommandRequest {
    bool design = true;                // fir design; false: fir analyse
    methods::DesignRequest filter;     // design: what to design, the cutoffs as fractions of Nyquist
    std::vector<double> cutoffs_given; // design: as typed (Hz with a sample rate)
    std::string input = "-";           // analyse: the file read, "-" standard input
    std::vector<std::string> more_inputs;  // analyse: further files, in the picture and the figures
    double sample_rate = 0;            // Hz; 0: none given
    formats::Format format = formats::Format::text;  // --format, else the output's extension, else text
    std::string output;                // "" or "-": standard output
    std::string name;                  // the C name: --name, else made from the output's name
    formats::CType c_type = formats::CType::float_type;
    formats::Quantisation quantisation;
    std::string response, plot;        // "": not written
    int points = 4097;
    bool show = false;
    platform::DisplayKind display = platform::DisplayKind::automatic;
    // the picture: its file's kind, size, panels and ranges (frequencies as fractions of Nyquist)
    picture::FileKind plot_kind = picture::FileKind::png;
    int plot_width = 640, plot_height = 480;
    std::vector<picture::View> views{picture::View::magnitude};
    double db_low = NAN, db_high = NAN;
    double frequency_low = NAN, frequency_high = NAN;
    bool log_frequency = false;
    std::vector<double> stopband_edges;  // fractions of Nyquist, rising
};
bool subcommand_request(const CommandLine& line, SubcommandRequest& request, std::string& error);

}  // namespace app
