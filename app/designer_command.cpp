// designer_command: fir design and fir analyse in stages, each handing the next what it made:
//   parse     argv into the command line's words (command_line.h)
//   request   checked once across the options (request.h)
//   compute   the taps designed or read, quantised when asked
//   result    the report on them (figures, words, JSON)
//   writers   the coefficient file, the response file, the plot and the display
// Everything that can refuse the run (the command line, a file that cannot be read, a forced
// display that cannot open) does so before the first file is written, and each file is written
// whole or not at all.
#include "app/designer_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <vector>

#include "analysis/figures.h"
#include "analysis/response.h"
#include "app/command_line.h"
#include "app/help_text.h"
#include "app/quantised_design.h"
#include "app/report.h"
#include "app/request.h"
#include "app/session.h"
#include "app/terminal_start.h"
#include "formats/coefficient_formats.h"
#include "formats/response_csv.h"
#include "methods/window_design.h"
#include "app/designer_plot.h"
#include "picture/plot.h"
#include "platform/files/plot_files.h"
#include "platform/files/safe_file.h"
#include "platform/system/environment.h"
#include "platform/system/restorer.h"

namespace app {

namespace {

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

// The taps of the file `path` ("-": standard input).  0, or the exit status with the reason on
// standard error.
int read_taps(const std::string& path, const char* who, std::vector<double>& taps)
{
    std::string text, why;
    const std::string shown = path == "-" ? "standard input" : path;
    if (!read_all(path, text, why)) {
        std::cerr << who << ": cannot read " << shown << ": " << why << "\n";
        return 1;
    }
    formats::ReadProblem problem;
    if (!formats::read_coefficients(text, taps, problem)) {
        std::cerr << who << ": " << shown << (problem.line ? ":" + std::to_string(problem.line) : std::string()) << ": "
                  << problem.message << "\n";
        return 1;
    }
    return 0;
}

// What the compute stage makes: the taps, the passbands they are measured in, and the integers.
struct Computed {
    std::vector<double> taps;
    std::vector<analysis::Band> bands;  // a design's; empty: found from the response
    bool quantised = false;
    QuantisedDesign integers;
};

// The taps designed or read, quantised when asked.  0, or the exit status with the reason on
// standard error.
int compute(const SubcommandRequest& r, const char* who, Computed& out)
{
    if (r.design) {
        std::string problem;
        if (!methods::design(r.filter, out.taps, problem)) {
            std::cerr << who << ": " << problem << "\n" << usage_of(Face::design) << "\n";
            return 2;
        }
        // out.bands stays empty: a design's passbands are found from its response, as fir
        // analyse finds them, so that the same taps give the same figures
    } else if (int status = read_taps(r.input, who, out.taps)) {
        return status;
    }
    return 0;
}

// The report on the taps; quantised, the integers' figures are measured in the float taps'
// passbands.
void result(const SubcommandRequest& r, Computed& c, RunReport& report)
{
    report.designed = r.design;
    report.program = version_text();
    report.sample_rate = r.sample_rate;
    if (r.design) {
        report.request = r.filter;
        report.cutoffs_given = r.cutoffs_given;
    } else {
        report.input = r.input;
    }
    analysis::FigureRequest asked;
    asked.stopband_edges = r.stopband_edges;
    report.figures = analysis::figures_of(c.taps, c.bands, asked);
    if (r.design) report.warnings = analysis::unrealised_cutoffs(c.taps, report.figures, r.filter.cutoffs);
    if (r.quantisation.on) {
        std::vector<analysis::Band> found;
        for (const analysis::PassbandFigures& p : report.figures.passbands) found.push_back(p.band);
        c.integers = quantise_design(c.taps, found, r.quantisation.fixed);
        c.quantised = true;
        report.quantised = &c.integers;
    }
}

std::string shown_name(const std::string& path) { return path == "-" ? std::string("standard input") : path; }

std::string shown_path(const std::string& path)
{
    return path.empty() || path == "-" ? std::string("standard output") : path;
}

// The coefficient file, through the table of formats: its comments are the report's lines and
// what quantisation cost.  When it goes to a file, the same lines go to standard output.
bool write_coefficients(const SubcommandRequest& r, const Computed& c, const RunReport& report)
{
    formats::CoefficientFile file;
    file.taps = c.taps;
    file.integers = c.quantised ? &c.integers.q : nullptr;
    file.description = report_lines(report);
    const std::vector<std::string> cost = quantisation_lines(report);
    file.description.insert(file.description.end(), cost.begin(), cost.end());
    file.name = r.name;
    file.c_type = r.c_type;
    file.coe_radix = r.quantisation.coe_radix;
    file.block_size = r.quantisation.block_size;
    file.json_members = report_json_members(report);
    std::string why;
    if (!formats::write_or_print(r.output, formats::file_text(r.format, file), why)) {
        std::cerr << "fir: cannot write " << shown_path(r.output) << ": " << why << "\n";
        return false;
    }
    if (!r.output.empty() && r.output != "-") {
        std::vector<std::string> summary = report_lines(report);
        if (c.quantised) {
            const std::vector<std::string> fixed = formats::quantisation_description(c.integers.q);
            summary.insert(summary.end(), fixed.begin(), fixed.end());
        }
        summary.insert(summary.end(), cost.begin(), cost.end());
        std::string text;
        for (const std::string& line : summary) text += "# " + line + "\n";
        std::cout << text << std::flush;
    }
    return true;
}

// The response file at --points frequencies from 0 to Nyquist (Hz with a sample rate).
bool write_response(const SubcommandRequest& r, const Computed& c)
{
    const analysis::Response response = analysis::frequency_response(c.taps, r.points);
    const double nyquist = r.sample_rate > 0 ? 0.5 * r.sample_rate : 1.0;
    std::vector<double> f(response.frequency.size());
    const double step = nyquist / (r.points - 1);  // as numpy.linspace(0, nyquist, points)
    for (int k = 0; k < r.points; k++) f[k] = k == r.points - 1 ? nyquist : k * step;
    const std::vector<double> delay = analysis::group_delay(c.taps, response);
    formats::ResponseColumns columns{&f, &response.magnitude, &response.gain_db, &response.phase};
    columns.group_delay = &delay;
    analysis::Response quantised;
    if (c.quantised) {
        quantised = analysis::frequency_response(c.integers.values, r.points, false);
        columns.quantized_magnitude = &quantised.magnitude;
        columns.quantized_gain = c.integers.q.gain;
    }
    std::string why;
    if (formats::write_response_csv(r.response, columns, why)) return true;
    std::cerr << "fir: cannot write " << shown_path(r.response) << ": " << why << "\n";
    return false;
}

// The picture of the taps (with the quantised taps over them), and of the further files.
picture::PlotRequest picture_of(const SubcommandRequest& r, const Computed& c, const RunReport& report,
                                const std::vector<std::vector<double>>& more_taps, const std::vector<RunReport>& more)
{
    std::vector<PlottedFilter> filters;
    PlottedFilter main;
    main.taps = &c.taps;
    main.report = &report;
    main.label = r.more_inputs.empty() ? (c.quantised ? "float" : "") : shown_name(r.input);
    if (c.quantised) {
        main.quantised = &c.integers.unscaled;
        main.quantised_label = quantised_legend(report);
    }
    filters.push_back(main);
    for (std::size_t i = 0; i < more.size(); i++) {
        PlottedFilter f;
        f.taps = &more_taps[i];
        f.report = &more[i];
        f.label = shown_name(r.more_inputs[i]);
        filters.push_back(f);
    }
    return plot_request(r, filters);
}

// The picture's file, of the kind its name asks for.
bool write_picture(const SubcommandRequest& r, const picture::PlotRequest& request)
{
    std::string bytes, why;
    if (picture::plot_file_bytes(request, r.plot_kind, bytes, why) &&
        platform::write_text_file(r.plot, bytes, why))
        return true;
    std::cerr << "fir: cannot write " << r.plot << ": " << why << "\n";
    return false;
}

}  // namespace

bool is_subcommand(int argc, char* argv[])
{
    if (argc < 2) return false;
    const std::string word = argv[1];
    return word == "design" || word == "analyse" || word == "analyze";
}

int run_subcommand(int argc, char* argv[])
{
    // parse, request
    CommandLine line;
    std::string error;
    SubcommandRequest r;
    RequestError refusal;
    const bool parsed = parse_command_line(argc, argv, line, error);
    const char* who = command_name(line.face);
    if (parsed && (line.help || line.version)) {
        std::cout << (line.help ? help_of(line.face) : std::string(version_text()) + "\n") << std::flush;
        return std::cout ? 0 : 1;
    }
    if (parsed && !subcommand_request(line, r, refusal)) error = message_of(refusal);
    if (!error.empty()) {
        std::cerr << who << ": " << error << "\n" << usage_of(line.face) << "\n";
        return 2;
    }

    // Every way out leaves the terminal as it was, a write beyond a file-size limit fails as a
    // write (and is reported) instead of killing the run, and a fatal signal removes the
    // temporary of a file being written.
    platform::restorer::install();

    // compute, result
    Computed c;
    if (int status = compute(r, who, c)) return status;
    RunReport report;
    result(r, c, report);
    // further files: their taps and figures, for the picture and standard output
    std::vector<std::vector<double>> more_taps(r.more_inputs.size());
    std::vector<RunReport> more(r.more_inputs.size());
    for (std::size_t i = 0; i < r.more_inputs.size(); i++) {
        if (int failed = read_taps(r.more_inputs[i], who, more_taps[i])) return failed;
        SubcommandRequest one = r;
        one.input = r.more_inputs[i];
        Computed each;
        each.taps = more_taps[i];
        result(one, each, more[i]);
    }
    int status = 0;
    for (const analysis::CutoffWarning& w : report.warnings) std::cerr << who << ": " << warning_text(report, w) << "\n";
    if (c.quantised)
        for (const std::string& clipped : formats::clipped_messages(c.integers.q)) {
            std::cerr << who << ": " << clipped << "\n";
            status = 1;
        }

    // writers: a forced display that cannot open fails the run before any file is written
    Session session;
    platform::Outputs outputs;
    if (r.show) {
        const platform::Environment env = platform::actual_environment();
        std::string why;
        std::unique_ptr<platform::PlotDisplay> display = open_run_display(r.display, env, session.typed, why);
        if (!display) {
            std::cerr << "fir: " << why << "\n";
            return 2;
        }
        session.console = console_setup(env);
        session.source = display.get();
        session.outputs = &outputs;
        outputs.add(std::move(display));
    }
    if (r.more_inputs.empty()) {
        if (!write_coefficients(r, c, report)) status = 1;
        if (!r.response.empty() && !write_response(r, c)) status = 1;
    } else {
        // several files: each file's figures, one after the other
        std::vector<const RunReport*> all{&report};
        for (const RunReport& each : more) all.push_back(&each);
        std::string text;
        for (std::size_t i = 0; i < all.size(); i++) {
            if (i) text += "\n";
            for (const std::string& l : report_lines(*all[i])) text += "# " + l + "\n";
        }
        std::cout << text << std::flush;
        if (!std::cout) status = 1;
    }
    if (!r.plot.empty() || r.show) {
        picture::PlotRequest request = picture_of(r, c, report, more_taps, more);
        if (!r.plot.empty() && !write_picture(r, request)) status = 1;
        if (r.show) {
            // the same picture at the display's size, with the key that ends it
            platform::Canvas canvas;
            request.footer = "press a key to end";
            std::string why;
            if (!picture::plot_canvas(request, canvas, why)) {
                std::cerr << "fir: " << why << "\n";
                return 1;
            }
            const std::string title = "fir: " + request.title;
            if (int shown = run_session(session, [&] { show_picture(outputs, canvas, title); })) status = shown;
        }
        picture::release_pictures();
    }
    return status;
}

}  // namespace app
