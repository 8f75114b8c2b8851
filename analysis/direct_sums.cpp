// direct_sums: the spectra of small designs summed directly, compensated, two inputs of one
// length side by side, four frequencies to an AVX2 register where the processor has one (the
// same steps lane by lane as the scalar sums); see fourier.h.
#include "analysis/fourier.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/system/processor.h"

namespace analysis {

namespace {

// The table of one turn, c[m] + j s[m] = e^(j pi m / half) for m in 0 .. 2 half - 1, computed in
// the first octant and reflected, so that no angle's error grows with i or k in the sums.
void turn_table(std::size_t half, std::vector<double>& c, std::vector<double>& s)
{
    const std::size_t turn = 2 * half;
    c.resize(turn);
    s.resize(turn);
    for (std::size_t m = 0; m <= half; m++) {
        // pi m / half in [0, pi], from an angle of at most pi / 4: reflected about pi / 2 into
        // the first quadrant, and there about pi / 4 (cosine and sine trade places), so that
        // the angles where a value is 0 or 1 give it exactly.
        const bool upper = 2 * m > half;
        const std::size_t n = upper ? half - m : m;  // pi n / half in [0, pi / 2]
        double cosine, sine;
        if (4 * n <= half) {
            const double a = M_PI * static_cast<double>(n) / static_cast<double>(half);
            cosine = std::cos(a);
            sine = std::sin(a);
        } else {
            const double a = M_PI * static_cast<double>(half - 2 * n) / (2.0 * static_cast<double>(half));
            cosine = std::sin(a);
            sine = std::cos(a);
        }
        c[m] = upper ? -cosine : cosine;
        s[m] = sine;
        if (m > 0 && m < half) {
            c[turn - m] = c[m];
            s[turn - m] = -s[m];
        }
    }
}

// The direct sums H(k) = sum x[i] e^(-j pi i k / (points - 1)) of `inputs` sets of values of one
// length at bins first .. last - 1 (first a multiple of four), into each output's re and im.
// Each sum is compensated (Knuth's two-sum, the rounding error of every addition kept and added
// at the end), so that it is as close to exact as the products allow: a DC gain that is 1 to
// the last bit comes out as 1, as the transform's tends to.  Four frequencies at a time, and
// the inputs side by side: their sums are independent, so the processor overlaps them, and each
// angle is looked up once for all of them; each sum takes the same steps as it would alone.
template <std::size_t inputs>
void direct_sums(const std::vector<double>* const* x, Spectrum* const* out, const std::vector<double>& c,
                 const std::vector<double>& s, std::size_t count, std::size_t first, std::size_t last)
{
    auto two_sum = [](double& sum, double& error, double t) {
        const double next = sum + t, b = next - sum;
        error += (sum - (next - b)) + (t - b);
        sum = next;
    };
    constexpr std::size_t lanes = 4 / inputs;  // (sixteen running sums: as many as the registers hold)
    const std::size_t turn = c.size(), n = x[0]->size();
    for (std::size_t f = first; f < last; f += lanes) {
        double r[inputs][lanes] = {}, r_error[inputs][lanes] = {}, i[inputs][lanes] = {}, i_error[inputs][lanes] = {};
        std::size_t at[lanes] = {}, k[lanes];  // at: i k modulo one turn
        for (std::size_t j = 0; j < lanes; j++) k[j] = std::min(f + j, count - 1);
        for (std::size_t t = 0; t < n; t++) {
            double v[inputs];
            for (std::size_t in = 0; in < inputs; in++) v[in] = (*x[in])[t];
            for (std::size_t j = 0; j < lanes; j++) {
                const double cosine = c[at[j]], sine = s[at[j]];
                for (std::size_t in = 0; in < inputs; in++) {
                    two_sum(r[in][j], r_error[in][j], v[in] * cosine);
                    two_sum(i[in][j], i_error[in][j], -(v[in] * sine));
                }
                at[j] += k[j];
                if (at[j] >= turn) at[j] -= turn;
            }
        }
        for (std::size_t j = 0; j < lanes && f + j < last; j++)
            for (std::size_t in = 0; in < inputs; in++) {
                out[in]->re[f + j] = r[in][j] + r_error[in][j];
                out[in]->im[f + j] = i[in][j] + i_error[in][j];
            }
    }
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) inline void two_sum(__m256d& sum, __m256d& error, __m256d t)
{
    const __m256d next = _mm256_add_pd(sum, t), b = _mm256_sub_pd(next, sum);
    error = _mm256_add_pd(error, _mm256_add_pd(_mm256_sub_pd(sum, _mm256_sub_pd(next, b)), _mm256_sub_pd(t, b)));
    sum = next;
}

// The same sums four frequencies to a vector register (AVX2): each lane takes exactly the scalar
// steps (products, sums and differences, each rounded as alone; nothing is fused), so every sum
// keeps its bits.  The angles are gathered from the table lane by lane.
template <std::size_t inputs>
__attribute__((target("avx2"))) void direct_sums_avx2(const std::vector<double>* const* x, Spectrum* const* out,
                                                      const std::vector<double>& c, const std::vector<double>& s,
                                                      std::size_t count, std::size_t first, std::size_t last)
{
    const std::size_t turn = c.size(), n = x[0]->size();
    const __m256d negate = _mm256_set1_pd(-0.0);
    for (std::size_t f = first; f < last; f += 4) {
        __m256d r[inputs], r_error[inputs], i[inputs], i_error[inputs];
        for (std::size_t in = 0; in < inputs; in++) r[in] = r_error[in] = i[in] = i_error[in] = _mm256_setzero_pd();
        std::size_t at[4] = {}, k[4];
        for (std::size_t j = 0; j < 4; j++) k[j] = std::min(f + j, count - 1);
        for (std::size_t t = 0; t < n; t++) {
            const __m256d cosine = _mm256_set_pd(c[at[3]], c[at[2]], c[at[1]], c[at[0]]);
            const __m256d sine = _mm256_set_pd(s[at[3]], s[at[2]], s[at[1]], s[at[0]]);
            for (std::size_t j = 0; j < 4; j++) {
                at[j] += k[j];
                if (at[j] >= turn) at[j] -= turn;
            }
            for (std::size_t in = 0; in < inputs; in++) {
                const __m256d v = _mm256_set1_pd((*x[in])[t]);
                two_sum(r[in], r_error[in], _mm256_mul_pd(v, cosine));
                two_sum(i[in], i_error[in], _mm256_xor_pd(_mm256_mul_pd(v, sine), negate));
            }
        }
        for (std::size_t in = 0; in < inputs; in++) {
            alignas(32) double re[4], im[4];
            _mm256_store_pd(re, _mm256_add_pd(r[in], r_error[in]));
            _mm256_store_pd(im, _mm256_add_pd(i[in], i_error[in]));
            for (std::size_t j = 0; j < 4 && f + j < last; j++) {
                out[in]->re[f + j] = re[j];
                out[in]->im[f + j] = im[j];
            }
        }
    }
}
#endif

// The spectra of xs summed directly, at `points` bins: two of one length (the taps and i h[i])
// side by side, and on the helper threads when the sums are many.
void direct_spectra(const std::vector<const std::vector<double>*>& xs, const std::vector<Spectrum*>& out, int points,
                    bool vectors)
{
    const std::size_t count = static_cast<std::size_t>(points);
    std::vector<double> c, s;
    turn_table(count - 1, c, s);
    double terms = 0;
    for (std::size_t j = 0; j < xs.size(); j++) {
        out[j]->re.assign(count, 0.0);
        out[j]->im.assign(count, 0.0);
        terms += static_cast<double>(xs[j]->size()) * points;
    }
#if defined(__x86_64__)
    const bool avx2 = vectors && platform::processor_features().avx2;
#else
    (void)vectors;
    const bool avx2 = false;
#endif
    auto sums = [&](std::size_t first, std::size_t last) {
        for (std::size_t j = 0; j < xs.size();) {
            const bool pair = j + 1 < xs.size() && xs[j + 1]->size() == xs[j]->size();
#if defined(__x86_64__)
            if (avx2) {
                if (pair) direct_sums_avx2<2>(&xs[j], &out[j], c, s, count, first, last);
                else direct_sums_avx2<1>(&xs[j], &out[j], c, s, count, first, last);
                j += pair ? 2 : 1;
                continue;
            }
#endif
            if (pair) direct_sums<2>(&xs[j], &out[j], c, s, count, first, last);
            else direct_sums<1>(&xs[j], &out[j], c, s, count, first, last);
            j += pair ? 2 : 1;
        }
    };
    // (a small design's sums on this thread alone: waking the helpers would cost more)
    if (terms < 2.5e5) sums(0, count);
    else in_blocks(count, sums);
}

}  // namespace

std::vector<Spectrum> direct_spectra(const std::vector<const std::vector<double>*>& xs, int points, bool vectors)
{
    std::vector<Spectrum> s(xs.size());
    std::vector<Spectrum*> out;
    for (Spectrum& each : s) out.push_back(&each);
    direct_spectra(xs, out, points, vectors);
    return s;
}

}  // namespace analysis
