// design_files: what the classic hands the table of formats for each design (its floats, the
// lines on the design, its C names), and the two outputs that write the coefficient and response
// files.
#include "designs/design_files.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/system/messages.h"
#include "platform/encode/number_text.h"
#include "formats/hardware_formats.h"
#include "designs/response_file.h"
#include "platform/files/safe_file.h"

namespace designs {

using formats::CoefficientFile;
using formats::Quantised;
using formats::quantise;
using formats::clipped_messages;

using platform::number_room;
using platform::put_plain_decimal;
using platform::put_shortest;
using platform::shortest_text;

using platform::numbered_path;
using platform::prepare_directory;
using platform::report_failure;
using platform::write_file_safely;
using platform::write_text_file;

namespace {

std::string file_name(const DesignPlot& plot, const char* extension)
{
    return numbered_path("", "coefficients", plot.number, extension);
}

int non_finite_count(const Design& d)
{
    int count = 0;
    for (int i = 0; i < d.n; i++)
        if (!std::isfinite(d.x[i])) count++;
    return count;
}

// The lines that describe a design, without their comment marks.
std::vector<std::string> description(const DesignPlot& plot, const char* extension)
{
    const Design& d = plot.design;
    std::vector<std::string> lines;
    lines.push_back(file_name(plot, extension) + ": a " + d.kind +
                    " filter designed by fir (window method, rectangular window)");
    std::string typed = "window length " + std::to_string(d.n);
    if (d.band)
        typed += ", cutoffs " + shortest_text(d.u) + " and " + shortest_text(d.l) + " rad/s (lower and upper)";
    else
        typed += ", cutoff " + shortest_text(d.u) + " rad/s";
    lines.push_back(typed);
    // For even lengths the classic's amplitude formula, which the plot draws, is not the
    // response of the coefficients written: both are given, each named for what it is.
    const bool even = d.n > 0 && d.n % 2 == 0;
    const std::string classic = even ? " (the classic's formula, as plotted)" : "";
    if (d.s == 0) {
        lines.push_back("peak amplitude s = 0: the amplitude is nowhere positive, so there is no gain in dB" + classic);
    } else {
        lines.push_back("peak amplitude s = " + shortest_text(d.s) + ", the 0 dB of the gain" + classic);
        // The gain rises with |A|, and distinct floats |A| lie far enough apart for the rounding
        // of the logarithm never to reverse two of them: the smallest |A| has the deepest gain.
        float smallest = INFINITY;
        for (const ResponsePoint& p : plot.response) smallest = std::min(smallest, std::fabs(p.a));
        const double deepest = gain_db(smallest, d.s);
        lines.push_back("deepest gain " + shortest_text(deepest) + " dB, on the plot's " +
                        std::to_string(plot.response.size()) + " frequencies from 0 to pi" + classic);
    }
    if (even) {
        std::vector<double> magnitude(plot.response.size());
        magnitude_response(d.x, d.n, plot.response.data(), plot.response.size(), magnitude.data());
        double peak = 0, least = INFINITY;
        for (double m : magnitude) {
            peak = std::max(peak, m);
            least = std::min(least, m);
        }
        std::string line = "true magnitude |x[0] + x[1] e^(-jz) + ... + x[n-1] e^(-j(n-1)z)|: peak " + shortest_text(peak);
        if (peak > 0 && !magnitude.empty())
            line += ", deepest gain " + shortest_text(20 * std::log10(least / peak)) + " dB below it";
        lines.push_back(line);
        bool symmetric = true;
        for (int i = 0; i < d.n / 2; i++) symmetric = symmetric && d.x[i] == d.x[d.n - 1 - i];
        if (!symmetric)
            lines.push_back("not linear phase: the coefficients are centred on x[" + std::to_string((d.n - 1) / 2) +
                            "], half a sample off their middle, so the classic's formula is not their response");
    }
    if (int bad = non_finite_count(d))
        lines.push_back("warning: " + std::to_string(bad) + " of the coefficients " + (bad == 1 ? "is" : "are") +
                        " not finite (written as inf or nan)");
    return lines;
}

// FNV-1a over the design's values: what tells two designs of one kind and length apart in
// their C names.
std::uint32_t design_hash(const Design& d)
{
    std::uint32_t h = 2166136261u;
    auto add = [&](const void* data, std::size_t size) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; i++) h = (h ^ p[i]) * 16777619u;
    };
    add(d.kind, std::strlen(d.kind));
    add(&d.n, sizeof d.n);
    add(&d.u, sizeof d.u);
    add(&d.l, sizeof d.l);
    for (int i = 0; i < d.n; i++) add(&d.x[i], sizeof d.x[i]);
    return h;
}

char* number_of(const DesignPlot& plot, char (&number)[16])
{
    std::snprintf(number, sizeof number, "%03d", plot.number);
    return number;
}

// The array of a float C header is named after the design (fir_lowpass_21_4d3b732d: its kind,
// its length and its values), or after the name asked for and the design's number (taps_001),
// so that the headers of different runs and directories can be included together.  The name of
// the file's number alone (fir_coefficients_001) stays too, for the first header included that
// takes it; the integer headers are named by it.
std::string array_name(const DesignPlot& plot, const std::string& name)
{
    char number[16];
    if (!name.empty()) return name + "_" + number_of(plot, number);
    const Design& d = plot.design;
    char hash[16];
    std::snprintf(hash, sizeof hash, "%08x", static_cast<unsigned>(design_hash(d)));
    std::string array = "fir_";
    for (const char* k = d.kind; *k; k++)
        if (*k != '-') array += *k;
    return array + "_" + std::to_string(d.n) + "_" + hash;
}

std::string identifier_of(const DesignPlot& plot)
{
    char number[16];
    return std::string("fir_coefficients_") + number_of(plot, number);
}

// The file of a format through the table; q: the quantised coefficients, or none.
std::string file_text(const DesignPlot& plot, Format format, const Quantisation& settings, const Quantised* q,
                      const std::string& c_name)
{
    const Design& d = plot.design;
    CoefficientFile f;
    f.taps.assign(d.x, d.x + d.n);
    f.single = true;
    f.integers = q;
    f.description = description(plot, formats::extension_of(format));
    if (format == Format::text) {
        const char* what = q ? " integers, x[0] to x[" : " coefficients, x[0] to x[";
        f.values_line = d.n == 0 ? "no coefficients" : std::to_string(d.n) + what + std::to_string(d.n - 1) + "], one per line";
    }
    f.name = identifier_of(plot);
    if (format == Format::c && !q) {
        f.name = array_name(plot, c_name);
        f.aliases = {identifier_of(plot)};
    }
    f.coe_radix = settings.coe_radix;
    f.block_size = settings.block_size;
    return formats::file_text(format, f);
}

// Every clipped tap of a file, as a failure of the run.
void report_clipped(const std::string& path, const Quantised& q)
{
    for (const std::string& line : clipped_messages(q)) report_failure("fir: " + platform::quoted_name(path) + ": " + line);
}

class CoefficientFiles : public platform::Output {
public:
    CoefficientFiles(std::string dir, Format format, const Quantisation& quantisation, std::string c_name)
        : dir_(std::move(dir)), format_(format), quantisation_(quantisation), c_name_(std::move(c_name))
    {
    }

    void plot_complete(const platform::Plot& p) override
    {
        const DesignPlot& plot = designed_plot(p.number);
        std::string path = numbered_path(dir_, "coefficients", plot.number, formats::extension_of(format_));
        std::string error;
        Quantised q;
        if (quantisation_.on) {
            q = quantised_coefficients(plot, quantisation_);
            report_clipped(path, q);
        }
        if (!write_text_file(path, file_text(plot, format_, quantisation_, quantisation_.on ? &q : nullptr, c_name_), error))
            report_failure("fir: cannot write " + platform::quoted_name(path) + ": " + error);
    }

private:
    std::string dir_;
    Format format_;
    Quantisation quantisation_;
    std::string c_name_;
};

class ResponseFiles : public platform::Output {
public:
    ResponseFiles(std::string dir, const Quantisation& quantisation, bool report_clipping)
        : dir_(std::move(dir)), quantisation_(quantisation), report_clipping_(report_clipping)
    {
    }

    void plot_complete(const platform::Plot& p) override
    {
        const DesignPlot& plot = designed_plot(p.number);
        std::string path = numbered_path(dir_, "response", plot.number, "csv");
        Quantised q;
        if (quantisation_.on) {
            q = quantised_coefficients(plot, quantisation_);
            if (report_clipping_) report_clipped(path, q);
        }
        const std::vector<std::string> parts = response_rows(plot, quantisation_.on ? &q : nullptr);
        const char* header = quantisation_.on ? quantized_response_header : response_header;
        auto write = [&](std::FILE* file, std::string& why) {
            bool ok = std::fputs(header, file) >= 0;
            for (const std::string& part : parts)
                ok = ok && std::fwrite(part.data(), 1, part.size(), file) == part.size();
            if (!ok) why = std::strerror(errno ? errno : EIO);
            return ok;
        };
        std::string error;
        if (!write_file_safely(path, write, error))
            report_failure("fir: cannot write " + platform::quoted_name(path) + ": " + error);
    }

private:
    std::string dir_;
    Quantisation quantisation_;
    bool report_clipping_;
};

}  // namespace

Quantised quantised_coefficients(const DesignPlot& plot, const Quantisation& quantisation)
{
    const Design& d = plot.design;
    return quantise(std::vector<double>(d.x, d.x + d.n), quantisation.fixed);
}

std::unique_ptr<platform::Output> make_coefficient_files(const std::string& dir, Format format,
                                                         std::string& error, const Quantisation& quantisation,
                                                         const std::string& c_name)
{
    if (!prepare_directory(dir, error)) return nullptr;
    return std::make_unique<CoefficientFiles>(dir, format, quantisation, c_name);
}

std::unique_ptr<platform::Output> make_response_files(const std::string& dir, std::string& error,
                                                      const Quantisation& quantisation, bool report_clipping)
{
    if (!prepare_directory(dir, error)) return nullptr;
    return std::make_unique<ResponseFiles>(dir, quantisation, report_clipping);
}

std::string coefficient_file_text(const DesignPlot& plot, Format format, const Quantisation& quantisation,
                                  const std::string& c_name)
{
    if (!quantisation.on) return file_text(plot, format, quantisation, nullptr, c_name);
    const Quantised q = quantised_coefficients(plot, quantisation);
    return file_text(plot, format, quantisation, &q, c_name);
}

}  // namespace designs
