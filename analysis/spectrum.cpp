// spectrum: the transforms and the direct sums of a spectrum, and the plans kept between them;
// see the header.
#include "analysis/spectrum.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <list>
#include <mutex>
#include <stdexcept>
#include <string>

#include "analysis/response.h"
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

// The plans of the transforms.  While a KeepTransforms lives each plan is kept for the next
// transform of its size (a response, its group delay and its quantised response are transforms of
// one size, and a plan's making, its twiddle factors, costs about as much as its transform), and
// a plan a PlannedAhead wants is kept until it is done with it; else a plan goes as soon as no
// transform runs on it, with the megabytes a large plan holds.  Plans are made and destroyed
// under FFTW's planner lock, and run outside every lock, so that transforms of one plan run side
// by side (FFTW's execution is thread-safe).  An estimated plan is the same plan however often it
// is made, so the numbers are those of a plan made anew; it runs on any arrays that
// transform_memory gave (they have the same alignment).
struct KeptPlans {
    struct Kept {
        std::size_t size;
        fftw_plan plan;  // null while it is being made
        int running;     // transforms on it now
        int reserved;    // PlannedAheads that want it
    };
    std::mutex mutex;              // over the list (the planner's lock is another)
    std::condition_variable made;  // a plan made, or its making given up
    int keepers = 0;
    std::list<Kept> plans;

    Kept* find(std::size_t size)
    {
        for (Kept& k : plans)
            if (k.size == size) return &k;
        return nullptr;
    }
    void erase(const Kept* gone)
    {
        plans.remove_if([&](const Kept& k) { return &k == gone; });
    }
    // The plans nothing wants any more, taken out of the list to be destroyed (under the mutex).
    std::vector<fftw_plan> take_idle()
    {
        std::vector<fftw_plan> idle;
        if (keepers > 0) return idle;
        plans.remove_if([&](const Kept& k) {
            if (!k.plan || k.running > 0 || k.reserved > 0) return false;
            idle.push_back(k.plan);
            return true;
        });
        return idle;
    }
};
KeptPlans& kept_plans()
{
    static KeptPlans* kept = new KeptPlans;  // never destroyed: a plan may outlive main's statics
    return *kept;
}

// Destroys the plans (outside the list's lock).
void destroy(const std::vector<fftw_plan>& plans)
{
    if (plans.empty()) return;
    std::lock_guard<std::mutex> planner(fftw_planner());
    for (fftw_plan p : plans) fftw().destroy_plan(p);
}

// The plan of a transform of `size` points from `in` to `out`, made under the planner's lock;
// throws when FFTW cannot make it.
fftw_plan make_plan(std::size_t size, double* in, fftw_complex* out)
{
    fftw_plan made;
    {
        std::lock_guard<std::mutex> planner(fftw_planner());
        made = fftw().plan_dft_r2c_1d(static_cast<int>(size), in, out, FFTW_ESTIMATE);
    }
    if (!made)
        throw std::runtime_error("FFTW could not plan the transform of the response (" + std::to_string(size) +
                                 " points)");
    return made;
}

// Transforms `in` into `out` (size points; arrays from transform_memory).
void transform(std::size_t size, double* in, fftw_complex* out)
{
    KeptPlans& k = kept_plans();
    fftw_plan plan = nullptr;
    {
        std::unique_lock<std::mutex> lock(k.mutex);
        for (KeptPlans::Kept* kept; (kept = k.find(size)) && !kept->plan;) k.made.wait(lock);  // being made aside
        if (KeptPlans::Kept* kept = k.find(size)) {
            kept->running++;
            plan = kept->plan;
        } else {
            // made here, the list free meanwhile; another transform of the size waits for it
            k.plans.push_back({size, nullptr, 1, 0});
            KeptPlans::Kept* making = &k.plans.back();
            lock.unlock();
            try {
                plan = make_plan(size, in, out);
            } catch (...) {
                lock.lock();
                k.erase(making);
                k.made.notify_all();
                throw;
            }
            lock.lock();
            making->plan = plan;
            k.made.notify_all();
        }
    }
    fftw().execute_dft_r2c(plan, in, out);
    std::vector<fftw_plan> idle;
    {
        std::lock_guard<std::mutex> lock(k.mutex);
        k.find(size)->running--;
        idle = k.take_idle();
    }
    destroy(idle);
}

}  // namespace

void size_all(const std::vector<std::vector<double>*>& list, std::size_t n)
{
    // (short columns on this thread alone: waking the helpers would cost more)
    constexpr std::size_t shared_from = 65536;
    std::atomic<std::size_t> next{0};
    platform::run_parts(n < shared_from ? 1u : static_cast<unsigned>(list.size()), [&](unsigned) {
        for (std::size_t i; (i = next++) < list.size();) list[i]->resize(n);
    });
}



std::vector<Spectrum> direct_spectra(const std::vector<const std::vector<double>*>& xs, int points, bool vectors)
{
    std::vector<Spectrum> s(xs.size());
    std::vector<Spectrum*> out;
    for (Spectrum& each : s) out.push_back(&each);
    direct_spectra(xs, out, points, vectors);
    return s;
}

Spectrum spectrum_of(const std::vector<double>& x, int points) { return std::move(spectra_of({&x}, points)[0]); }

std::vector<Spectrum> spectra_of(const std::vector<const std::vector<double>*>& xs, int points)
{
    std::vector<Spectrum> s(xs.size());
    const std::size_t size = 2 * static_cast<std::size_t>(points - 1);
    std::vector<std::unique_ptr<double, FreeTransformMemory>> in(xs.size());
    std::vector<std::size_t> large;  // the spectra that are transformed
    std::vector<const std::vector<double>*> small_x;
    std::vector<Spectrum*> small_s;
    for (std::size_t j = 0; j < xs.size(); j++) {
        if (static_cast<double>(xs[j]->size()) * points <= direct_sum_limit) {
            small_x.push_back(xs[j]);
            small_s.push_back(&s[j]);
            continue;
        }
        in[j].reset(static_cast<double*>(transform_memory(sizeof(double) * size, size)));
        s[j].bins.reset(static_cast<fftw_complex*>(transform_memory(sizeof(fftw_complex) * (size / 2 + 1), size)));
        large.push_back(j);
    }
    if (!small_x.empty()) direct_spectra(small_x, small_s, points, true);
    if (large.empty()) return s;
    // The outputs touched on the helper threads: the first touch of a large transform's memory
    // costs about as much as the transform.  The inputs come zeroed, and are left untouched past
    // the taps: a page the transform only reads is never resident.
    in_blocks(size + 2, [&](std::size_t first, std::size_t last) {
        for (std::size_t j : large) {
            double* out = &s[j].bins.get()[0][0];
            std::fill(out + first, out + last, 0.0);
        }
    });
    for (std::size_t j : large)
        for (std::size_t i = 0; i < xs[j]->size(); i++) in[j].get()[i % size] += (*xs[j])[i];
    platform::run_parts(static_cast<unsigned>(large.size()),
                        [&](unsigned part) { transform(size, in[large[part]].get(), s[large[part]].bins.get()); });
    return s;  // the inputs freed: only the bins are kept
}

KeepTransforms::KeepTransforms()
{
    KeptPlans& k = kept_plans();
    std::lock_guard<std::mutex> lock(k.mutex);
    k.keepers++;
}

KeepTransforms::~KeepTransforms()
{
    KeptPlans& k = kept_plans();
    std::vector<fftw_plan> idle;
    {
        std::lock_guard<std::mutex> lock(k.mutex);
        k.keepers--;
        idle = k.take_idle();
    }
    destroy(idle);
}

PlannedAhead::PlannedAhead(std::size_t taps, const std::vector<int>& points)
{
    KeptPlans& k = kept_plans();
    std::vector<std::size_t> to_make;  // in order
    {
        std::lock_guard<std::mutex> lock(k.mutex);
        for (int p : points) {
            if (p < min_points || static_cast<double>(taps) * p <= direct_sum_limit) continue;
            const std::size_t size = 2 * static_cast<std::size_t>(p - 1);
            if (std::find(sizes_.begin(), sizes_.end(), size) != sizes_.end()) continue;
            sizes_.push_back(size);
            if (KeptPlans::Kept* kept = k.find(size)) {
                kept->reserved++;
            } else {
                k.plans.push_back({size, nullptr, 0, 1});  // a transform of the size now waits for it
                to_make.push_back(size);
            }
        }
    }
    if (to_make.empty()) return;
    job_ = std::make_unique<platform::AsideJob>([to_make] {
        KeptPlans& kept = kept_plans();
        for (std::size_t size : to_make) {
            fftw_plan plan = nullptr;
            try {
                // arrays of the transform's alignment: an estimated plan reads and writes neither
                std::unique_ptr<double, FreeTransformMemory> in(
                    static_cast<double*>(transform_memory(sizeof(double) * size, size)));
                std::unique_ptr<fftw_complex, FreeTransformMemory> out(
                    static_cast<fftw_complex*>(transform_memory(sizeof(fftw_complex) * (size / 2 + 1), size)));
                plan = make_plan(size, in.get(), out.get());
            } catch (...) {
                // given up: a transform that wants it makes it, and says why it cannot
            }
            std::vector<fftw_plan> idle;
            {
                std::lock_guard<std::mutex> lock(kept.mutex);
                KeptPlans::Kept* made = kept.find(size);
                if (plan) made->plan = plan;
                else kept.erase(made);
                kept.made.notify_all();
                idle = kept.take_idle();
            }
            destroy(idle);
        }
    });
}

PlannedAhead::~PlannedAhead()
{
    if (job_) job_->wait();
    for (std::size_t size : sizes_) release(size);
}

void PlannedAhead::done(int points)
{
    const std::size_t size = 2 * static_cast<std::size_t>(points - 1);
    auto at = std::find(sizes_.begin(), sizes_.end(), size);
    if (at == sizes_.end()) return;
    sizes_.erase(at);
    release(size);
}

void PlannedAhead::release(std::size_t size)
{
    KeptPlans& k = kept_plans();
    std::vector<fftw_plan> idle;
    {
        std::unique_lock<std::mutex> lock(k.mutex);
        // a plan still being made aside is the job's to finish; it is given back when it is made
        KeptPlans::Kept* kept = k.find(size);
        if (kept && kept->reserved > 0) kept->reserved--;
        idle = k.take_idle();
    }
    destroy(idle);
}

}  // namespace analysis
