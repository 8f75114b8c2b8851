// vector_sums: oddsum and evensum at a block of frequencies at once, their cosines taken four
// or eight at a time from glibc's vector math library (libmvec), with the very bits of the sums
// in sums.cpp.
//
// Each term of a sum is l1 = float(cos(m z) * (2.0 * x[i]) + l1): a double product, a double
// sum and one rounding to float.  libmvec's cosine is within 4 units in the last place of the
// true cosine (glibc's documented bound for its vector functions), where the scalar cos of
// sums.cpp gives its own value, which may differ from libmvec's.  Every step after the cosine is
// monotonic in it (a product by a fixed factor, a sum with a fixed term, a rounding), so when
// both ends of the interval that holds the true cosine (the vector result plus and minus
// 2^-49 of itself, which covers 4 units whatever the binade) round to the same float, every
// cosine in it does, the scalar one included, and that float is the term's.  Where they do not
// (a term near the middle of two floats, a zero, a NaN or an infinity anywhere), the term is
// evaluated again with the scalar cos, so every term, and so every sum, keeps its bits.
//
// The lanes are frequencies: lane j carries the running sum of z[j], term by term, as the
// scalar loop does.  Which width runs is chosen once from the CPU (AVX-512, AVX2) and what
// libmvec offers; elsewhere (libmvec is x86-64's alone), or when it cannot be loaded, the scalar
// sums run.
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "fir/fir.h"
#include "platform/system/processor.h"
#include "platform/system/shared_library.h"

namespace {

#if defined(__x86_64__)

// libmvec's cosines: four doubles in an AVX2 register, eight in an AVX-512 one (the vector
// function ABI's names for cos).
using Cos4 = __m256d (*)(__m256d);
using Cos8 = __m512d (*)(__m512d);
Cos4 cos4 = nullptr;
Cos8 cos8 = nullptr;

// The term again with the scalar cosine: exactly sums.cpp's expression.
inline float scalar_term(double m, float z, float x, float l1)
{
    return std::cos(m * z) * (2.0 * x) + l1;
}

__attribute__((target("avx2"))) void sums4(const float* z, std::size_t count, short last, short k, const float* x,
                                           bool odd, float* a)
{
    const __m256d bound = _mm256_set1_pd(0x1p-49);
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d zero = _mm256_setzero_pd();
    for (std::size_t first = 0; first < count; first += 4) {
        const std::size_t lanes = std::min<std::size_t>(4, count - first);
        alignas(16) float zb[4] = {0, 0, 0, 0};
        std::memcpy(zb, z + first, lanes * sizeof(float));
        const __m256d zd = _mm256_cvtps_pd(_mm_load_ps(zb));
        __m128 l1 = _mm_setzero_ps();
        for (int i = 0; i <= last; i++) {
            const double m = static_cast<double>(k - i);
            const __m256d arg = _mm256_mul_pd(_mm256_set1_pd(m), zd);  // exact: 8 bits by 24
            const __m256d c = cos4(arg);
            const __m256d w = _mm256_set1_pd(2.0 * x[i]);
            const __m256d d = _mm256_mul_pd(_mm256_andnot_pd(sign, c), bound);
            const __m256d sum = _mm256_cvtps_pd(l1);
            const __m128 lo = _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(c, d), w), sum));
            const __m128 hi = _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(c, d), w), sum));
            const __m128i same = _mm_cmpeq_epi32(_mm_castps_si128(lo), _mm_castps_si128(hi));
            const int certain = _mm_movemask_ps(_mm_and_ps(_mm_castsi128_ps(same), _mm_cmpord_ps(lo, lo))) &
                                _mm256_movemask_pd(_mm256_cmp_pd(c, zero, _CMP_NEQ_OQ));
            if (certain == 0xF) {
                l1 = lo;
            } else {
                alignas(16) float terms[4], sums[4];
                _mm_store_ps(terms, lo);
                _mm_store_ps(sums, l1);
                for (int j = 0; j < 4; j++)
                    if (!(certain >> j & 1)) terms[j] = scalar_term(m, zb[j], x[i], sums[j]);
                l1 = _mm_load_ps(terms);
            }
        }
        alignas(16) float sums[4];
        _mm_store_ps(sums, l1);
        for (std::size_t j = 0; j < lanes; j++)
            a[first + j] = odd ? static_cast<float>(static_cast<double>(x[k]) + sums[j]) : sums[j];
    }
}

__attribute__((target("avx512f,avx2"))) void sums8(const float* z, std::size_t count, short last, short k,
                                              const float* x, bool odd, float* a)
{
    // (the conversions with a mask: the unmasked ones read an undefined register, which GCC
    // warns of)
    const __m512d bound = _mm512_set1_pd(0x1p-49);
    const __m512d zero = _mm512_setzero_pd();
    for (std::size_t first = 0; first < count; first += 8) {
        const std::size_t lanes = std::min<std::size_t>(8, count - first);
        alignas(32) float zb[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        std::memcpy(zb, z + first, lanes * sizeof(float));
        const __m512d zd = _mm512_mask_cvtps_pd(zero, 0xFF, _mm256_load_ps(zb));
        __m256 l1 = _mm256_setzero_ps();
        for (int i = 0; i <= last; i++) {
            const double m = static_cast<double>(k - i);
            const __m512d arg = _mm512_mul_pd(_mm512_set1_pd(m), zd);  // exact: 8 bits by 24
            const __m512d c = cos8(arg);
            const __m512d w = _mm512_set1_pd(2.0 * x[i]);
            const __m512d d = _mm512_mul_pd(_mm512_abs_pd(c), bound);
            const __m512d sum = _mm512_mask_cvtps_pd(zero, 0xFF, l1);
            const __m256 lo = _mm512_mask_cvtpd_ps(_mm256_setzero_ps(), 0xFF, _mm512_add_pd(_mm512_mul_pd(_mm512_sub_pd(c, d), w), sum));
            const __m256 hi = _mm512_mask_cvtpd_ps(_mm256_setzero_ps(), 0xFF, _mm512_add_pd(_mm512_mul_pd(_mm512_add_pd(c, d), w), sum));
            // Same bits in both ends, not a NaN, and a cosine that is not zero.
            const __m256i same = _mm256_cmpeq_epi32(_mm256_castps_si256(lo), _mm256_castps_si256(hi));
            const unsigned certain =
                static_cast<unsigned>(_mm256_movemask_ps(_mm256_and_ps(_mm256_castsi256_ps(same),
                                                                       _mm256_cmp_ps(lo, lo, _CMP_ORD_Q)))) &
                _mm512_cmp_pd_mask(c, zero, _CMP_NEQ_OQ);
            if (certain == 0xFF) {
                l1 = lo;
            } else {
                alignas(32) float terms[8], sums[8];
                _mm256_store_ps(terms, lo);
                _mm256_store_ps(sums, l1);
                for (int j = 0; j < 8; j++)
                    if (!(certain >> j & 1)) terms[j] = scalar_term(m, zb[j], x[i], sums[j]);
                l1 = _mm256_load_ps(terms);
            }
        }
        alignas(32) float sums[8];
        _mm256_store_ps(sums, l1);
        for (std::size_t j = 0; j < lanes; j++)
            a[first + j] = odd ? static_cast<float>(static_cast<double>(x[k]) + sums[j]) : sums[j];
    }
}

#endif  // __x86_64__

void sums1(const float* z, std::size_t count, short last, short k, const float* x, bool odd, float* a)
{
    for (std::size_t j = 0; j < count; j++) a[j] = odd ? oddsum(z[j], last, k, x) : evensum(z[j], last, k, x);
}

// The widths this machine has: 1 always, 4 and 8 where the CPU and libmvec have them.
struct Widths {
    bool four = false, eight = false;
};


Widths available()
{
    static const Widths found = [] {
        Widths w;
#if defined(__x86_64__)
        const platform::ProcessorFeatures& has = platform::processor_features();
        if (!has.avx2) return w;  // (the eight-lane kernel uses AVX2 too)
        std::string why;
        Cos4 c4 = nullptr;
        Cos8 c8 = nullptr;
        if (platform::load_library("libmvec.so.1", {platform::library_function("_ZGVdN4v_cos", c4)}, why)) {
            cos4 = c4;
            w.four = true;
        }
        if (has.avx512f &&
            platform::load_library("libmvec.so.1", {platform::library_function("_ZGVeN8v_cos", c8)}, why)) {
            cos8 = c8;
            w.eight = true;
        }
#endif
        return w;
    }();
    return found;
}

std::atomic<int> chosen{0};  // 0: not yet chosen

int lanes_now()
{
    if (chosen == 0) {
        const Widths w = available();
        chosen = w.eight ? 8 : w.four ? 4 : 1;
    }
    return chosen;
}

void sums(const float* z, std::size_t count, short last, short k, const float* x, bool odd, float* a)
{
    switch (lanes_now()) {
#if defined(__x86_64__)
    case 8:
        return sums8(z, count, last, k, x, odd, a);
    case 4:
        return sums4(z, count, last, k, x, odd, a);
#endif
    default:
        return sums1(z, count, last, k, x, odd, a);
    }
}

}  // namespace

void oddsums(const float* z, std::size_t count, short k2, short k, const float* x, float* a)
{
    sums(z, count, k2, k, x, true, a);
}

void evensums(const float* z, std::size_t count, short k1, short k, const float* x, float* a)
{
    sums(z, count, k1, k, x, false, a);
}

int sum_lanes() { return lanes_now(); }

bool use_sum_lanes(int lanes)
{
    const Widths w = available();
    if (!(lanes == 1 || (lanes == 4 && w.four) || (lanes == 8 && w.eight))) return false;
    chosen = lanes;
    return true;
}
