// command_line: the table of options, the parser that reads argv through it, and the usage and
// help texts.  Adding an option is one row of `table()` (and its line in the help and the man
// page); a value's rule is the row's words, so a refusal always says the same thing.
#include "app/command_line.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

#include "formats/c_names.h"
#include "platform/system/messages.h"

namespace app {

namespace {

// The faces that have an option.
constexpr unsigned classic = 1, design = 2, analyse = 4, subcommands = design | analyse, all = 7;

unsigned face_bit(Face face) { return face == Face::classic ? classic : face == Face::design ? design : analyse; }

bool whole_number(const std::string& text, long long low, long long high, long long& v)
{
    const char* first = text.c_str();
    const char* last = first + text.size();
    const auto r = std::from_chars(first, last, v);
    return first != last && r.ec == std::errc() && r.ptr == last && v >= low && v <= high;
}

template <typename T>
bool whole_number(const std::string& text, long long low, long long high, T& out)
{
    long long v = 0;
    if (!whole_number(text, low, high, v)) return false;
    out = static_cast<T>(v);
    return true;
}

bool real_number(const std::string& text, double& v)
{
    const char* first = text.c_str();
    const char* last = first + text.size();
    const auto r = std::from_chars(first, last, v);
    return first != last && r.ec == std::errc() && r.ptr == last && std::isfinite(v);
}

template <typename T, std::size_t N>
bool named(const std::string& word, const std::pair<const char*, T> (&table)[N], T& value)
{
    for (const auto& entry : table)
        if (word == entry.first) {
            value = entry.second;
            return true;
        }
    return false;
}

// "A,B": two real numbers.
bool number_pair(const std::string& v, double& a, double& b)
{
    const std::size_t comma = v.find(',');
    return comma != std::string::npos && real_number(v.substr(0, comma), a) && real_number(v.substr(comma + 1), b);
}

bool not_empty(const std::string& v, std::string& to)
{
    to = v;
    return !v.empty();
}

// One option: its name, its short form, the faces that have it, whether it takes a value, what
// the value must be (the message's words after "NAME takes "), and what it sets (false: the
// value is not one it takes).
struct Option {
    const char* name;
    const char* short_name;  // nullptr: none
    unsigned faces;
    bool takes_value;
    std::string takes;
    bool (*set)(CommandLine&, const std::string&);
};

const std::vector<Option>& table()
{
    static const std::vector<Option> options = {
        // every face
        {"--help", "-h", all, false, "", [](CommandLine& c, const std::string&) { return c.help = true; }},
        {"--version", "-V", all, false, "", [](CommandLine& c, const std::string&) { return c.version = true; }},
        {"--display", nullptr, all, true, "auto, window, terminal or none",
         [](CommandLine& c, const std::string& v) {
             static const std::pair<const char*, platform::DisplayKind> kinds[] = {
                 {"auto", platform::DisplayKind::automatic}, {"window", platform::DisplayKind::window},
                 {"terminal", platform::DisplayKind::terminal}, {"none", platform::DisplayKind::none}};
             return named(v, kinds, c.display);
         }},
        // the fixed point
        {"--quantize", nullptr, all, true, "a word length from 2 to 32 bits",
         [](CommandLine& c, const std::string& v) {
             return c.quantisation.on = whole_number(v, formats::min_bits, formats::max_bits, c.quantisation.fixed.bits);
         }},
        {"--fraction-bits", nullptr, all, true, "a number of bits from 0 to 62",
         [](CommandLine& c, const std::string& v) {
             c.fraction_bits_given = true;
             return whole_number(v, 0, formats::max_fraction_bits, c.quantisation.fixed.fraction_bits);
         }},
        {"--rounding", nullptr, all, true, "nearest, truncate or floor",
         [](CommandLine& c, const std::string& v) {
             c.rounding_given = true;
             return formats::rounding_named(v, c.quantisation.fixed.rounding);
         }},
        {"--scale", nullptr, all, true, "none or max",
         [](CommandLine& c, const std::string& v) {
             c.scale_given = true;
             return formats::scaling_named(v, c.quantisation.fixed.scaling);
         }},
        {"--coe-radix", nullptr, all, true, "10, 16 or 2",
         [](CommandLine& c, const std::string& v) {
             static const std::pair<const char*, int> radices[] = {{"10", 10}, {"16", 16}, {"2", 2}};
             c.coe_radix_given = true;
             return named(v, radices, c.quantisation.coe_radix);
         }},
        {"--block-size", nullptr, all, true, "a number of samples from 1 to 65536",
         [](CommandLine& c, const std::string& v) { return whole_number(v, 1, 65536, c.quantisation.block_size); }},
        // the classic
        {"--save-plots", nullptr, classic, true, "a directory",
         [](CommandLine& c, const std::string& v) { return not_empty(v, c.save_plots); }},
        {"--save-coefficients", nullptr, classic, true, "a directory",
         [](CommandLine& c, const std::string& v) { return not_empty(v, c.save_coefficients); }},
        {"--save-response", nullptr, classic, true, "a directory",
         [](CommandLine& c, const std::string& v) { return not_empty(v, c.save_response); }},
        {"--coefficient-format", nullptr, classic, true, formats::format_words(", ", true),
         [](CommandLine& c, const std::string& v) {
             return formats::format_named(v, c.coefficient_format) && formats::row_of(c.coefficient_format).classic;
         }},
        {"--coefficient-name", nullptr, classic, true, formats::c_name_rule,
         [](CommandLine& c, const std::string& v) { return formats::is_c_name(v) && not_empty(v, c.coefficient_name); }},
        // fir design
        {"--taps", nullptr, design, true, "a whole number from 1 to " + std::to_string(methods::max_taps),
         [](CommandLine& c, const std::string& v) { return c.have_taps = whole_number(v, 1, methods::max_taps, c.taps); }},
        {"--cutoff", nullptr, design, true, "one or two numbers separated by a comma (F or F1,F2)",
         [](CommandLine& c, const std::string& v) {
             c.cutoffs.clear();
             std::istringstream in(v);
             for (std::string part; std::getline(in, part, ',');) {
                 double f = 0;
                 if (!real_number(part, f)) return false;
                 c.cutoffs.push_back(f);
             }
             return c.have_cutoff = !c.cutoffs.empty() && c.cutoffs.size() <= 2 && v.back() != ',';
         }},
        {"--window", nullptr, design, true, "rectangular, hamming, hann, blackman or kaiser:BETA (BETA from 0 to 700)",
         [](CommandLine& c, const std::string& v) { return methods::parse_window(v, c.window); }},
        {"--no-scale", nullptr, design, false, "", [](CommandLine& c, const std::string&) { return !(c.scale = false); }},
        // both subcommands
        {"--sample-rate", nullptr, subcommands, true, "a frequency in Hz above 0",
         [](CommandLine& c, const std::string& v) { return real_number(v, c.sample_rate) && c.sample_rate > 0; }},
        {"--output", "-o", subcommands, true, "a file name",
         [](CommandLine& c, const std::string& v) { return not_empty(v, c.output); }},
        {"--format", nullptr, subcommands, true, formats::format_words(", ", false),
         [](CommandLine& c, const std::string& v) { return c.have_format = formats::format_named(v, c.format); }},
        {"--name", nullptr, subcommands, true, formats::c_name_rule,
         [](CommandLine& c, const std::string& v) { return formats::is_c_name(v) && not_empty(v, c.name); }},
        {"--c-type", nullptr, subcommands, true, "float or double",
         [](CommandLine& c, const std::string& v) {
             static const std::pair<const char*, formats::CType> types[] = {{"float", formats::CType::float_type},
                                                                            {"double", formats::CType::double_type}};
             return named(v, types, c.c_type);
         }},
        {"--response", nullptr, subcommands, true, "a file name",
         [](CommandLine& c, const std::string& v) { return not_empty(v, c.response); }},
        {"--points", nullptr, subcommands, true, "a whole number from 2 to 1048577",
         [](CommandLine& c, const std::string& v) { return whole_number(v, 2, 1048577, c.points); }},
        {"--plot", nullptr, subcommands, true, "a file name ending in .png, .svg or .pdf",
         [](CommandLine& c, const std::string& v) {
             picture::FileKind kind;
             return picture::file_kind_of(v, kind) && not_empty(v, c.plot);
         }},
        {"--plot-size", nullptr, subcommands, true, "WIDTHxHEIGHT in pixels, each from 64 to 8192 (640x480)",
         [](CommandLine& c, const std::string& v) { return picture::plot_size_named(v, c.plot_width, c.plot_height); }},
        {"--view", nullptr, subcommands, true,
         "panels separated by commas: magnitude, passband, phase, group-delay, impulse, step",
         [](CommandLine& c, const std::string& v) {
             c.views.clear();
             std::istringstream in(v);
             for (std::string part; std::getline(in, part, ',');) {
                 picture::View view;
                 if (!picture::view_named(part, view)) return false;
                 c.views.push_back(view);
             }
             return !c.views.empty() && c.views.size() <= 6 && v.back() != ',';
         }},
        {"--db-range", nullptr, subcommands, true, "LOW,HIGH in dB, LOW below HIGH",
         [](CommandLine& c, const std::string& v) { return number_pair(v, c.db_low, c.db_high) && c.db_low < c.db_high; }},
        {"--frequency-range", nullptr, subcommands, true,
         "F1,F2 with 0 <= F1 < F2 (fractions of Nyquist, or Hz with --sample-rate)",
         [](CommandLine& c, const std::string& v) {
             return number_pair(v, c.frequency_low, c.frequency_high) && c.frequency_low >= 0 &&
                    c.frequency_low < c.frequency_high;
         }},
        {"--log-frequency", nullptr, subcommands, false, "",
         [](CommandLine& c, const std::string&) { return c.log_frequency = true; }},
        {"--stopband", nullptr, subcommands, true,
         "one or two stopband edges separated by a comma (fractions of Nyquist, or Hz with --sample-rate)",
         [](CommandLine& c, const std::string& v) {
             c.stopband.clear();
             std::istringstream in(v);
             for (std::string part; std::getline(in, part, ',');) {
                 double f = 0;
                 if (!real_number(part, f)) return false;
                 c.stopband.push_back(f);
             }
             return c.have_stopband = !c.stopband.empty() && c.stopband.size() <= 2 && v.back() != ',';
         }},
        {"--show", nullptr, subcommands, false, "", [](CommandLine& c, const std::string&) { return c.show = true; }},
    };
    return options;
}

const Option* option_named(const std::string& name, Face face)
{
    for (const Option& o : table())
        if ((o.faces & face_bit(face)) && (name == o.name || (o.short_name && name == o.short_name))) return &o;
    return nullptr;
}

std::string quoted(const std::string& s) { return platform::quoted_name_always(s); }

// An operand: the design's type, the file analysed; the classic takes none.
bool operand(CommandLine& c, const std::string& arg, std::string& error)
{
    if (c.face == Face::design && !c.have_type) {
        if (methods::parse_filter_type(arg, c.type)) return c.have_type = true;
        error = "the type is lowpass, highpass, bandpass or bandstop, not " + quoted(arg);
        return false;
    }
    if (c.face == Face::analyse && !c.have_input) {
        c.input = arg;
        return c.have_input = true;
    }
    if (c.face == Face::analyse) {
        c.more_inputs.push_back(arg);
        return true;
    }
    error = "unexpected argument " + quoted(arg);
    return false;
}

}  // namespace

bool parse_command_line(int argc, const char* const* argv, CommandLine& c, std::string& error)
{
    int first = 1;
    if (argc >= 2) {
        const std::string word = argv[1];
        if (word == "design") c.face = Face::design;
        if (word == "analyse" || word == "analyze") c.face = Face::analyse;
        if (c.face != Face::classic) first = 2;
    }
    bool options_ended = false;
    for (int i = first; i < argc; i++) {
        const std::string arg = argv[i];
        if (options_ended || arg == "-" || arg.empty() || arg[0] != '-') {
            if (!operand(c, arg, error)) return false;
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        // --name=VALUE, --name VALUE, -o VALUE, -oVALUE
        std::string name = arg, value;
        bool attached = false;
        if (arg.compare(0, 2, "--") == 0) {
            const std::size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
                attached = true;
            }
        } else if (arg.size() > 2) {
            name = arg.substr(0, 2);
            value = arg.substr(2);
            attached = true;
        }
        const Option* o = option_named(name, c.face);
        if (!o) {
            error = "unknown option " + quoted(name);
            return false;
        }
        if (!o->takes_value) {
            if (attached) {
                error = name + " takes no value";
                return false;
            }
        } else if (!attached) {
            if (i + 1 >= argc) {
                error = name + " needs a value";
                return false;
            }
            value = argv[++i];
        }
        if (!o->set(c, value)) {
            error = name + " takes " + o->takes;
            return false;
        }
    }
    return true;
}

const char* command_name(Face face)
{
    return face == Face::classic ? "fir" : face == Face::design ? "fir design" : "fir analyse";
}

const char* version_text()
{
#ifdef FIR_VERSION
    return "fir " FIR_VERSION;
#else
    return "fir";
#endif
}

namespace {

// The options' lines of --help (a string literal, for the help text to be one).
#define FIR_QUANTISATION_HELP \
    "  --quantize=B      write the coefficients as signed B-bit integers (B from 2 to 32),\n" \
    "                    in Q1.(B-1) unless --fraction-bits says otherwise; a tap that does\n" \
    "                    not fit is saturated and reported, and the run's status is 1\n" \
    "  --fraction-bits=F the integers are the coefficients times 2^F (QB-F.F); F < B\n" \
    "  --rounding=MODE   nearest (halves away from zero, the default), truncate (toward\n" \
    "                    zero) or floor (toward minus infinity)\n" \
    "  --scale=none|max  max: scale the coefficients so that the largest magnitude is\n" \
    "                    2^(B-1)-1; the files say the gain as a factor and in dB\n" \
    "  --coe-radix=R     10 (the default), 16 or 2 for the coe format's integers (two's\n" \
    "                    complement, sign-extended to the top digit)\n" \
    "  --block-size=N    the samples per call of arm_fir_* for the cmsis header's state\n" \
    "                    buffer (default 32)\n"

const char* const classic_usage =
    "Usage: fir [--display=auto|window|terminal|none] [--save-plots=DIR] [--save-coefficients=DIR]\n"
    "           [--coefficient-format=FORMAT] [--coefficient-name=IDENT]\n"
    "           [--save-response=DIR]\n"
    "           [--quantize=B [--fraction-bits=F] [--rounding=nearest|truncate|floor] [--scale=none|max]\n"
    "            [--coe-radix=10|16|2] [--block-size=N]] [--help] [--version] [--]\n"
    "       fir design TYPE ... | fir analyse [FILE|-] ... (fir design --help)";

const char* const classic_help =
    "Design FIR filters and analyse them.  Without a subcommand: the classic dialogue, which\n"
    "designs low-pass, high-pass, band-pass and band-reject filters by the window method with\n"
    "a rectangular window and plots their amplitude response.  fir design and fir analyse are\n"
    "the designer's commands (below).  Every option: man fir.\n"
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
    "  -h, --help        show this help and exit\n"
    "  -V, --version     show the version and exit\n"
    "  --                end the options\n"
    "\nThe designer's commands (fir design --help tells more):\n"
    "  fir design TYPE --taps=N --cutoff=F[,F2] [--sample-rate=FS] [--window=W] [--no-scale] ...\n"
    "                    a filter by the window method, as scipy.signal.firwin designs it, with\n"
    "                    its figures, true response and plot; here the cutoff sets the filter\n"
    "  fir analyse [FILE|-] ...\n"
    "                    the figures, response and plot of taps read from a file\n"
    "\nDisplays in this build: " FIR_DISPLAYS "\n";

const char* const design_usage =
    "Usage: fir design TYPE --taps=N --cutoff=F[,F2] [--sample-rate=FS] [--window=W] [--no-scale]\n"
    "                  [-o|--output=FILE] [--format=FORMAT] [--name=IDENT] [--c-type=float|double]\n"
    "                  [--quantize=B [--fraction-bits=F] [--rounding=R] [--scale=none|max] [--coe-radix=R]\n"
    "                   [--block-size=N]]\n"
    "                  [--response=FILE] [--points=M] [--stopband=F[,F2]] [PICTURE] [--show] [--display=KIND]\n"
    "PICTURE: [--plot=FILE.png|.svg|.pdf] [--plot-size=WxH] [--view=V[,V...]] [--db-range=LOW,HIGH]\n"
    "         [--frequency-range=F1,F2] [--log-frequency]";
const char* const analyse_usage =
    "Usage: fir analyse [FILE|-]... [--sample-rate=FS] [-o|--output=FILE] [--format=FORMAT]\n"
    "                  [--name=IDENT] [--c-type=float|double] [--quantize=B ...] [--response=FILE]\n"
    "                  [--points=M] [--stopband=F[,F2]] [PICTURE] [--show] [--display=KIND]\n"
    "FORMAT: ";

const char* const subcommand_help =
    "fir design: a filter by the window method, with its figures, response and plot.\n"
    "  TYPE               lowpass, highpass, bandpass or bandstop\n"
    "  --taps=N           the number of taps, 1 to 65535 (odd for highpass and bandstop)\n"
    "  --cutoff=F[,F2]    the cutoff (two, rising, for a band): fractions of Nyquist, 0 < F < 1;\n"
    "                     with --sample-rate in Hz, 0 < F < FS/2.  This sets the filter (the\n"
    "                     classic dialogue's cutoff only scales its plot's axis)\n"
    "  --sample-rate=FS   the sample rate in Hz: cutoffs, figures and response in Hz\n"
    "  --window=W         rectangular (the default), hamming, hann, blackman or kaiser:BETA\n"
    "                     (0 <= BETA <= 700); symmetric, as scipy.signal.get_window defines them\n"
    "  --no-scale         leave the windowed ideal response as it is (by default: unity gain at\n"
    "                     0 for lowpass and bandstop, Nyquist for highpass, the band's centre\n"
    "                     for bandpass)\n"
    "fir analyse [FILE|-]... (or fir analyze): the figures, response and plot of taps read\n"
    "  from FILE (standard input without it, or with -): the program's own text, CSV, JSON and\n"
    "  Intel files, one number per line (# comments), index,coefficient CSV (a header row\n"
    "  optional), COE with radix=10.  With several files, each file's figures, and one picture\n"
    "  with all of them (a legend by file name); no coefficient or response file is written.\n"
    "Both:\n"
    "  -o, --output=FILE  write the coefficients to FILE (default: standard output; the figures\n"
    "                     then go to standard output as # lines)\n"
    "  --format=FORMAT    text (# lines, then one tap per line; the default, or taken from the\n"
    "                     extension of --output: .txt .csv .h .coe .json .mem), csv, c, coe,\n"
    "                     json, cmsis (CMSIS-DSP's arm_fir_init_f32, _q15 or _q31), intel (Intel\n"
    "                     FIR II, one line), readmemh ($readmemh, needs --quantize)\n"
    "  --name=IDENT       the C header's array and guard (default: made from the base name of\n"
    "                     --output); no keyword, no name starting with _ or ending in _t\n"
    "  --c-type=TYPE      the C header's element type: float (the default) or double\n"
    FIR_QUANTISATION_HELP
    "                     (the report adds the peak stopband gain after quantisation and the\n"
    "                     largest tap error; the plot adds the quantised response in red)\n"
    "  --response=FILE    write the true response as CSV: frequency,magnitude,gain_db,phase_rad,\n"
    "                     group_delay (samples; empty where the response is 0)\n"
    "                     (with --quantize also quantized_magnitude,quantized_gain_db)\n"
    "  --points=M         the response's points from 0 to Nyquist inclusive (2 to 1048577, 4097)\n"
    "  --stopband=F[,F2]  also give the least attenuation from the stopband edge F (to the next\n"
    "                     passband, Nyquist or DC), or over F..F2\n"
    "  --plot=FILE        save the picture as PNG, SVG or PDF, by the name's extension\n"
    "  --plot-size=WxH    the picture's size in pixels (points for PDF), 640x480 by default\n"
    "  --view=V[,V...]    the panels, stacked: magnitude (the default), passband (its gain in\n"
    "                     detail, where the ripple shows), phase, group-delay, impulse, step\n"
    "  --db-range=L,H     the magnitude's range in dB (default: from the peak down to 20 dB\n"
    "                     below the deepest stopband figure, in steps of 10 dB, at least 60)\n"
    "  --frequency-range=F1,F2  the frequencies shown (zoom)\n"
    "  --log-frequency    a logarithmic frequency axis\n"
    "  --show             show the same picture on the display and wait for a key\n"
    "  --display=KIND     where --show shows it: auto, window, terminal or none\n"
    "Figures: linear phase (symmetric or antisymmetric taps) and group delay in samples (over\n"
    "the passbands to their -3 dB points); gain at DC and at Nyquist (-inf dB at a zero); per\n"
    "passband its measured edges (where the gain leaves its ripple), its ripple peak to peak and\n"
    "the frequencies where the gain has fallen 3 dB and 6 dB from its reference; per transition\n"
    "its width (to the stopband's first null); per stopband its peak gain.  Gains to 0.01 dB,\n"
    "frequencies to six significant digits, each refined on the true response.  -h, --help and\n"
    "-V, --version as in fir; -- ends the options.\n"
    "Exit status: 0 done, 1 a file not read or written, 2 a bad command line.\n";

}  // namespace

std::string usage_of(Face face)
{
    if (face == Face::design) return design_usage;
    if (face == Face::analyse) return analyse_usage + formats::format_words(", ", false);
    return classic_usage + std::string("\nFORMAT: ") + formats::format_words("|", true);
}

std::string help_of(Face face)
{
    if (face == Face::classic) return usage_of(Face::classic) + "\n" + classic_help;
    return std::string(design_usage) + "\n" + usage_of(Face::analyse) + "\n\n" + subcommand_help;
}

}  // namespace app
