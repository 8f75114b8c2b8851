// designer_command: fir design and fir analyse in stages, each handing the next what it made
// (fir verify runs the first of them again: designer_verify.cpp):
//   parse     argv into the command line's words (command_line.h)
//   request   checked once across the options (request.h)
//   compute   the taps designed or read, quantised when asked
//   result    the report on them (figures, words, JSON)
//   writers   the coefficient file, the response file, the plot and the display
// Everything that can refuse the run (the command line, a file that cannot be read, a forced
// display that cannot open, an output that cannot be written) does so before the first file is
// written; the files are replaced together once every output is written (safe_file.h).
#include "app/designer_command.h"
#include "app/designer_stages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/figures.h"
#include "analysis/response.h"
#include "app/command_line.h"
#include "app/command_record.h"
#include "app/help_text.h"
#include "app/quantised_design.h"
#include "app/report.h"
#include "app/request.h"
#include "app/session.h"
#include "app/terminal_start.h"
#include "formats/coefficient_formats.h"
#include "formats/hardware_formats.h"
#include "formats/comments.h"
#include "formats/response_csv.h"
#include "methods/firls.h"
#include "methods/minimum_phase.h"
#include "methods/tolerances.h"
#include "methods/window_design.h"
#include "app/designer_plot.h"
#include "picture/plot.h"
#include "platform/encode/number_text.h"
#include "platform/files/plot_files.h"
#include "platform/files/safe_file.h"
#include "platform/system/messages.h"
#include "platform/system/environment.h"
#include "platform/system/helper_threads.h"
#include "platform/system/restorer.h"

namespace app {

namespace {

// The most a coefficient file may hold: 65535 taps of the longest form the program writes, with
// its comments, fit many times over.  A larger input (/dev/zero, a sparse file of gigabytes) is
// refused as soon as it is seen to be larger, never read whole.
constexpr std::size_t max_input_bytes = 64u << 20;

bool standard_input_closed = false;

}  // namespace

// The whole of a file, or of standard input for "-"; false with the reason.
bool read_all(const std::string& path, std::string& text, std::string& why)
{
    if (path == "-" && standard_input_closed) {
        why = "it is closed";
        return false;
    }
    const int fd = path == "-" ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat st;
    bool ok = true;
    if (fstat(fd, &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            why = std::strerror(EISDIR);
            ok = false;
        } else if (S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) > max_input_bytes) {
            why = "larger than 64 MiB (" + std::to_string(st.st_size) + " bytes): not a coefficient file";
            ok = false;
        }
    }
    if (ok && S_ISREG(st.st_mode) && st.st_size > 0) text.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    while (ok) {
        const ssize_t got = ::read(fd, buf, sizeof buf);
        if (got > 0) {
            // A text file holds no NUL byte: /dev/zero and binary files end here, at once.
            if (const void* nul = std::memchr(buf, 0, static_cast<std::size_t>(got))) {
                why = "a NUL byte at offset " + std::to_string(text.size() + static_cast<std::size_t>(static_cast<const char*>(nul) - buf)) +
                      ": not a text file";
                ok = false;
                break;
            }
            if (text.size() + static_cast<std::size_t>(got) > max_input_bytes) {
                why = "more than 64 MiB: not a coefficient file";
                ok = false;
                break;
            }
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

namespace {

// What the file `path` ("-": standard input) holds, read as the command line says (the Q format
// of integers the file does not state).  0, or the exit status with the reason on standard error.
int read_taps(const SubcommandRequest& r, const std::string& path, const char* who, formats::ReadTaps& held)
{
    std::string text, why;
    const std::string shown = path == "-" ? "standard input" : platform::quoted_name(path);
    if (!read_all(path, text, why)) {
        std::cerr << who << ": cannot read " << shown << ": " << why << "\n";
        return 1;
    }
    formats::ReadProblem problem;
    formats::ReadOptions options;
    options.path = path == "-" ? "" : path;
    if (r.quantisation.on) options.bits = r.quantisation.fixed.bits;
    if (r.fraction_bits_given) options.fraction_bits = r.quantisation.fixed.fraction_bits;
    if (!formats::read_coefficient_file(text, options, held, problem)) {
        std::cerr << who << ": " << shown << (problem.line ? ":" + std::to_string(problem.line) : std::string()) << ": "
                  << problem.message << "\n";
        return 1;
    }
    return 0;
}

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

}  // namespace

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
        // out.bands stays empty: a design's passbands are found from its response, as fir
        // analyse finds them, so that the same taps give the same figures
    } else {
        if (int status = read_taps(r, r.input, who, out.read)) return status;
        out.taps = out.read.taps;
    }
    if (r.format == formats::Format::cmsis) {
        // what CMSIS-DSP cannot hold is refused before anything is written; the block sizes at
        // which the library itself goes wrong are said (and written into the header)
        const int bits = r.quantisation.on ? r.quantisation.fixed.bits : out.read.integers ? out.read.q.bits : 0;
        if (bits != 0 && bits != 16 && bits != 32) {
            std::cerr << who << ": --format=cmsis takes 16- or 32-bit integers, and " << r.input << " holds " << bits
                      << "-bit ones: give --quantize=16 or 32\n";
            return 2;
        }
        const formats::CmsisType type = bits == 0    ? formats::CmsisType::f32
                                        : bits == 16 ? formats::CmsisType::q15
                                                     : formats::CmsisType::q31;
        const std::string problem = formats::cmsis_problem(out.taps.size(), type);
        if (!problem.empty()) {
            std::cerr << who << ": " << problem << "\n";
            return 2;
        }
        for (const std::string& line :
             formats::cmsis_warnings(out.taps.size(), type, static_cast<std::size_t>(r.quantisation.block_size)))
            std::cerr << who << ": " << line << "\n";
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

namespace {

// Integers read with no --quantize of the command line's own are the quantised design, exactly
// as the file holds them.
bool reads_integers(const SubcommandRequest& r, const Computed& c)
{
    return !r.design && c.read.integers && !r.quantisation.on;
}

// What the quantised taps stand for, as the quantised design will have them (result()), known
// before the figures are.
std::vector<double> quantised_values_of(const SubcommandRequest& r, const Computed& c)
{
    return quantised_values(reads_integers(r, c) ? c.read.q : formats::quantise(c.taps, r.quantisation.fixed));
}

}  // namespace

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
    analysis::FigureRequest asked;
    asked.stopband_edges = r.stopband_edges;
    report.figures = analysis::figures_of(c.taps, c.bands, asked);
    if (r.design) report.warnings = analysis::unrealised_cutoffs(c.taps, report.figures, r.filter.cutoffs);
    const bool read_integers = reads_integers(r, c);
    if (r.quantisation.on || read_integers) {
        std::vector<analysis::Band> found;
        for (const analysis::PassbandFigures& p : report.figures.passbands) found.push_back(p.band);
        c.integers = read_integers ? quantised_design_of(c.read.q, c.taps, found)
                                   : quantise_design(c.taps, found, r.quantisation.fixed);
        c.quantised = true;
        report.quantised = &c.integers;
    }
}

namespace {

// A file's name as a picture's legend shows it.
std::string shown_name(const std::string& path) { return path == "-" ? std::string("standard input") : path; }

// An output's name as a message shows it.
std::string shown_path(const std::string& path)
{
    return path.empty() || path == "-" ? std::string("standard output") : platform::quoted_name(path);
}

// The run's outputs, one set (safe_file.h), and each one's number in it (-1: not written).
struct RunOutputs {
    platform::OutputFiles files;
    int coefficients = -1, response = -1, plot = -1;
    std::optional<analysis::PlannedAhead> planned;  // the transforms of the figures and the response
    // The quantised response's magnitudes, made aside while the figures are found (the response
    // file's quantised column).
    std::vector<double> quantised_magnitudes;
    std::optional<platform::AsideJob> quantised_aside;
};

// Writes `contents` to output `output` of the set; false after saying why on standard error.
bool write_output(RunOutputs& o, int output, const std::string& contents)
{
    std::string why;
    auto write = [&](std::FILE* file, std::string& reason) {
        if (std::fwrite(contents.data(), 1, contents.size(), file) == contents.size()) return true;
        reason = std::strerror(errno ? errno : EIO);
        return false;
    };
    if (o.files.write(output, write, why)) return true;
    std::cerr << "fir: cannot write " << shown_path(o.files.name(output)) << ": " << why << "\n";
    return false;
}

// Replaces the files of the set once all are written; false after saying why.
bool commit_outputs(RunOutputs& o)
{
    std::string why;
    if (o.files.commit(why)) return true;
    if (!why.empty()) std::cerr << "fir: cannot write " << shown_path(o.files.name(o.files.failed())) << ": " << why << "\n";
    return false;
}

}  // namespace

// The coefficient file, through the table of formats: its comments are the report's lines and
// what quantisation cost, and the command that made it (what fir verify re-derives it from).
std::string coefficient_text(const SubcommandRequest& r, const Computed& c, const RunReport& report)
{
    formats::CoefficientFile file;
    file.taps = c.taps;
    file.integers = c.quantised ? &c.integers.q : nullptr;
    file.description = report_lines(report);
    file.description.push_back(formats::made_by_line(report.command_line));
    const std::vector<std::string> cost = quantisation_lines(report);
    file.description.insert(file.description.end(), cost.begin(), cost.end());
    file.name = r.name;
    file.c_type = r.c_type;
    file.coe_radix = r.quantisation.coe_radix;
    file.block_size = r.quantisation.block_size;
    // The JSON members only for a JSON file: a name that is not UTF-8 cannot be a JSON string,
    // and no other format needs them.
    if (r.format == formats::Format::json) file.json_members = report_json_members(report);
    return formats::file_text(r.format, file);
}

namespace {

bool write_coefficients(const SubcommandRequest& r, const Computed& c, const RunReport& report, RunOutputs& o)
{
    return write_output(o, o.coefficients, coefficient_text(r, c, report));
}

// When the coefficients go to a file, the report's lines go to standard output, once the files
// are in place; false after saying why they could not.
bool write_summary(const SubcommandRequest& r, const Computed& c, const RunReport& report)
{
    if (r.output.empty() || r.output == "-") return true;
    std::vector<std::string> summary = report_lines(report);
    if (c.quantised) {
        const std::vector<std::string> fixed = formats::quantisation_description(c.integers.q);
        summary.insert(summary.end(), fixed.begin(), fixed.end());
    }
    const std::vector<std::string> cost = quantisation_lines(report);
    summary.insert(summary.end(), cost.begin(), cost.end());
    std::string text;
    for (const std::string& line : summary) text += "# " + line + "\n";
    errno = 0;
    std::cout << text << std::flush;
    if (std::cout) return true;
    std::cerr << "fir: cannot write standard output: " << (errno ? std::strerror(errno) : "it is closed") << "\n";
    return false;
}

// The test vectors into --vectors=DIR.
bool write_vectors(const SubcommandRequest& r, const Computed& c, const RunReport& report, const char* who)
{
    (void)who;
    std::string why;
    if (!platform::prepare_directory(r.vectors, why)) {
        std::cerr << "fir: cannot write test vectors in " << platform::quoted_name(r.vectors) << ": " << why << "\n";
        return false;
    }
    std::vector<std::string> comments = report_lines(report);
    comments.push_back(formats::made_by_line(report.command_line));
    bool ok = true;
    for (const formats::VectorFile& f : formats::vector_files(c.integers.q, r.vector_settings, comments)) {
        const std::string path = r.vectors + (r.vectors.back() == '/' ? "" : "/") + f.name;
        if (!platform::write_text_file(path, f.contents, why)) {
            std::cerr << "fir: cannot write " << platform::quoted_name(path) << ": " << why << "\n";
            ok = false;
        }
    }
    return ok;
}

// The response file at --points frequencies from 0 to Nyquist (Hz with a sample rate).
bool write_response(const SubcommandRequest& r, const Computed& c, RunOutputs& o)
{
    // One plan for every transform of the file (the quantised response's, the response's and the
    // group delay's of i h[i]): a large plan's making costs about as much as its transform.  The
    // rows are made from the spectra as they are written, a piece at a time.
    std::optional<analysis::KeepTransforms> keep;
    keep.emplace();
    if (o.quantised_aside) o.quantised_aside->wait();
    const bool made_aside = c.quantised && !o.quantised_magnitudes.empty();
    const analysis::ResponseRows rows =
        made_aside ? analysis::ResponseRows(c.taps, r.points, std::move(o.quantised_magnitudes))
                   : analysis::ResponseRows(c.taps, r.points, c.quantised ? &c.integers.values : nullptr);
    if (o.planned) o.planned->done(r.points);
    keep.reset();  // the plan's memory back before the writing
    formats::ResponseSource source;
    source.rows = rows.size();
    source.quantized = c.quantised;
    source.quantized_gain = c.quantised ? c.integers.q.gain : 1;
    source.group_delay = true;
    // In Hz with a sample rate, as numpy.linspace(0, nyquist, points); else the response's own
    // fractions of Nyquist, which are the same numbers.
    const double nyquist = 0.5 * r.sample_rate, step = nyquist / (r.points - 1);
    source.fill = [&](std::size_t first, std::size_t last, formats::ResponseBlock& b) {
        rows.rows(first, last, {b.frequency.data(), b.magnitude.data(), b.gain_db.data(), b.phase.data(),
                                b.group_delay.data(), c.quantised ? b.quantized_magnitude.data() : nullptr});
        if (r.sample_rate > 0)
            for (std::size_t k = first; k < last; k++)
                b.frequency[k - first] = k == rows.size() - 1 ? nyquist : static_cast<double>(k) * step;
    };
    std::string why;
    auto write = [&](std::FILE* file, std::string& reason) { return formats::write_response_csv(file, source, reason); };
    if (o.files.write(o.response, write, why)) return true;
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
    picture::PlotRequest request = plot_request(r, filters);
    // a design from tolerances: its mask, the gains each band allows (dB)
    if (c.from_tolerances)
        for (const methods::MaskBand& band : methods::mask(r.tolerances)) {
            picture::MaskBand m;
            m.low = band.low;
            m.high = band.high;
            m.lowest_db = band.floor > 0 ? 20 * std::log10(band.floor) : -INFINITY;
            m.highest_db = 20 * std::log10(band.ceiling);
            request.mask.push_back(m);
        }
    return request;
}

// The picture's file, of the kind its name asks for.
bool write_picture(const SubcommandRequest& r, const picture::PlotRequest& request, RunOutputs& o)
{
    std::string bytes, why;
    if (!picture::plot_file_bytes(request, r.plot_kind, bytes, why)) {
        std::cerr << "fir: cannot draw " << shown_path(r.plot) << ": " << why << "\n";
        return false;
    }
    if (write_output(o, o.plot, bytes)) return true;
    return false;
}

}  // namespace

void note_standard_input_closed() { standard_input_closed = true; }

bool is_subcommand(int argc, char* argv[])
{
    if (argc < 2) return false;
    const std::string word = argv[1];
    return word == "design" || word == "analyse" || word == "analyze" || word == "verify";
}

int run_subcommand(int argc, char* argv[])
{
    if (argc >= 2 && std::string(argv[1]) == "verify") return run_verify(argc, argv);
    // parse, request
    CommandLine line;
    std::string error;
    SubcommandRequest r;
    RequestError refusal;
    const bool parsed = parse_command_line(argc, argv, line, error);
    const char* who = command_name(line.face);
    if (parsed && (line.help || line.version)) {
        errno = 0;
        std::cout << (line.help ? help_of(line.face) : std::string(version_text()) + "\n") << std::flush;
        if (std::cout) return 0;
        std::cerr << "fir: cannot write to standard output" << (errno ? std::string(": ") + std::strerror(errno) : "")
                  << "\n";
        return 1;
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

    // Every output is checked, and this run's hold on it taken, before anything is computed or
    // written: a second run into the same files is refused here, and so are two outputs that
    // name one file.
    RunOutputs o;
    // (several files to analyse write no coefficient file: their figures go to standard output)
    if (r.more_inputs.empty()) o.coefficients = o.files.add(r.output.empty() ? "-" : r.output, "--output");
    if (!r.response.empty()) o.response = o.files.add(r.response, "--response");
    if (!r.plot.empty()) o.plot = o.files.add(r.plot, "--plot");
    {
        std::string why;
        if (!o.files.prepare(why)) {
            std::cerr << "fir: cannot write " << shown_path(o.files.name(o.files.failed())) << ": " << why << "\n";
            return 1;
        }
    }

    // compute, result
    Computed c;
    if (int status = compute(r, who, c)) return status;
    RunReport report;
    {
        std::vector<std::string> words = {"fir"};
        for (int i = 1; i < argc; i++) words.push_back(argv[i]);
        report.command_line = shell_line(words);
    }
    // The transforms the figures and the response file will want, planned aside meanwhile: the
    // figures' first, which they wait for, then the response's, made while they are found.
    std::vector<int> ahead = {analysis::analysis_points(static_cast<int>(c.taps.size()))};
    if (o.response >= 0 && r.more_inputs.empty()) ahead.push_back(r.points);
    o.planned.emplace(c.taps.size(), ahead);
    if (o.response >= 0 && r.more_inputs.empty() && (r.quantisation.on || reads_integers(r, c))) {
        // its transform waits for no figure: made beside them, it is not in the response's way
        std::vector<double> values = quantised_values_of(r, c);
        o.quantised_aside.emplace([&o, values = std::move(values), points = r.points] {
            try {
                o.quantised_magnitudes = analysis::magnitudes(values, points);
            } catch (...) {
                // made again with the response, which says why it cannot be
                o.quantised_magnitudes.clear();
            }
        });
    }
    result(r, c, report);
    o.planned->done(ahead[0]);
    if (!r.vectors.empty()) {
        // widths that cannot be used refuse the run before any file is written
        const std::string problem = c.quantised ? formats::vectors_problem(c.integers.q, r.vector_settings)
                                                : "--vectors needs --quantize=B: the vectors are of the integers";
        if (!problem.empty()) {
            std::cerr << who << ": " << problem << "\n" << usage_of(line.face) << "\n";
            return 2;
        }
    }
    // further files: their taps and figures, for the picture and standard output
    std::vector<std::vector<double>> more_taps(r.more_inputs.size());
    std::vector<RunReport> more(r.more_inputs.size());
    for (std::size_t i = 0; i < r.more_inputs.size(); i++) {
        formats::ReadTaps held;
        if (int failed = read_taps(r, r.more_inputs[i], who, held)) return failed;
        more_taps[i] = held.taps;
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
    bool show_here = r.show;
    if (r.show) {
        const platform::Environment env = platform::actual_environment();
        std::string why;
        std::unique_ptr<platform::PlotDisplay> display = open_run_display(r.display, env, session.typed, why);
        if (!display) {
            std::cerr << "fir: " << why << "\n";
            return 2;
        }
        if (!display->shows_plots()) {
            // Nothing would show the plot: said at once, on the terminal (never into a file
            // standard output goes to), and no key is waited for.
            std::ostream& to = env.stdout_is_terminal ? std::cout : std::cerr;
            to << "fir: the plot cannot be shown" << (why.empty() ? " (--display=none)" : ": " + why) << "\n";
            to.flush();
            show_here = false;
        } else {
            if (std::string(display->name()) == "window")
                std::cerr << "fir: the plot is shown in a window; press any key there or here to close it\n";
            session.console = console_setup(env);
            session.source = display.get();
            session.outputs = &outputs;
            outputs.add(std::move(display));
        }
    }
    if (c.from_tolerances && !c.tolerances.design.check.meets) {
        char figures[96];
        std::snprintf(figures, sizeof figures, "passband ripple %.6g dB, stopband %.6g dB",
                      c.tolerances.design.check.ripple_db, -c.tolerances.design.check.attenuation_db);
        std::cerr << who << ": the design does not meet its tolerances (" << figures << "); the file is written\n";
        status = 1;
    }
    if (r.more_inputs.empty()) {
        if (!write_coefficients(r, c, report, o)) status = 1;
        if (!r.vectors.empty() && !write_vectors(r, c, report, who)) status = 1;
        if (o.response >= 0 && !write_response(r, c, o)) status = 1;
    }
    std::optional<picture::PlotRequest> request;
    if (!r.plot.empty() || show_here) request = picture_of(r, c, report, more_taps, more);
    if (o.plot >= 0 && !write_picture(r, *request, o)) status = 1;
    // The files replaced together, once every one is written; then the figures, which speak
    // of files in place (a set that failed has said why, and left every file as it was).
    if (!commit_outputs(o)) {
        status = 1;
    } else if (r.more_inputs.empty()) {
        if (!write_summary(r, c, report)) status = 1;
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
    if (show_here) {
        // the same picture at the display's size, with the key that ends it
        platform::Canvas canvas;
        request->footer = "press a key to end";
        std::string why;
        if (!picture::plot_canvas(*request, canvas, why)) {
            std::cerr << "fir: " << why << "\n";
            return 1;
        }
        const std::string title = "fir: " + request->title;
        if (int shown = run_session(session, [&] { show_picture(outputs, canvas, title); })) status = shown;
    }
    if (request) picture::release_pictures();
    return status;
}

}  // namespace app
