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
#include <cmath>
#include <cstdio>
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
#include "methods/firls.h"
#include "methods/minimum_phase.h"
#include "methods/tolerances.h"
#include "methods/window_design.h"
#include "picture/response_plot.h"
#include "platform/files/plot_files.h"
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

// What the compute stage makes: the taps, the passbands they are measured in, and the integers.
struct Computed {
    std::vector<double> taps;
    std::vector<analysis::Band> bands;  // a design's; empty: found from the response
    bool quantised = false;
    QuantisedDesign integers;
    bool from_tolerances = false;
    ToleranceReport tolerances;
    bool shaped = false;
    ShapeReport shape;
};

// multiband, differentiator, hilbert (remez, or firls) and arbitrary (frequency sampling).  0, or
// the exit status with the reason on standard error.
int design_shape(const SubcommandRequest& r, const char* who, Computed& out)
{
    using S = SubcommandRequest::ShapeMethod;
    ShapeReport& d = out.shape;
    out.shaped = true;
    if (r.shape_method == S::frequency_sampling) {
        d.method = "frequency sampling";
        d.frequencies = r.sampling.frequencies;
        d.gains = r.sampling.gains;
        d.antisymmetric = r.sampling.antisymmetric;
        for (double& f : d.frequencies) f *= r.sample_rate > 0 ? r.sample_rate / 2 : 1;
        out.taps = methods::frequency_sampling(r.sampling);
        return 0;
    }
    d.bands = r.bands_given;
    d.weight = r.shape_method == S::firls ? r.firls.weight : r.remez.weight;
    if (r.shape_method == S::firls) {
        d.method = "firls";
        d.desired = r.firls.desired;
        const methods::LeastSquaresResult got = methods::least_squares(r.firls, true);
        d.condition_number = got.condition_number;
        out.taps = got.taps;
    } else {
        d.method = "remez";
        d.desired = r.remez.desired;
        const methods::RemezResult got = methods::remez(r.remez);
        d.iterations = got.iterations;
        d.deviation = got.deviation;
        if (!got.converged) {
            std::cerr << who << ": remez: " << got.failure << "\n";
            return 1;
        }
        out.taps = got.taps;
        if (r.remez.type == methods::RemezType::hilbert) {
            for (double& v : out.taps) v = -v;
            d.textbook_sign = true;
        }
    }
    // the passbands the figures measure: the bands whose desired gain is not zero (a multiband's)
    if (r.filter.type == methods::FilterType::multiband) {
        const std::vector<double>& b = r.shape_method == S::firls ? r.firls.bands : r.remez.bands;
        for (std::size_t i = 0; 2 * i + 1 < b.size(); i++) {
            const double g = r.shape_method == S::firls ? std::max(r.firls.desired[2 * i], r.firls.desired[2 * i + 1])
                                                        : r.remez.desired[i];
            if (g == 0) continue;
            const double lo = b[2 * i], hi = b[2 * i + 1];
            out.bands.push_back({lo, hi, lo == 0 ? 0.0 : hi == 1 ? 1.0 : 0.5 * (lo + hi), lo > 0, hi < 1});
        }
    }
    return 0;
}

// A design from tolerances: the shortest by the method (auto: by each, the shortest kept), or
// the length asked for, checked.  0, or the exit status with the reason on standard error.
int design_from_tolerances(const SubcommandRequest& r, const char* who, Computed& out)
{
    using M = CommandLine::Method;
    ToleranceReport& t = out.tolerances;
    t.tolerances = r.tolerances;
    t.taps_given = r.taps_given;
    const methods::Method chosen = r.method == M::kaiser ? methods::Method::kaiser
                                   : r.method == M::firls ? methods::Method::firls
                                                          : methods::Method::remez;
    // Made minimum phase, the filter's magnitude is about the square root of its prototype's:
    // the prototype is designed to the squared tolerances (AS doubled, delta_p' = 2 dp - dp^2) so
    // that the result can meet the ones asked for; the result is checked against those.
    methods::Tolerances prototype = r.tolerances;
    if (r.minimum_phase) {
        const double dp = methods::passband_deviation(r.tolerances.ripple_db);
        const double wide = 2 * dp - dp * dp;
        prototype.ripple_db = 20 * std::log10((1 + wide) / (1 - wide));
        prototype.attenuation_db = std::min(2 * r.tolerances.attenuation_db, methods::max_attenuation_db);
    }
    if (r.taps_given) {
        if (!methods::length_allowed(chosen, prototype, r.filter.taps)) {
            std::cerr << who << ": --taps: " << methods::method_name(chosen) << " needs an odd length of 3 or more here"
                      << "\n" << usage_of(Face::design) << "\n";
            return 2;
        }
        t.design = methods::design_at(chosen, prototype, r.filter.taps, r.grid_density);
        t.tried = {t.design};
    } else if (r.method == M::automatic) {
        const methods::AutoDesign a = methods::shortest_auto(prototype, r.grid_density);
        t.design = a.chosen;
        t.tried = a.tried;
    } else {
        t.design = methods::shortest(chosen, prototype, r.grid_density);
        t.tried = {t.design};
    }
    if (!t.design.designed || (!r.taps_given && !t.design.meets)) {
        std::cerr << who << ": " << (t.design.failure.empty() ? "no design meets the tolerances" : t.design.failure)
                  << "\n";
        return 1;
    }
    if (t.design.method == methods::Method::firls) {
        // the condition number, for the report, of the one written
        methods::LeastSquaresRequest q;
        q.taps = t.design.taps;
        const double ratio = methods::passband_deviation(prototype.ripple_db) /
                             methods::stopband_deviation(prototype.attenuation_db);
        for (const methods::MaskBand& b : methods::mask(prototype)) {
            q.bands.insert(q.bands.end(), {b.low, b.high});
            q.desired.insert(q.desired.end(), {b.pass ? 1.0 : 0.0, b.pass ? 1.0 : 0.0});
            q.weight.push_back(b.pass ? 1.0 : ratio * ratio);  // as the design's own (tolerances.cpp)
        }
        t.design.condition_number = methods::least_squares(q, true).condition_number;
    }
    const methods::Tolerances probe_k = r.tolerances;
    t.kaiserord_taps = methods::shortest(methods::Method::kaiser, probe_k, r.grid_density, 0).estimate;
    t.kaiser_beta = methods::design_at(methods::Method::kaiser, probe_k, 3, r.grid_density).beta;
    t.herrmann_taps = methods::design_at(methods::Method::remez, probe_k, 3, r.grid_density).estimate;
    out.taps = t.design.h;
    out.from_tolerances = true;
    for (const methods::MaskBand& b : methods::mask(r.tolerances))
        if (b.pass)
            out.bands.push_back({b.low, b.high, b.low == 0 ? 0.0 : b.high == 1 ? 1.0 : 0.5 * (b.low + b.high), b.low > 0,
                                 b.high < 1});
    return 0;
}

// The taps designed or read, quantised when asked.  0, or the exit status with the reason on
// standard error.
int compute(const SubcommandRequest& r, const char* who, Computed& out)
{
    if (r.design && r.shape_method != SubcommandRequest::ShapeMethod::none) {
        if (int status = design_shape(r, who, out)) return status;
    } else if (r.design && r.from_tolerances) {
        if (int status = design_from_tolerances(r, who, out)) return status;
    } else if (r.design) {
        std::string problem;
        if (!methods::design(r.filter, out.taps, problem)) {
            std::cerr << who << ": " << problem << "\n" << usage_of(Face::design) << "\n";
            return 2;
        }
        out.bands = methods::design_passbands(r.filter);
    } else {
        std::string text, why;
        const std::string shown = r.input == "-" ? "standard input" : r.input;
        if (!read_all(r.input, text, why)) {
            std::cerr << who << ": cannot read " << shown << ": " << why << "\n";
            return 1;
        }
        formats::ReadProblem problem;
        if (!formats::read_coefficients(text, out.taps, problem)) {
            std::cerr << who << ": " << shown << (problem.line ? ":" + std::to_string(problem.line) : std::string())
                      << ": " << problem.message << "\n";
            return 1;
        }
    }
    // Gains or weights beyond what doubles hold can make any method's arithmetic overflow: such
    // taps are never written.
    for (double v : out.taps)
        if (!std::isfinite(v)) {
            std::cerr << who << ": the design's taps are not finite numbers (a gain or weight too large for double precision)\n";
            return 1;
        }
    if (r.design && r.minimum_phase) {
        const std::string problem = methods::minimum_phase_problem(out.taps);
        if (!problem.empty()) {
            std::cerr << who << ": --minimum-phase: " << problem << "\n";
            return 2;
        }
        const std::vector<double> linear = out.taps;
        out.taps = methods::minimum_phase(linear, r.minimum_phase_method);
        if (out.taps.empty()) {
            std::cerr << who << ": --minimum-phase=" << methods::minimum_phase_method_name(r.minimum_phase_method)
                      << ": the conversion gives no finite taps (hilbert needs unity passbands and zero stopbands)\n";
            return 1;
        }
        const double error = methods::minimum_phase_magnitude_error(linear, out.taps);
        out.tolerances.minimum_phase = out.shape.minimum_phase = true;
        out.tolerances.minimum_phase_method = out.shape.minimum_phase_method = r.minimum_phase_method;
        out.tolerances.minimum_phase_error = out.shape.minimum_phase_error = error;
        if (out.from_tolerances) out.tolerances.design.check = methods::check(out.taps, r.tolerances);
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
        if (c.from_tolerances) {
            report.request.taps = static_cast<int>(c.taps.size());
            report.tolerances = &c.tolerances;
        } else if (c.shaped) {
            report.request.taps = static_cast<int>(c.taps.size());
            report.shape = &c.shape;
        } else if (c.shape.minimum_phase) {
            report.window_minimum_phase = &c.shape;  // the window design's lines, and the conversion's
        }
    } else {
        report.input = r.input;
    }
    report.figures = analysis::figures_of(c.taps, c.bands);
    if (r.quantisation.on) {
        std::vector<analysis::Band> found;
        for (const analysis::PassbandFigures& p : report.figures.passbands) found.push_back(p.band);
        c.integers = quantise_design(c.taps, found, r.quantisation.fixed);
        c.quantised = true;
        report.quantised = &c.integers;
    }
}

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
    formats::ResponseColumns columns{&f, &response.magnitude, &response.gain_db, &response.phase};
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

// The plot of the response, with the quantised response over it.
void draw_plot(const Computed& c, const RunReport& report, platform::Canvas& canvas)
{
    const int points = analysis::analysis_points(static_cast<int>(c.taps.size()));
    const analysis::Response response = analysis::frequency_response(c.taps, points);
    if (!c.quantised) {
        picture::draw_response_plot(canvas, response, plot_words(report));
        return;
    }
    const analysis::Response quantised = analysis::frequency_response(c.integers.unscaled, points, false);
    picture::draw_response_plot(canvas, response, plot_words(report), &quantised, quantised_legend(report));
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
    int status = 0;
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
    if (c.from_tolerances && !c.tolerances.design.check.meets) {
        char figures[96];
        std::snprintf(figures, sizeof figures, "passband ripple %.6g dB, stopband %.6g dB",
                      c.tolerances.design.check.ripple_db, -c.tolerances.design.check.attenuation_db);
        std::cerr << who << ": the design does not meet its tolerances (" << figures << "); the file is written\n";
        status = 1;
    }
    if (!write_coefficients(r, c, report)) status = 1;
    if (!r.response.empty() && !write_response(r, c)) status = 1;
    if (!r.plot.empty() || r.show) {
        platform::Canvas canvas;
        draw_plot(c, report, canvas);
        std::string why;
        if (!r.plot.empty() && !platform::write_png(canvas, r.plot, why)) {
            std::cerr << "fir: cannot write " << r.plot << ": " << why << "\n";
            status = 1;
        }
        if (r.show) {
            const std::string title = "fir: " + report_title(report);
            if (int shown = run_session(session, [&] { show_picture(outputs, canvas, title); })) status = shown;
        }
    }
    return status;
}

}  // namespace app
