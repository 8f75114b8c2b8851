// designer_command: the options of both subcommands in one table of what each takes, the
// design or the reading of the taps, then the outputs in a fixed order: everything is computed
// and checked before the first file is written, and each file is written whole or not at all.
#include "app/designer_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "app/options.h"
#include "app/quantisation_options.h"
#include "app/quantised_design.h"
#include "app/terminal_start.h"
#include "designer/coefficient_reader.h"
#include "designer/figures.h"
#include "designer/report.h"
#include "designer/response.h"
#include "designer/response_plot.h"
#include "designer/window_design.h"
#include "designs/filter_files.h"
#include "platform/classic/console.h"
#include "platform/console/keyboard.h"
#include "platform/displays/display_choice.h"
#include "platform/displays/surroundings.h"
#include "platform/files/plot_files.h"
#include "platform/system/environment.h"
#include "platform/system/restorer.h"
#include "platform/system/wait_loop.h"

namespace app {

const char* const design_usage =
    "Usage: fir design TYPE --taps=N --cutoff=F[,F2] [--sample-rate=FS] [--window=W] [--no-scale]\n"
    "                  [--output=FILE] [--format=FORMAT] [--name=IDENT] [--c-type=float|double]\n"
    "                  [--quantize=B [--fraction-bits=F] [--rounding=R] [--scale=none|max] [--coe-radix=R]\n"
    "                   [--block-size=N]]\n"
    "                  [--response=FILE] [--points=M] [--plot=FILE.png] [--show] [--display=KIND]";
const char* const analyse_usage =
    "Usage: fir analyse [FILE|-] [--sample-rate=FS] [--output=FILE] [--format=FORMAT]\n"
    "                  [--name=IDENT] [--c-type=float|double] [--quantize=B ...] [--response=FILE]\n"
    "                  [--points=M] [--plot=FILE.png] [--show] [--display=KIND]\n"
    "FORMAT: text, csv, c, coe, json, cmsis, intel or readmemh";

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
    "fir analyse [FILE|-]: the figures, response and plot of taps read from FILE (standard input\n"
    "  without it, or with -): the program's own text, CSV and JSON files, one number per line\n"
    "  (# comments), index,coefficient CSV (a header row optional), COE with radix=10.\n"
    "Both:\n"
    "  --output=FILE      write the coefficients to FILE (default: standard output; the figures\n"
    "                     then go to standard output as # lines)\n"
    "  --format=FORMAT    text (# lines, then one tap per line; the default, or taken from the\n"
    "                     extension of --output: .txt .csv .h .coe .json .mem), csv, c, coe,\n"
    "                     json, cmsis (CMSIS-DSP's arm_fir_init_f32, _q15 or _q31), intel (Intel\n"
    "                     FIR II, one line), readmemh ($readmemh, needs --quantize)\n"
    "  --name=IDENT       the C header's array and guard (default: the base name of --output)\n"
    "  --c-type=TYPE      the C header's element type: float (the default) or double\n"
    FIR_QUANTISATION_HELP
    "                     (the report adds the peak stopband gain after quantisation and the\n"
    "                     largest tap error; the plot adds the quantised response in red)\n"
    "  --response=FILE    write the true response as CSV: frequency,magnitude,gain_db,phase_rad\n"
    "                     (with --quantize also quantized_magnitude,quantized_gain_db)\n"
    "  --points=M         the response's points from 0 to Nyquist inclusive (2 to 1048577, 4097)\n"
    "  --plot=FILE.png    save the plot of the response as PNG\n"
    "  --show             show the plot on the display and wait for a key\n"
    "  --display=KIND     where --show shows it: auto, window, terminal or none\n"
    "Figures: linear phase (symmetric or antisymmetric taps) and group delay in samples; gain\n"
    "at DC and at Nyquist; per passband the frequencies where the gain has fallen 3 dB and 6 dB\n"
    "from the passband's reference; the peak stopband gain, the largest gain beyond the first\n"
    "null past each cutoff.  Exit status: 0 done, 1 a file not read or written, 2 a bad command line.\n";

namespace {

struct Command {
    bool design = true;
    // design
    designer::DesignRequest request;
    bool have_type = false, have_taps = false, have_cutoff = false;
    std::vector<double> cutoffs_given;
    // analyse
    std::string input = "-";
    bool have_input = false;
    // both
    double sample_rate = 0;
    std::string output, format, name, response, plot;
    designs::CType c_type = designs::CType::float_type;
    int points = 4097;
    bool show = false;
    DisplayKind display = DisplayKind::automatic;
    bool help = false;
    QuantisationOptions quantisation;
};

const char* usage(const Command& c) { return c.design ? design_usage : analyse_usage; }

bool real_number(const std::string& text, double& v)
{
    const char* first = text.c_str();
    const char* last = first + text.size();
    const auto r = std::from_chars(first, last, v);
    return first != last && r.ec == std::errc() && r.ptr == last && std::isfinite(v);
}

bool whole_number(const std::string& text, long long& v)
{
    const char* first = text.c_str();
    const char* last = first + text.size();
    const auto r = std::from_chars(first, last, v);
    return first != last && r.ec == std::errc() && r.ptr == last;
}

// One option: its name, whether it takes a value, and what it does with it (an error when the
// value is not what it takes).
struct OptionRule {
    const char* name;
    bool design, analyse;  // which subcommands have it
    bool takes_value;
    std::string (*apply)(Command&, const std::string&);
};

std::string set_taps(Command& c, const std::string& v)
{
    long long n = 0;
    if (!whole_number(v, n) || n < 1 || n > designer::max_taps) return "--taps takes a whole number from 1 to 65535";
    c.request.taps = static_cast<int>(n);
    c.have_taps = true;
    return "";
}

std::string set_cutoff(Command& c, const std::string& v)
{
    c.cutoffs_given.clear();
    std::istringstream in(v);
    for (std::string part; std::getline(in, part, ',');) {
        double f = 0;
        if (!real_number(part, f)) return "--cutoff takes one or two numbers separated by a comma (F or F1,F2)";
        c.cutoffs_given.push_back(f);
    }
    if (c.cutoffs_given.empty() || c.cutoffs_given.size() > 2 || (!v.empty() && v.back() == ','))
        return "--cutoff takes one or two numbers separated by a comma (F or F1,F2)";
    c.have_cutoff = true;
    return "";
}

std::string set_rate(Command& c, const std::string& v)
{
    if (!real_number(v, c.sample_rate) || !(c.sample_rate > 0)) return "--sample-rate takes a frequency in Hz above 0";
    return "";
}

std::string set_window(Command& c, const std::string& v)
{
    if (!designer::parse_window(v, c.request.window))
        return "--window takes rectangular, hamming, hann, blackman or kaiser:BETA (BETA from 0 to 700)";
    return "";
}

std::string set_no_scale(Command& c, const std::string&)
{
    c.request.scale = false;
    return "";
}

std::string set_output(Command& c, const std::string& v)
{
    if (v.empty()) return "--output takes a file name";
    c.output = v;
    return "";
}

std::string set_format(Command& c, const std::string& v)
{
    if (!designs::is_filter_format(v) && !is_hardware_format(v))
        return "--format takes text, csv, c, coe, json, cmsis, intel or readmemh";
    c.format = v;
    return "";
}

std::string set_name(Command& c, const std::string& v)
{
    if (!designs::is_c_identifier(v)) return "--name takes a C identifier (letters, digits and _, not first a digit)";
    c.name = v;
    return "";
}

std::string set_c_type(Command& c, const std::string& v)
{
    if (v == "float") c.c_type = designs::CType::float_type;
    else if (v == "double") c.c_type = designs::CType::double_type;
    else return "--c-type takes float or double";
    return "";
}

std::string set_response(Command& c, const std::string& v)
{
    if (v.empty()) return "--response takes a file name";
    c.response = v;
    return "";
}

std::string set_points(Command& c, const std::string& v)
{
    long long n = 0;
    if (!whole_number(v, n) || n < designer::min_points || n > designer::max_points)
        return "--points takes a whole number from 2 to " + std::to_string(designer::max_points);
    c.points = static_cast<int>(n);
    return "";
}

std::string set_plot(Command& c, const std::string& v)
{
    if (v.empty()) return "--plot takes a file name";
    c.plot = v;
    return "";
}

std::string set_show(Command& c, const std::string&)
{
    c.show = true;
    return "";
}

std::string set_display(Command& c, const std::string& v)
{
    if (!display_kind_named(v, c.display)) return "--display takes auto, window, terminal or none";
    return "";
}

std::string set_help(Command& c, const std::string&)
{
    c.help = true;
    return "";
}

const OptionRule rules[] = {
    {"--taps", true, false, true, set_taps},          {"--cutoff", true, false, true, set_cutoff},
    {"--window", true, false, true, set_window},      {"--no-scale", true, false, false, set_no_scale},
    {"--sample-rate", true, true, true, set_rate},    {"--output", true, true, true, set_output},
    {"--format", true, true, true, set_format},       {"--name", true, true, true, set_name},
    {"--c-type", true, true, true, set_c_type},       {"--response", true, true, true, set_response},
    {"--points", true, true, true, set_points},       {"--plot", true, true, true, set_plot},
    {"--show", true, true, false, set_show},          {"--display", true, true, true, set_display},
    {"--help", true, true, false, set_help},
};

std::string nyquist_text(double sample_rate)
{
    designer::RunReport r;
    r.sample_rate = sample_rate;
    return designer::frequency_text(r, 1.0);
}

std::string parse(int argc, char* argv[], Command& c)
{
    c.design = std::strcmp(argv[1], "design") == 0;
    for (int i = 2; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "-h") {
            c.help = true;
        } else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            const std::size_t eq = arg.find('=');
            const std::string name = arg.substr(0, eq);
            if (is_quantisation_option(name)) {
                std::string value;
                if (eq != std::string::npos) value = arg.substr(eq + 1);
                else if (i + 1 < argc) value = argv[++i];
                else return name + " needs a value";
                const std::string error = set_quantisation_option(name, value, c.quantisation);
                if (!error.empty()) return error;
                continue;
            }
            const OptionRule* rule = nullptr;
            for (const OptionRule& r : rules)
                if (name == r.name && (c.design ? r.design : r.analyse)) rule = &r;
            if (!rule) return "unknown option '" + name + "'";
            std::string value;
            if (rule->takes_value) {
                if (eq != std::string::npos) value = arg.substr(eq + 1);
                else if (i + 1 < argc) value = argv[++i];
                else return std::string(rule->name) + " needs a value";
            } else if (eq != std::string::npos) {
                return std::string(rule->name) + " takes no value";
            }
            const std::string error = rule->apply(c, value);
            if (!error.empty()) return error;
        } else if (c.design && !c.have_type) {
            if (!designer::parse_filter_type(arg, c.request.type))
                return "the type is lowpass, highpass, bandpass or bandstop, not '" + arg + "'";
            c.have_type = true;
        } else if (!c.design && !c.have_input) {
            c.input = arg;
            c.have_input = true;
        } else {
            return "unexpected argument '" + arg + "'";
        }
    }
    if (c.help) return "";
    if (c.design) {
        if (!c.have_type) return "the type is missing: lowpass, highpass, bandpass or bandstop";
        if (!c.have_taps) return "--taps is missing: the number of taps, 1 to 65535";
        if (!c.have_cutoff) return "--cutoff is missing: F, or F1,F2 for a band";
        const double nyquist = c.sample_rate > 0 ? 0.5 * c.sample_rate : 1.0;
        c.request.cutoffs.clear();
        for (double f : c.cutoffs_given) {
            if (!(f > 0 && f < nyquist))
                return c.sample_rate > 0 ? "--cutoff takes frequencies above 0 and below FS/2 = " +
                                               nyquist_text(c.sample_rate)
                                         : std::string("--cutoff takes fractions of Nyquist above 0 and below 1 "
                                                       "(or Hz with --sample-rate)");
            c.request.cutoffs.push_back(c.sample_rate > 0 ? f / nyquist : f);
        }
        const std::size_t wanted = designer::is_band(c.request.type) ? 2 : 1;
        if (c.request.cutoffs.size() != wanted)
            return std::string("--cutoff: a ") + designer::filter_type_name(c.request.type) + " design takes " +
                   (wanted == 2 ? "two cutoffs, F1,F2" : "one cutoff");
        const std::string problem = designer::design_problem(c.request);
        if (!problem.empty()) {
            const bool about_taps = problem.find("taps") != std::string::npos;
            return std::string(about_taps ? "--taps: " : c.request.cutoffs.size() == 2 ? "--cutoff: " : "--window: ") + problem;
        }
    }
    if (c.format.empty()) {
        // from the output's extension, else text
        static const struct {
            const char* extension;
            const char* format;
        } by_extension[] = {{".txt", "text"}, {".csv", "csv"}, {".h", "c"}, {".coe", "coe"}, {".json", "json"},
                              {".mem", "readmemh"}};
        c.format = "text";
        for (const auto& e : by_extension) {
            const std::size_t n = std::strlen(e.extension);
            if (c.output.size() > n && c.output.compare(c.output.size() - n, n, e.extension) == 0) c.format = e.format;
        }
    }
    const std::string problem = quantisation_options_problem(c.quantisation, c.format);
    if (!problem.empty()) return problem;
    if (c.name.empty()) c.name = c.output.empty() || c.output == "-" ? "fir_coefficients" : designs::c_name_of_path(c.output);
    return "";
}

// The whole of a file, or of standard input for "-"; false with the system's reason.
bool read_all(const std::string& path, std::string& text, std::string& why)
{
    const int fd = path == "-" ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    char buf[65536];
    bool ok = true;
    while (true) {
        const ssize_t got = ::read(fd, buf, sizeof buf);
        if (got > 0) {
            text.append(buf, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            why = std::strerror(errno);
            ok = false;
        }
        break;
    }
    if (fd != 0) ::close(fd);
    return ok;
}

// Shows the plot on the display asked for and waits for its key, as the classic's plots do.
class PlotShow {
public:
    // Opens the display; false (with the reason on standard error) when a forced one cannot open.
    bool open(DisplayKind named)
    {
        env_ = platform::actual_environment();
        platform::restorer::install();
        const platform::DisplayKind kind = display_kind(named);
        const platform::TerminalAnswers answers = ask_terminal(kind, env_, typed_);
        std::string why;
        display_ = platform::open_display(kind, platform::Surroundings(env_, answers), why);
        if (!display_) {
            std::cerr << "fir: " << why << "\n";
            return false;
        }
        return true;
    }

    void show(const platform::Canvas& canvas, const std::string& title)
    {
        platform::wait_loop::Registration waits(display_.get());  // a key in its window is the key too
        platform::console_open(console_setup(env_));
        platform::keyboard::type_ahead(typed_);
        platform::Plot plot;
        plot.number = 1;
        plot.canvas = &canvas;
        plot.title = "fir: " + title;
        display_->plot_begins(canvas);
        display_->canvas_changed(canvas);
        display_->plot_complete(plot);
        try {
            platform::console_key_wait();
        } catch (const platform::end_of_input&) {
            // the end of the input is the key
        }
        display_->plot_ends();
        display_->close();
        platform::console_close();
    }

private:
    platform::Environment env_;
    std::string typed_;
    std::unique_ptr<platform::PlotDisplay> display_;
};

bool write_file(const std::string& path, const std::string& contents)
{
    std::string why;
    if (designs::write_or_print(path, contents, why)) return true;
    std::cerr << "fir: cannot write " << (path.empty() || path == "-" ? std::string("standard output") : path) << ": "
              << why << "\n";
    return false;
}

}  // namespace

bool is_subcommand(int argc, char* argv[])
{
    return argc >= 2 && (std::strcmp(argv[1], "design") == 0 || std::strcmp(argv[1], "analyse") == 0);
}

int run_subcommand(int argc, char* argv[])
{
    Command c;
    const std::string error = parse(argc, argv, c);
    const std::string who = std::string("fir ") + argv[1];
    if (!error.empty()) {
        std::cerr << who << ": " << error << "\n" << usage(c) << "\n";
        return 2;
    }
    if (c.help) {
        std::cout << design_usage << "\n" << analyse_usage << "\n\n" << subcommand_help << std::flush;
        return std::cout ? 0 : 1;
    }

    // Every way out leaves the terminal as it was, a write beyond a file-size limit fails as a
    // write (and is reported) instead of killing the run, and a fatal signal removes the
    // temporary of a file being written.
    platform::restorer::install();

    designer::RunReport report;
    report.designed = c.design;
    report.program = version_text();
    report.sample_rate = c.sample_rate;
    std::vector<double> taps;
    std::vector<designer::Band> bands;
    if (c.design) {
        std::string problem;
        if (!designer::design(c.request, taps, problem)) {
            std::cerr << who << ": " << problem << "\n" << usage(c) << "\n";
            return 2;
        }
        report.request = c.request;
        report.cutoffs_given = c.cutoffs_given;
        // the passbands found from the response, as fir analyse finds them: the same figures
        // for the same taps
    } else {
        std::string text, why;
        const std::string shown = c.input == "-" ? "standard input" : c.input;
        if (!read_all(c.input, text, why)) {
            std::cerr << who << ": cannot read " << shown << ": " << why << "\n";
            return 1;
        }
        designer::ReadProblem problem;
        if (!designer::read_coefficients(text, taps, problem)) {
            std::cerr << who << ": " << shown << (problem.line ? ":" + std::to_string(problem.line) : std::string()) << ": "
                      << problem.message << "\n";
            return 1;
        }
        report.input = c.input;
    }
    report.figures = designer::figures_of(taps, bands);
    const designs::Quantisation settings = quantisation_of(c.quantisation);
    QuantisedDesign quantised;
    if (settings.on) {
        std::vector<designer::Band> found;  // the float taps' passbands, for both sets of figures
        for (const designer::PassbandFigures& p : report.figures.passbands) found.push_back(p.band);
        quantised = quantise_design(taps, found, settings.fixed);
    }

    // A forced display that cannot open fails the run before any file is written.
    PlotShow show;
    if (c.show && !show.open(c.display)) return 2;

    designs::FilterFile file;
    file.taps = taps;
    file.description = designer::report_lines(report);
    file.json_members = designer::report_json_members(report);
    file.c_name = c.name;
    file.c_type = c.c_type;
    int status = 0;
    std::vector<std::string> hardware_description = file.description;
    if (settings.on) {
        for (const std::string& line : quantisation_lines(quantised, report.figures))
            hardware_description.push_back(line);
        for (const std::string& line : designs::quantisation_description(quantised.q)) file.description.push_back(line);
        for (const std::string& line : quantisation_lines(quantised, report.figures)) file.description.push_back(line);
        file.json_members += ",\n" + quantisation_json_members(quantised, report.figures);
        for (const std::string& line : designs::clipped_messages(quantised.q)) {
            std::cerr << who << ": " << line << "\n";
            status = 1;
        }
    }
    const bool to_stdout = c.output.empty() || c.output == "-";
    const bool hardware = is_hardware_format(c.format) || (settings.on && c.format != "json");
    const std::string contents =
        hardware ? hardware_file_text(c.format, taps, hardware_description, c.name, settings, settings.on ? &quantised : nullptr)
                 : designs::filter_file_text(file, c.format);
    if (!write_file(c.output, contents)) status = 1;
    if (!to_stdout) {
        std::string summary;
        for (const std::string& line : file.description) summary += "# " + line + "\n";
        std::cout << summary << std::flush;
    }
    if (!c.response.empty()) {
        const designer::Response r = designer::frequency_response(taps, c.points);
        const double nyquist = c.sample_rate > 0 ? 0.5 * c.sample_rate : 1.0;
        std::vector<double> f(r.frequency.size());
        const double step = nyquist / (c.points - 1);  // as numpy.linspace(0, nyquist, points)
        for (int k = 0; k < c.points; k++) f[k] = k == c.points - 1 ? nyquist : k * step;
        if (settings.on) {
            const designer::Response rq = designer::frequency_response(quantised.values, c.points, false);
            if (!write_file(c.response, quantised_response_csv(f, r, rq, quantised.q.gain))) status = 1;
        } else {
            std::string why;
            if (!designs::write_response_csv(c.response, f, r.magnitude, r.gain_db, r.phase, why)) {
                std::cerr << "fir: cannot write " << (c.response == "-" ? std::string("standard output") : c.response)
                          << ": " << why << "\n";
                status = 1;
            }
        }
    }
    if (!c.plot.empty() || c.show) {
        const designer::Response r = designer::frequency_response(taps, designer::analysis_points(static_cast<int>(taps.size())));
        platform::Canvas canvas;
        if (settings.on) {
            const designer::Response rq = designer::frequency_response(
                quantised.unscaled, designer::analysis_points(static_cast<int>(taps.size())), false);
            designer::draw_response_plot(canvas, r, report, &rq, quantised_legend(quantised));
        } else {
            designer::draw_response_plot(canvas, r, report);
        }
        std::string why;
        if (!c.plot.empty() && !platform::write_png(canvas, c.plot, why)) {
            std::cerr << "fir: cannot write " << c.plot << ": " << why << "\n";
            status = 1;
        }
        if (c.show) show.show(canvas, designer::report_title(report));
    }
    return status;
}

}  // namespace app
