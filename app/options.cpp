// options: parsing of fir's command line.
#include "app/options.h"

#include <cstddef>
#include <cstring>
#include <utility>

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

namespace {

bool coefficient_format_named(const std::string& word, CoefficientFormat& format)
{
    static const std::pair<const char*, CoefficientFormat> formats[] = {{"text", CoefficientFormat::text},
                                                                        {"csv", CoefficientFormat::csv},
                                                                        {"c", CoefficientFormat::c},
                                                                        {"coe", CoefficientFormat::coe},
                                                                        {"cmsis", CoefficientFormat::cmsis},
                                                                        {"intel", CoefficientFormat::intel},
                                                                        {"readmemh", CoefficientFormat::readmemh}};
    return named(word, formats, format);
}

// Whether `name` may name the arrays of C headers: a C and C++ identifier of at most
// max_c_name characters, no keyword, and none of the names the implementation keeps (a
// leading underscore, a double one).  Outside input must not make broken or injected C.
constexpr std::size_t max_c_name = 48;

bool is_c_name(const std::string& name)
{
    static const char* const keywords[] = {
        "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
        "char", "char16_t", "char32_t", "char8_t", "class", "compl", "concept", "const", "const_cast", "consteval",
        "constexpr", "constinit", "continue", "co_await", "co_return", "co_yield", "decltype", "default", "delete",
        "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
        "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
        "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast",
        "requires", "restrict", "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast",
        "struct", "switch", "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid",
        "typename", "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq"};
    if (name.empty() || name.size() > max_c_name || (name[0] >= '0' && name[0] <= '9')) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    // Names the implementation keeps for itself.
    if (name[0] == '_' || name.find("__") != std::string::npos) return false;
    for (const char* k : keywords)
        if (name == k) return false;
    return true;
}

}  // namespace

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
            if (missing || !coefficient_format_named(value, options.coefficient_format)) {
                error = "--coefficient-format takes text, csv, c, coe, cmsis, intel or readmemh";
                return false;
            }
        } else if (option_value("--coefficient-name", argc, argv, i, value, missing)) {
            if (missing || !is_c_name(value)) {
                error = "--coefficient-name takes a C identifier (letters, digits and _, not first a digit, "
                        "at most " + std::to_string(max_c_name) + ")";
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
    static const char* const format_words[] = {"text", "csv", "c", "coe", "cmsis", "intel", "readmemh"};
    error = quantisation_options_problem(options.quantisation,
                                         format_words[static_cast<int>(options.coefficient_format)]);
    return error.empty();
}

}  // namespace app
