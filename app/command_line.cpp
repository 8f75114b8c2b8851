// command_line: the table of options and the parser that reads argv through it.  Adding an
// option is one row of `table()` (and its lines in help_text.cpp and the man page); a value's
// rule is the row's words, so a refusal always says the same thing.
#include "app/command_line.h"

#include <cctype>
#include <charconv>
#include <cmath>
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

// Numbers separated by commas, as many as given.
bool numbers(const std::string& v, std::vector<double>& out)
{
    out.clear();
    std::istringstream in(v);
    for (std::string part; std::getline(in, part, ',');) {
        double f = 0;
        if (!real_number(part, f)) return false;
        out.push_back(f);
    }
    return !out.empty() && v.back() != ',';
}

// One or two numbers separated by a comma.
bool number_list(const std::string& v, std::vector<double>& out) { return numbers(v, out) && out.size() <= 2; }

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

// A name without an extension (the dot of a dot file's name is none): the picture is PNG, as
// it always was for such names.
bool no_extension(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos || dot <= base;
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
        {"--rounding", nullptr, all, true, "nearest, truncate, floor or convergent",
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
        {"--cutoff", nullptr, design, true, "rising numbers separated by commas (F, F1,F2 or more)",
         [](CommandLine& c, const std::string& v) {
             c.cutoffs.clear();
             std::istringstream in(v);
             for (std::string part; std::getline(in, part, ',');) {
                 double f = 0;
                 if (!real_number(part, f)) return false;
                 c.cutoffs.push_back(f);
             }
             return c.have_cutoff = !c.cutoffs.empty() && v.back() != ',';
         }},
        {"--window", nullptr, design, true, "rectangular, hamming, hann, blackman or kaiser:BETA (BETA from 0 to 700)",
         [](CommandLine& c, const std::string& v) { return c.have_window = methods::parse_window(v, c.window); }},
        {"--passband", nullptr, design, true, "one or two numbers separated by a comma (FP or F1,F2)",
         [](CommandLine& c, const std::string& v) { return c.have_passband = number_list(v, c.passband); }},
        {"--ripple", nullptr, design, true, "the passband's peak-to-peak ripple in dB, above 0",
         [](CommandLine& c, const std::string& v) { return c.have_ripple = real_number(v, c.ripple) && c.ripple > 0; }},
        {"--attenuation", nullptr, design, true, "the stopband's least attenuation in dB, above 0 and at most 300",
         [](CommandLine& c, const std::string& v) {
             return c.have_attenuation = real_number(v, c.attenuation) && c.attenuation > 0 && c.attenuation <= 300;
         }},
        {"--method", nullptr, design, true, "window, kaiser, remez, firls or auto",
         [](CommandLine& c, const std::string& v) {
             using M = CommandLine::Method;
             static const std::pair<const char*, M> words[] = {
                 {"window", M::window}, {"kaiser", M::kaiser}, {"remez", M::remez}, {"firls", M::firls}, {"auto", M::automatic}};
             return c.have_method = named(v, words, c.method);
         }},
        {"--bands", nullptr, design, true, "band edges in pairs separated by commas (F0,F1,F2,F3,...)",
         [](CommandLine& c, const std::string& v) { return c.have_bands = numbers(v, c.bands) && c.bands.size() % 2 == 0; }},
        {"--desired", nullptr, design, true, "gains separated by commas, one per band (firls: one or two)",
         [](CommandLine& c, const std::string& v) { return c.have_desired = numbers(v, c.desired); }},
        {"--weight", nullptr, design, true, "weights above 0 separated by commas, one per band",
         [](CommandLine& c, const std::string& v) { return c.have_weight = numbers(v, c.weight); }},
        {"--frequencies", nullptr, design, true, "frequencies separated by commas, from 0 to Nyquist",
         [](CommandLine& c, const std::string& v) { return c.have_frequencies = numbers(v, c.frequencies); }},
        {"--gains", nullptr, design, true, "gains separated by commas, one per frequency",
         [](CommandLine& c, const std::string& v) { return c.have_gains = numbers(v, c.gains); }},
        {"--antisymmetric", nullptr, design, false, "",
         [](CommandLine& c, const std::string&) { return c.antisymmetric = true; }},
        {"--grid-density", nullptr, design, true, "a whole number from 1 to 1024",
         [](CommandLine& c, const std::string& v) { return whole_number(v, 1, 1024, c.grid_density); }},
        {"--minimum-phase", nullptr, design, true, "homomorphic or hilbert",
         [](CommandLine& c, const std::string& v) {
             return c.minimum_phase = methods::parse_minimum_phase_method(v, c.minimum_phase_method);
         }},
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
        {"--plot", nullptr, subcommands, true,
         "a file name ending in .png, .svg or .pdf (or without an extension, for PNG)",
         [](CommandLine& c, const std::string& v) {
             picture::FileKind kind;
             return (picture::file_kind_of(v, kind) || no_extension(v)) && not_empty(v, c.plot);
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
        // bit-true test vectors
        {"--vectors", nullptr, subcommands, true, "a directory",
         [](CommandLine& c, const std::string& v) { return not_empty(v, c.vectors); }},
        {"--stimulus", nullptr, subcommands, true, "impulse, step, random:SEED or sine:F (F from 0 to 1), separated by commas",
         [](CommandLine& c, const std::string& v) {
             if (c.vector_option_given.empty()) c.vector_option_given = "--stimulus";
             return formats::parse_stimuli(v, c.vector_settings.stimuli).empty();
         }},
        {"--input-bits", nullptr, subcommands, true, "a width from 2 to 32 bits",
         [](CommandLine& c, const std::string& v) {
             if (c.vector_option_given.empty()) c.vector_option_given = "--input-bits";
             return whole_number(v, 2, 32, c.vector_settings.input_bits);
         }},
        {"--accumulator-bits", nullptr, subcommands, true, "a width from 2 to 96 bits",
         [](CommandLine& c, const std::string& v) {
             if (c.vector_option_given.empty()) c.vector_option_given = "--accumulator-bits";
             return whole_number(v, 2, 96, c.vector_settings.accumulator_bits);
         }},
        {"--output-bits", nullptr, subcommands, true, "a width from 2 to 64 bits",
         [](CommandLine& c, const std::string& v) {
             if (c.vector_option_given.empty()) c.vector_option_given = "--output-bits";
             return whole_number(v, 2, 64, c.vector_settings.output_bits);
         }},
        {"--output-rounding", nullptr, subcommands, true, "nearest, truncate, floor or convergent",
         [](CommandLine& c, const std::string& v) {
             if (c.vector_option_given.empty()) c.vector_option_given = "--output-rounding";
             return formats::rounding_named(v, c.vector_settings.output_rounding);
         }},
        {"--saturate", nullptr, subcommands, false, "",
         [](CommandLine& c, const std::string&) {
             if (c.vector_option_given.empty()) c.vector_option_given = "--saturate";
             return c.vector_settings.saturate = true;
         }},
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
        error = "the type is lowpass, highpass, bandpass, bandstop, multiband, differentiator, hilbert or arbitrary, not " + quoted(arg);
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
            // a single dash may begin a word (-display): name what was typed, not its first letter
            error = "unknown option " + quoted(attached && arg[1] != '-' ? arg : name);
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

}  // namespace app
