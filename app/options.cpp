// options: parsing of fir's command line.
#include "app/options.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "formats/c_names.h"
#include "platform/system/messages.h"

namespace app {

const char* const usage_line =
    "Usage: fir [--display=auto|window|terminal|none] [--save-plots=DIR] [--save-coefficients=DIR]\n"
    "           [--coefficient-format=text|csv|c|coe|cmsis|intel|readmemh] [--coefficient-name=IDENT]\n"
    "           [--save-response=DIR]\n"
    "           [--quantize=B [--fraction-bits=F] [--rounding=nearest|truncate|floor|convergent] [--scale=none|max]\n"
    "            [--coe-radix=10|16|2] [--block-size=N]] [--help] [--version] [--]";

const char* const usage_text =
    "Usage: fir [--display=auto|window|terminal|none] [--save-plots=DIR] [--save-coefficients=DIR]\n"
    "           [--coefficient-format=text|csv|c|coe|cmsis|intel|readmemh] [--coefficient-name=IDENT]\n"
    "           [--save-response=DIR]\n"
    "           [--quantize=B [--fraction-bits=F] [--rounding=nearest|truncate|floor|convergent] [--scale=none|max]\n"
    "            [--coe-radix=10|16|2] [--block-size=N]] [--help] [--version] [--]\n"
    "Design FIR filters by the window method with a rectangular window and plot their\n"
    "amplitude response.\n"
    "\n"
    "  --display=KIND    where plots are shown:\n"
    "                      auto      the terminal's pixel graphics, else a window, else\n"
    "                                symbols in the terminal, else nowhere (the default)\n"
    "                      window    a window on the desktop\n"
    "                      terminal  the terminal itself (pixel graphics or symbols)\n"
    "                      none      nowhere\n"
    "  --save-plots=DIR  also write every plot to DIR/plot-001.png, plot-002.png, ...\n"
    "  --save-coefficients=DIR\n"
    "                    also write each design's coefficients to DIR/coefficients-001.EXT,\n"
    "                    coefficients-002.EXT, ... (numbered as the plots)\n"
    "  --coefficient-format=FORMAT\n"
    "                    how the coefficients are written (EXT):\n"
    "                      text  comment lines (#) on the design, one value per line (txt,\n"
    "                            the default; numpy.loadtxt and Octave's load read it)\n"
    "                      csv   index,coefficient (csv)\n"
    "                      c     a header for C and C++ with a static const float array (h)\n"
    "                      coe   the coefficient file of FPGA filter generators (coe)\n"
    "                      cmsis a header for CMSIS-DSP's arm_fir_init_f32, or _q15 and\n"
    "                            _q31 with --quantize=16 or 32 (h)\n"
    "                      intel Intel FIR II: every coefficient on one line (txt)\n"
    "                      readmemh  Verilog's $readmemh: one hex word per line, needs\n"
    "                            --quantize (mem)\n"
    "  --coefficient-name=IDENT\n"
    "                    name the C headers' arrays IDENT_001, IDENT_002, ... (a C identifier);\n"
    "                    without it they are named after the design (fir_lowpass_21_...)\n"
    "  --save-response=DIR\n"
    "                    also write each design's response at every frequency of its plot\n"
    "                    to DIR/response-001.csv, ...: normalized_frequency,\n"
    "                    actual_frequency, amplitude, gain_db (dB), magnitude; with\n"
    "                    --quantize also quantized_magnitude, quantized_gain_db\n"
    FIR_QUANTISATION_HELP
    "  --help            show this help and exit\n"
    "  --version         show the version and exit\n"
    "  --                end the options\n"
    "\nThe designer's commands (fir design --help tells more):\n"
    "  fir design TYPE --taps=N --cutoff=F[,F2] [--sample-rate=FS] [--window=W] [--no-scale] ...\n"
    "                    a filter by the window method, as scipy.signal.firwin designs it, with\n"
    "                    its figures, true response and plot; here the cutoff sets the filter\n"
    "  fir analyse [FILE|-] ...\n"
    "                    the figures, response and plot of taps read from a file\n"
    "\nExit status: 0 after the farewell or at the end of the input; 1 a plot, coefficient or\n"
    "response file not written, a tap saturated by --quantize, or a standard output that can\n"
    "no longer be written (each said on standard error); 2 a bad command line, a forced\n"
    "display that cannot be opened, or a directory that cannot be created or written.\n"
    "\nDisplays in this build: " FIR_DISPLAYS "\n";

const char* version_text()
{
#ifdef FIR_VERSION
    return "fir " FIR_VERSION;
#else
    return "fir";
#endif
}

bool display_kind_named(const std::string& word, DisplayKind& kind)
{
    static const std::pair<const char*, DisplayKind> kinds[] = {{"auto", DisplayKind::automatic},
                                                                {"window", DisplayKind::window},
                                                                {"terminal", DisplayKind::terminal},
                                                                {"none", DisplayKind::none}};
    return named(word, kinds, kind);
}

bool parse_options(int argc, const char* const* argv, Options& options, std::string& error)
{
    for (int i = 1; i < argc; i++) {
        std::string value;
        bool missing = false;
        const char* arg = argv[i];
        if (std::strcmp(arg, "--") == 0) {
            // fir takes no operands: anything after the end of the options is one too many
            if (i + 1 < argc) {
                error = std::string("unexpected argument ") + platform::quoted_name_always(argv[i + 1]);
                return false;
            }
            break;
        }
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            options.help = true;
        } else if (std::strcmp(arg, "--version") == 0) {
            options.version = true;
        } else if (option_value("--display", argc, argv, i, value, missing)) {
            if (missing || !display_kind_named(value, options.display)) {
                error = "--display takes auto, window, terminal or none";
                return false;
            }
        } else if (option_value("--save-plots", argc, argv, i, value, missing)) {
            if (missing || value.empty()) {
                error = "--save-plots takes a directory";
                return false;
            }
            options.save_dir = value;
        } else if (option_value("--save-coefficients", argc, argv, i, value, missing)) {
            if (missing || value.empty()) {
                error = "--save-coefficients takes a directory";
                return false;
            }
            options.coefficients_dir = value;
        } else if (option_value("--coefficient-format", argc, argv, i, value, missing)) {
            if (missing || !formats::format_named(value, options.coefficient_format) ||
                !formats::row_of(options.coefficient_format).classic) {
                error = "--coefficient-format takes " + formats::format_words(", ", true);
                return false;
            }
        } else if (option_value("--coefficient-name", argc, argv, i, value, missing)) {
            if (missing || !formats::is_c_name(value)) {
                error = std::string("--coefficient-name takes ") + formats::c_name_rule;
                return false;
            }
            options.coefficient_name = value;
        } else if (option_value("--save-response", argc, argv, i, value, missing)) {
            if (missing || value.empty()) {
                error = "--save-response takes a directory";
                return false;
            }
            options.response_dir = value;
        } else if (quantisation_option(argc, argv, i, options.quantisation, error)) {
            if (!error.empty()) return false;
        } else {
            error = std::string("unknown option ") + platform::quoted_name_always(arg);
            return false;
        }
    }
    error = quantisation_options_problem(options.quantisation, options.coefficient_format, "--coefficient-format");
    return error.empty();
}

}  // namespace app
