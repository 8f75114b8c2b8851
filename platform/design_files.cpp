// design_files: the coefficient and response files (see design_files.h): their texts, the
// magnitude response they carry, and the two outputs that write them.
#include "platform/design_files.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/messages.h"
#include "platform/safe_file.h"

namespace platform {

namespace {

// Large enough for any float or double in any of the forms below (a double in fixed notation
// is never asked for).
constexpr std::size_t number_room = 64;

// Writes a non-finite value as inf, -inf or nan (a NaN's sign and payload carry nothing a
// reader could use); returns the end, or nullptr when v is finite.
template <typename T>
char* non_finite(char* at, T v)
{
    const char* word = std::isnan(v) ? "nan" : !std::isinf(v) ? nullptr : v < 0 ? "-inf" : "inf";
    if (!word) return nullptr;
    for (; *word; ++word) *at++ = *word;
    return at;
}

template <typename T>
char* shortest(char* at, T v)
{
    if (char* end = non_finite(at, v)) return end;
    return std::to_chars(at, at + number_room, v).ptr;
}

// Plain decimal notation, shortest among those that read back to v; always with a point.
char* plain_decimal(char* at, float v)
{
    if (char* end = non_finite(at, v)) return end;
    char* end = std::to_chars(at, at + number_room, v, std::chars_format::fixed).ptr;
    if (std::find(at, end, '.') == end) {
        *end++ = '.';
        *end++ = '0';
    }
    return end;
}

template <typename T>
void append(std::string& out, T v)
{
    char buf[number_room];
    out.append(buf, shortest(buf, v));
}

// A float constant of C and C++: a point or an exponent, and the suffix f.  Non-finite values
// are math.h's INFINITY and NAN, which the header then includes.
void append_c_float(std::string& out, float v)
{
    if (std::isnan(v)) {
        out += "NAN";
        return;
    }
    if (std::isinf(v)) {
        out += v < 0 ? "-INFINITY" : "INFINITY";
        return;
    }
    char buf[number_room + 3];
    char* end = shortest(buf, v);
    if (std::find_if(buf, end, [](char c) { return c == '.' || c == 'e'; }) == end) {
        *end++ = '.';
        *end++ = '0';
    }
    *end++ = 'f';
    out.append(buf, end);
}

std::string file_name(const Plot& plot, const char* extension)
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
std::vector<std::string> description(const Plot& plot, const char* extension)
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
    if (d.s == 0) {
        lines.push_back("peak amplitude s = 0: the amplitude is nowhere positive, so there is no gain in dB");
    } else {
        lines.push_back("peak amplitude s = " + shortest_text(d.s) + ", the 0 dB of the gain");
        // The gain rises with |A|, and distinct floats |A| lie far enough apart for the rounding
        // of the logarithm never to reverse two of them: the smallest |A| has the deepest gain.
        float smallest = INFINITY;
        for (const ResponsePoint& p : plot.response) smallest = std::min(smallest, std::fabs(p.a));
        const double deepest = gain_db(smallest, d.s);
        lines.push_back("deepest gain " + shortest_text(deepest) + " dB, on the plot's " +
                        std::to_string(plot.response.size()) + " frequencies from 0 to pi");
    }
    if (int bad = non_finite_count(d))
        lines.push_back("warning: " + std::to_string(bad) + " of the coefficients " + (bad == 1 ? "is" : "are") +
                        " not finite (written as inf or nan)");
    return lines;
}

std::string text_file(const Plot& plot)
{
    const Design& d = plot.design;
    std::string out;
    for (const std::string& line : description(plot, "txt")) out += "# " + line + "\n";
    if (d.n == 0)
        out += "# no coefficients\n";
    else
        out += "# " + std::to_string(d.n) + " coefficients, x[0] to x[" + std::to_string(d.n - 1) + "], one per line\n";
    for (int i = 0; i < d.n; i++) {
        append(out, d.x[i]);
        out += '\n';
    }
    return out;
}

std::string csv_file(const Plot& plot)
{
    const Design& d = plot.design;
    std::string out = "index,coefficient\n";
    for (int i = 0; i < d.n; i++) {
        out += std::to_string(i) + ',';
        append(out, d.x[i]);
        out += '\n';
    }
    return out;
}

std::string c_file(const Plot& plot)
{
    const Design& d = plot.design;
    char number[16];
    std::snprintf(number, sizeof number, "%03d", plot.number);
    const std::string array = std::string("fir_coefficients_") + number;
    const std::string macro = std::string("FIR_COEFFICIENTS_") + number;
    std::string out = "/*\n";
    for (const std::string& line : description(plot, "h")) out += " * " + line + "\n";
    out += " * " + macro + "_LENGTH is the number of coefficients, " + array + " the coefficients.\n";
    if (d.n == 0) out += " * There are none: C has no empty arrays, so the array holds a single 0.\n";
    out += " */\n";
    out += "#ifndef " + macro + "_H\n#define " + macro + "_H\n\n";
    if (non_finite_count(d)) out += "#include <math.h>\n\n";
    out += "#define " + macro + "_LENGTH " + std::to_string(d.n) + "\n\n";
    out += "static const float " + array + "[" + (d.n == 0 ? std::string("1") : macro + "_LENGTH") + "] = {\n";
    if (d.n == 0) out += "    0.0f\n";
    for (int i = 0; i < d.n; i++) {
        out += "    ";
        append_c_float(out, d.x[i]);
        out += i + 1 < d.n ? ",\n" : "\n";
    }
    out += "};\n\n#endif\n";
    return out;
}

std::string coe_file(const Plot& plot)
{
    const Design& d = plot.design;
    std::string out;
    for (const std::string& line : description(plot, "coe")) out += "; " + line + "\n";
    out += "radix=10;\ncoefdata=";
    if (d.n == 0) out += ";";
    char buf[number_room + 2];
    for (int i = 0; i < d.n; i++) {
        out += '\n';
        out.append(buf, plain_decimal(buf, d.x[i]));
        out += i + 1 < d.n ? ',' : ';';
    }
    out += '\n';
    return out;
}

// Rows first .. last - 1 of the response file.
void response_rows(const Plot& plot, std::size_t first, std::size_t last, std::string& out)
{
    const Design& d = plot.design;
    std::vector<double> magnitude(last - first);
    magnitude_response(d.x, d.n, plot.response.data() + first, last - first, magnitude.data());
    out.reserve((last - first) * 90);
    char buf[5 * number_room];
    for (std::size_t r = first; r < last; r++) {
        const ResponsePoint& p = plot.response[r];
        char* at = shortest(buf, p.z);
        *at++ = ',';
        at = shortest(at, static_cast<double>(d.u) * p.z);  // exact: a product of two floats
        *at++ = ',';
        at = shortest(at, p.a);
        *at++ = ',';
        at = shortest(at, gain_db(p.a, d.s));
        *at++ = ',';
        at = shortest(at, magnitude[r - first]);
        *at++ = '\n';
        out.append(buf, at);
    }
}

const char* const response_header = "normalized_frequency,actual_frequency,amplitude,gain_db,magnitude\n";

// The rows of the response file in consecutive parts.  The rows are independent, so up to
// eight threads share them, each writing its own part; every signal is blocked in them, since
// the program's handlers belong to its main thread.
std::vector<std::string> response_parts(const Plot& plot)
{
    const std::size_t rows = plot.response.size();
    const std::size_t parts = std::min<std::size_t>({8, std::max(1u, std::thread::hardware_concurrency()),
                                                     rows / 1024 + 1});
    std::vector<std::string> texts(parts);
    std::vector<std::exception_ptr> failures(parts);
    auto part = [&](std::size_t p) {
        try {
            response_rows(plot, p * rows / parts, (p + 1) * rows / parts, texts[p]);
        } catch (...) {
            failures[p] = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    sigset_t all, saved;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &saved);
    for (std::size_t p = 1; p < parts; p++) {
        try {
            workers.emplace_back(part, p);
        } catch (const std::system_error&) {
            part(p);  // no thread to be had: this one does it
        }
    }
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    part(0);
    for (std::thread& w : workers) w.join();
    for (const std::exception_ptr& f : failures)
        if (f) std::rethrow_exception(f);
    return texts;
}

class CoefficientFiles : public Output {
public:
    CoefficientFiles(std::string dir, CoefficientFormat format) : dir_(std::move(dir)), format_(format) {}

    void plot_complete(const Plot& plot) override
    {
        std::string path = numbered_path(dir_, "coefficients", plot.number, extension_of(format_));
        std::string error;
        if (!write_text_file(path, coefficient_file_text(plot, format_), error))
            report_failure("fir: cannot write " + path + ": " + error);
    }

private:
    std::string dir_;
    CoefficientFormat format_;
};

class ResponseFiles : public Output {
public:
    explicit ResponseFiles(std::string dir) : dir_(std::move(dir)) {}

    void plot_complete(const Plot& plot) override
    {
        std::string path = numbered_path(dir_, "response", plot.number, "csv");
        const std::vector<std::string> parts = response_parts(plot);
        auto write = [&](std::FILE* file, std::string& why) {
            bool ok = std::fputs(response_header, file) >= 0;
            for (const std::string& part : parts)
                ok = ok && std::fwrite(part.data(), 1, part.size(), file) == part.size();
            if (!ok) why = std::strerror(errno ? errno : EIO);
            return ok;
        };
        std::string error;
        if (!write_file_safely(path, write, error))
            report_failure("fir: cannot write " + path + ": " + error);
    }

private:
    std::string dir_;
};

const struct {
    const char* word;
    const char* extension;
    CoefficientFormat format;
} formats[] = {{"text", "txt", CoefficientFormat::text},
               {"csv", "csv", CoefficientFormat::csv},
               {"c", "h", CoefficientFormat::c},
               {"coe", "coe", CoefficientFormat::coe}};

}  // namespace

bool coefficient_format_named(const std::string& word, CoefficientFormat& format)
{
    for (const auto& f : formats)
        if (word == f.word) {
            format = f.format;
            return true;
        }
    return false;
}

const char* extension_of(CoefficientFormat format)
{
    for (const auto& f : formats)
        if (f.format == format) return f.extension;
    return "txt";
}

std::unique_ptr<Output> make_coefficient_files(const std::string& dir, CoefficientFormat format, std::string& error)
{
    if (!prepare_directory(dir, error)) return nullptr;
    return std::make_unique<CoefficientFiles>(dir, format);
}

std::unique_ptr<Output> make_response_files(const std::string& dir, std::string& error)
{
    if (!prepare_directory(dir, error)) return nullptr;
    return std::make_unique<ResponseFiles>(dir);
}

std::string coefficient_file_text(const Plot& plot, CoefficientFormat format)
{
    switch (format) {
    case CoefficientFormat::csv: return csv_file(plot);
    case CoefficientFormat::c: return c_file(plot);
    case CoefficientFormat::coe: return coe_file(plot);
    case CoefficientFormat::text: break;
    }
    return text_file(plot);
}

std::string response_file_text(const Plot& plot)
{
    std::string out = response_header;
    for (const std::string& part : response_parts(plot)) out += part;
    return out;
}

double gain_db(float a, float s)
{
    if (s == 0) return NAN;
    return 20 * std::log10(std::fabs(static_cast<double>(a)) / s);
}

// Horner's rule in w = e^(-j z), one sine and cosine per frequency.  The frequencies are taken
// a block at a time, so that the block's independent sums keep the processor busy while each
// one waits on its previous term.
void magnitude_response(const float* x, int n, const ResponsePoint* points, std::size_t count, double* magnitude)
{
    constexpr std::size_t block = 8;
    for (std::size_t first = 0; first < count; first += block) {
        const std::size_t m = std::min(block, count - first);
        double c[block], s[block], re[block], im[block];
        for (std::size_t j = 0; j < block; j++) {
            const double z = j < m ? points[first + j].z : 0.0;
            c[j] = std::cos(z);
            s[j] = -std::sin(z);
            re[j] = im[j] = 0;
        }
        for (int i = n - 1; i >= 0; i--) {
            const double xi = x[i];
            for (std::size_t j = 0; j < block; j++) {
                const double r = re[j] * c[j] - im[j] * s[j] + xi;
                im[j] = re[j] * s[j] + im[j] * c[j];
                re[j] = r;
            }
        }
        for (std::size_t j = 0; j < m; j++) magnitude[first + j] = std::hypot(re[j], im[j]);
    }
}

std::string shortest_text(float v)
{
    char buf[number_room];
    return std::string(buf, shortest(buf, v));
}

std::string shortest_text(double v)
{
    char buf[number_room];
    return std::string(buf, shortest(buf, v));
}

std::string plain_decimal_text(float v)
{
    char buf[number_room + 2];
    return std::string(buf, plain_decimal(buf, v));
}

}  // namespace platform
