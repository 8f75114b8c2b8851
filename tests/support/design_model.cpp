// design_model: the independent model of the designs and the trace used by the tests.
#include "support/design_model.h"

#include <cmath>
#include <cstdlib>

namespace fir_test {

namespace {
const float pi_f = 3.1415927f;
}

int trunc16(double v)
{
    if (std::isnan(v)) return 0;
    if (v >= 32767.0) return 32767;
    if (v <= -32768.0) return -32768;
    return static_cast<int>(std::trunc(v));
}

std::vector<float> model_coefficients(const Design& d)
{
    std::vector<float> x;
    const int b = (d.n - 1) / 2;
    const double p = pi_f;
    const double lu = static_cast<double>(d.l) / static_cast<double>(d.u);
    for (int i = 0; i < d.n; i++) {
        const int m = i - b;
        double v = 0;
        switch (d.kind) {
        case Kind::lowpass:
            v = m == 0 ? 1.0 / p : std::sin(double(m)) / (m * p);
            break;
        case Kind::highpass:
            v = m == 0 ? 1.0 - 1.0 / p : double(float(std::sin(m * p) - std::sin(double(m)))) / (m * p);
            break;
        case Kind::bandpass:
            v = m == 0 ? (lu - 1.0) / p : double(float(std::sin(m * lu) - std::sin(double(m)))) / (m * p);
            break;
        case Kind::bandreject:
            v = m == 0 ? ((p - lu) + 1.0) / p
                       : double(float(std::sin(double(m)) - std::sin(m * lu) + std::sin(m * p))) / (m * p);
            break;
        }
        x.push_back(static_cast<float>(v));
    }
    return x;
}

float model_amplitude(float z, int k, int last, bool odd_length, const float* x)
{
    float sum = 0;
    for (int i = 0; i <= last; i++)
        sum = static_cast<float>(std::cos(double(k - i) * double(z)) * (2.0 * double(x[i])) + double(sum));
    return odd_length ? static_cast<float>(double(x[k]) + double(sum)) : sum;
}

std::vector<float> model_grid(double step)
{
    std::vector<float> g;
    for (float z = 0; z <= pi_f; z = static_cast<float>(double(z) + step)) g.push_back(z);
    return g;
}

float model_peak(int k, int last, bool odd_length, const float* x, int* at)
{
    float s = 0;
    int where = -1, i = 0;
    for (float z : model_grid(0.0004)) {
        float a = model_amplitude(z, k, last, odd_length, x);
        if (a > s) {
            s = a;
            where = i;
        }
        i++;
    }
    if (at) *at = where;
    return s;
}

namespace {
float gain(float a, float s)
{
    if (a == 0) a = static_cast<float>(std::pow(10.0, -7.0));
    return static_cast<float>(20.0 * std::log(std::fabs(double(a)) / double(s)));
}
}  // namespace

Scale model_scale(float s, int k, int last, bool odd_length, const float* x)
{
    Scale sc;
    for (float z : model_grid(0.0005)) {
        float l3 = gain(model_amplitude(z, k, last, odd_length, x), s);
        if (std::abs(trunc16(l3)) > std::abs(trunc16(sc.k3))) {
            sc.k3 = l3;
            sc.p9 = static_cast<float>(-(290.0 / double(sc.k3)));
        }
    }
    return sc;
}

Pixels model_trace(float s, float u, int k, int last, bool odd_length, const float* x, int my)
{
    const Scale sc = model_scale(s, k, last, odd_length, x);
    Pixels px;
    auto put = [&](int c, int r, std::uint8_t colour) {
        if (c >= 0 && c < 640 && r >= 0 && r < 480) px[{c, r}] = colour;
    };
    for (float z : model_grid(odd_length ? 0.0005 : 0.0004)) {
        const float l3 = gain(model_amplitude(z, k, last, odd_length, x), s);
        const float p = static_cast<float>(double(z) / double(pi_f));
        const float u1 = static_cast<float>(double(u) * double(p));
        const int row = trunc16(double(my / 2) - double(l3) * double(sc.p9) - 197.0);
        put(trunc16(400.0 * double(u1) + 50.0), row, 4);
        put(trunc16(400.0 * double(p) + 50.0), row, 14);
    }
    return px;
}

}  // namespace fir_test
