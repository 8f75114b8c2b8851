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
#include "formats/test_vectors.h"
#include "methods/minimum_phase.h"
#include "methods/tolerances.h"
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
    bool have_window = false;  // else hamming, as scipy's firwin (the classic stays rectangular)
    bool scale = true;
    // a design from tolerances: edges as typed (Hz with a sample rate), AP and AS in dB
    std::vector<double> passband, stopband;
    double ripple = 0, attenuation = 0;
    bool have_passband = false, have_stopband = false, have_ripple = false, have_attenuation = false;
    enum class Method { window, kaiser, remez, firls, automatic } method = Method::automatic;
    bool have_method = false;
    int grid_density = 16;
    // multiband, differentiator, hilbert: bands in pairs, a desired gain (firls: one or two) and
    // a weight per band; arbitrary: frequencies from 0 to Nyquist and their gains
    std::vector<double> bands, desired, weight, frequencies, gains;
    bool have_bands = false, have_desired = false, have_weight = false, have_frequencies = false, have_gains = false;
    bool antisymmetric = false;
    bool minimum_phase = false;
    methods::MinimumPhaseMethod minimum_phase_method = methods::MinimumPhaseMethod::homomorphic;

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
    // test vectors: --vectors=DIR and its companions (given without it they are refused)
    std::string vectors;
    formats::VectorSettings vector_settings;
    std::string vector_option_given;  // the first companion given, as typed, for the refusal
    // the designer's picture
    int plot_width = 640, plot_height = 480;
    std::vector<picture::View> views;        // empty: the magnitude alone
    double db_low = NAN, db_high = NAN;      // --db-range; nan: chosen from the figures
    double frequency_low = NAN, frequency_high = NAN;  // --frequency-range, as typed
    bool log_frequency = false;
};

// Parses argv.  False with one line naming the option (as typed) in `error`.  The face is set
// from argv[1] before anything else is read, so that the usage to show is known.
bool parse_command_line(int argc, const char* const* argv, CommandLine& line, std::string& error);

// "fir", "fir design", "fir analyse": the command as messages name it.
const char* command_name(Face face);
const char* version_text();  // "fir 1.0.0"

}  // namespace app
