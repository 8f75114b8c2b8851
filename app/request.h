// request: what a command line asks for, checked once across its options, in the words of the
// layers that do it.  A refusal is a kind and the option it is about (each check knows its
// option; the design's own check says which parameter is at fault, and that picks the option),
// put into words in one place (message_of).
#pragma once

#include <string>
#include <vector>

#include "app/command_line.h"
#include "formats/coefficient_formats.h"
#include "formats/fixed_point.h"
#include "methods/firls.h"
#include "methods/frequency_sampling.h"
#include "methods/minimum_phase.h"
#include "methods/remez.h"
#include "methods/tolerances.h"
#include "methods/window_design.h"
#include "platform/displays/display_choice.h"

namespace app {

// Why a command line cannot run: what kind of refusal, the option it is about (as the messages
// name it: "--taps", "--format=readmemh", "the type"), and what completes the sentence.
struct RequestError {
    enum class Kind {
        none,
        missing,            // "--taps is missing: the number of taps, 1 to 65535"
        takes,              // "--cutoff takes fractions of Nyquist ..."
        design,             // the design's own check, its fault's option: "--taps: a highpass ..."
        needs_quantize,     // "--rounding needs --quantize=B"
        integers_only,      // "--format=readmemh holds integers: it needs --quantize=B"
        fraction_bits,      // "--fraction-bits must be less than the --quantize word length (16) ..."
        needs_vectors,      // "--stimulus needs --vectors=DIR"
    };
    Kind kind = Kind::none;
    std::string option;
    std::string detail;
};

// The one line a refusal is said in.
std::string message_of(const RequestError& error);

// The classic's run: its display, its files and their fixed point.
struct ClassicRequest {
    platform::DisplayKind display = platform::DisplayKind::automatic;
    std::string save_plots, save_coefficients, save_response;
    formats::Format coefficient_format = formats::Format::text;
    std::string coefficient_name;
    formats::Quantisation quantisation;
};
bool classic_request(const CommandLine& line, ClassicRequest& request, RequestError& error);

// fir design and fir analyse.
struct SubcommandRequest {
    bool design = true;                // fir design; false: fir analyse
    methods::DesignRequest filter;     // design: what to design, the cutoffs as fractions of Nyquist
    std::vector<double> cutoffs_given; // design: as typed (Hz with a sample rate)
    // design from tolerances (--passband, --stopband, --ripple, --attenuation)
    bool from_tolerances = false;
    methods::Tolerances tolerances;    // edges as fractions of Nyquist
    CommandLine::Method method = CommandLine::Method::window;
    bool taps_given = false;           // with tolerances: that length, checked against them
    int grid_density = 16;
    // multiband, differentiator, hilbert (remez, or firls for multiband) and arbitrary
    // (frequency sampling): frequencies as fractions of Nyquist
    enum class ShapeMethod { none, remez, firls, frequency_sampling } shape_method = ShapeMethod::none;
    methods::RemezRequest remez;
    methods::LeastSquaresRequest firls;
    methods::FrequencySamplingRequest sampling;
    std::vector<double> bands_given;   // as typed
    bool minimum_phase = false;
    methods::MinimumPhaseMethod minimum_phase_method = methods::MinimumPhaseMethod::homomorphic;
    std::string input = "-";           // analyse: the file read, "-" standard input
    std::vector<std::string> more_inputs;  // analyse: further files, in the picture and the figures
    double sample_rate = 0;            // Hz; 0: none given
    formats::Format format = formats::Format::text;  // --format, else the output's extension, else text
    std::string output;                // "" or "-": standard output
    std::string name;                  // the C name: --name, else made from the output's name
    formats::CType c_type = formats::CType::float_type;
    formats::Quantisation quantisation;
    bool fraction_bits_given = false;  // analyse: --fraction-bits names the Q of integers read
    std::string vectors;               // "": no test vectors
    formats::VectorSettings vector_settings;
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
bool subcommand_request(const CommandLine& line, SubcommandRequest& request, RequestError& error);

}  // namespace app
