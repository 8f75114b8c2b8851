// response_file: the response rows, shared by a few threads, and the magnitude response by
// Horner's rule.
#include "designs/response_file.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <exception>
#include <system_error>
#include <thread>

#include "platform/encode/number_text.h"

namespace designs {

using formats::Quantised;

using platform::number_room;
using platform::put_plain_decimal;
using platform::put_shortest;
using platform::shortest_text;

const char* const response_header = "normalized_frequency,actual_frequency,amplitude,gain_db,magnitude\n";
const char* const quantized_response_header =
    "normalized_frequency,actual_frequency,amplitude,gain_db,magnitude,quantized_magnitude,quantized_gain_db\n";

namespace {

// 20 log10(m / reference): -inf where m is 0, nan without a reference.
double magnitude_db(double m, double reference)
{
    if (reference == 0) return NAN;
    return 20 * std::log10(m / reference);
}

// Rows first .. last - 1; q_values: the quantised coefficients' values, or none.
void rows_of(const DesignPlot& plot, const Quantised* q, const std::vector<double>& q_values, std::size_t first,
             std::size_t last, std::string& out)
{
    const Design& d = plot.design;
    std::vector<double> magnitude(last - first), q_magnitude;
    magnitude_response(d.x, d.n, plot.response.data() + first, last - first, magnitude.data());
    if (q) {
        q_magnitude.resize(last - first);
        magnitude_response(q_values.data(), d.n, plot.response.data() + first, last - first, q_magnitude.data());
    }
    const double q_reference = q ? q->gain * static_cast<double>(d.s) : 0;
    out.reserve((last - first) * (q ? 130 : 90));
    char buf[7 * number_room];
    for (std::size_t r = first; r < last; r++) {
        const ResponsePoint& p = plot.response[r];
        char* at = put_shortest(buf, p.z);
        *at++ = ',';
        at = put_shortest(at, static_cast<double>(d.u) * p.z);  // exact: a product of two floats
        *at++ = ',';
        at = put_shortest(at, p.a);
        *at++ = ',';
        at = put_shortest(at, gain_db(p.a, d.s));
        *at++ = ',';
        at = put_shortest(at, magnitude[r - first]);
        if (q) {
            *at++ = ',';
            at = put_shortest(at, q_magnitude[r - first]);
            *at++ = ',';
            at = put_shortest(at, magnitude_db(q_magnitude[r - first], q_reference));
        }
        *at++ = '\n';
        out.append(buf, at);
    }
}

}  // namespace

// The rows are independent, and writing their numbers costs more than the plot's own pass over
// them, so up to eight threads share them, each making its own part.  Every signal is blocked
// in the workers: the program's handlers belong to its main thread.
std::vector<std::string> response_rows(const DesignPlot& plot, const Quantised* q)
{
    std::vector<double> q_values;
    if (q)
        for (std::int64_t t : q->taps) q_values.push_back(q->value_of(t));
    const std::size_t rows = plot.response.size();
    const std::size_t parts =
        std::min<std::size_t>({8, std::max(1u, std::thread::hardware_concurrency()), rows / 1024 + 1});
    std::vector<std::string> texts(parts);
    std::vector<std::exception_ptr> failures(parts);
    auto part = [&](std::size_t p) {
        try {
            rows_of(plot, q, q_values, p * rows / parts, (p + 1) * rows / parts, texts[p]);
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
            part(p);  // no thread to be had: this one makes the part
        }
    }
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    part(0);
    for (std::thread& w : workers) w.join();
    for (const std::exception_ptr& f : failures)
        if (f) std::rethrow_exception(f);
    return texts;
}

std::string response_file_text(const DesignPlot& plot, const Quantised* q)
{
    std::string out = q ? quantized_response_header : response_header;
    for (const std::string& part : response_rows(plot, q)) out += part;
    return out;
}

double gain_db(float a, float s)
{
    if (s == 0) return NAN;
    return 20 * std::log10(std::fabs(static_cast<double>(a)) / s);
}

namespace {

// Horner's rule in w = e^(-jz), one sine and cosine per frequency; backward stable, so the
// error stays within a few hundred rounding units of the sum of |x[i]|.  The frequencies are
// taken a block at a time, so that the block's independent sums keep the processor busy while
// each one waits on its previous term.
template <typename T>
void horner_magnitudes(const T* x, int n, const ResponsePoint* points, std::size_t count, double* magnitude)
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


}  // namespace

void magnitude_response(const float* x, int n, const ResponsePoint* points, std::size_t count, double* magnitude)
{
    horner_magnitudes(x, n, points, count, magnitude);
}

void magnitude_response(const double* x, int n, const ResponsePoint* points, std::size_t count, double* magnitude)
{
    horner_magnitudes(x, n, points, count, magnitude);
}

}  // namespace designs
