// fourier: the transforms of a spectrum (the direct sums are direct_sums.cpp), and the plans
// kept between them or made ahead; see the header.
#include "analysis/fourier.h"

#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <list>
#include <mutex>
#include <stdexcept>
#include <string>

#include "analysis/response.h"

namespace analysis {

namespace {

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



Spectrum spectrum_of(const std::vector<double>& x, int points) { return std::move(spectra_of({&x}, points)[0]); }

std::vector<Spectrum> spectra_of(const std::vector<const std::vector<double>*>& xs, int points)
{
    std::vector<Spectrum> s(xs.size());
    const std::size_t size = 2 * static_cast<std::size_t>(points - 1);
    std::vector<std::unique_ptr<double, FreeTransformMemory>> in(xs.size());
    std::vector<std::size_t> large;  // the spectra that are transformed
    std::vector<const std::vector<double>*> small_x;
    std::vector<std::size_t> small_at;
    for (std::size_t j = 0; j < xs.size(); j++) {
        if (static_cast<double>(xs[j]->size()) * points <= direct_sum_limit) {
            small_x.push_back(xs[j]);
            small_at.push_back(j);
            continue;
        }
        in[j].reset(static_cast<double*>(transform_memory(sizeof(double) * size, size)));
        s[j].bins.reset(static_cast<fftw_complex*>(transform_memory(sizeof(fftw_complex) * (size / 2 + 1), size)));
        large.push_back(j);
    }
    if (!small_x.empty()) {
        std::vector<Spectrum> summed = direct_spectra(small_x, points, true);
        for (std::size_t i = 0; i < small_at.size(); i++) s[small_at[i]] = std::move(summed[i]);
    }
    if (large.empty()) return s;
    // A mapped output's pages touched on the helper threads: the first touch of a large
    // transform's memory costs about as much as the transform.  The inputs come zeroed, and are
    // left untouched past the taps: a page the transform only reads is never resident.
    if (sizeof(fftw_complex) * (size / 2 + 1) >= transform_memory_mapped_from)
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
