// helper_threads: the pool, made on demand and kept; see the header.
#include "platform/system/helper_threads.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

namespace {

constexpr unsigned most_threads = 8;

class Pool {
public:
    // Runs every part, at most `threads` at once (the caller's counted).
    void run(unsigned parts, unsigned threads, const std::function<void(unsigned)>& job)
    {
        std::vector<std::exception_ptr> failures(parts);
        auto part = [&](unsigned p) {
            try {
                job(p);
            } catch (...) {
                failures[p] = std::current_exception();
            }
        };
        std::unique_lock<std::mutex> caller(busy_, std::try_to_lock);
        if (parts <= 1 || threads <= 1 || !caller.owns_lock()) {
            for (unsigned p = 0; p < parts; p++) part(p);
        } else {
            grow(std::min(parts, threads) - 1);
            const unsigned helped = std::min(std::min(parts, threads) - 1, made_);
            const std::function<void(unsigned)> each = part;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                job_ = &each;
                parts_ = helped + 1;
                pending_ = helped;
                generation_++;
            }
            wake_.notify_all();
            part(0);
            // What the pool could not make is done here, after this thread's own part.
            for (unsigned p = helped + 1; p < parts; p++) part(p);
            std::unique_lock<std::mutex> lock(mutex_);
            done_.wait(lock, [&] { return pending_ == 0; });
            job_ = nullptr;
        }
        for (const std::exception_ptr& f : failures)
            if (f) std::rethrow_exception(f);
    }

private:
    // Makes helpers until there are `wanted`, or none more can be made.  They are made with every
    // signal blocked and inherit that mask.
    void grow(unsigned wanted)
    {
        if (made_ >= wanted) return;
        sigset_t all, saved;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &saved);
        for (; made_ < wanted; made_++) {
            try {
                std::thread(&Pool::work, this, made_ + 1).detach();
            } catch (const std::system_error&) {
                break;
            }
        }
        pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    }

    void work(unsigned part)
    {
        pthread_setname_np(pthread_self(), "fir-helper");  // for ps, top and the tests
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return generation_ != seen; });
            seen = generation_;
            if (part >= parts_) continue;  // not wanted this time
            const std::function<void(unsigned)>* job = job_;
            lock.unlock();
            (*job)(part);
            lock.lock();
            if (--pending_ == 0) done_.notify_one();
        }
    }

    std::mutex busy_;  // held by the caller whose job the helpers run
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(unsigned)>* job_ = nullptr;
    std::uint64_t generation_ = 0;  // one more for every job
    unsigned parts_ = 0;            // of the current job
    unsigned pending_ = 0;          // its parts on helpers not yet done
    unsigned made_ = 0;             // helpers made (touched only by the caller holding busy_)
};

Pool& pool()
{
    static Pool* kept = new Pool;  // never destroyed: its threads outlive main
    return *kept;
}

}  // namespace

unsigned helper_threads()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    long cores = 0;
    if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
    if (cores <= 0) cores = static_cast<long>(std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::clamp<long>(cores, 1, most_threads));
}

void run_parts(unsigned parts, const std::function<void(unsigned)>& job)
{
    pool().run(parts, helper_threads(), job);
}

void run_in_order(std::size_t count, std::size_t ahead, const std::function<void(std::size_t)>& produce,
                  const std::function<void(std::size_t)>& consume)
{
    if (count == 0) return;
    ahead = std::max<std::size_t>(ahead, 1);
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<char> ready(count, 0);
    std::size_t next = 0;      // the first piece nobody has taken
    std::size_t consumed = 0;  // pieces handed to consume
    bool stop = false;             // no piece more is taken
    std::size_t failed_at = count;  // the first piece whose making failed
    std::exception_ptr failure;
    bool consume_failed = false;

    // Takes the next piece when there is one within `ahead` of the consumer; false when none.
    auto take = [&](std::unique_lock<std::mutex>& lock) -> bool {
        if (stop || next >= count || next >= consumed + ahead) return false;
        const std::size_t i = next++;
        lock.unlock();
        try {
            produce(i);
        } catch (...) {
            lock.lock();
            if (i < failed_at) {
                failed_at = i;
                failure = std::current_exception();
            }
            stop = true;
            changed.notify_all();
            return true;
        }
        lock.lock();
        ready[i] = 1;
        changed.notify_all();
        return true;
    };

    const unsigned parts = static_cast<unsigned>(std::min<std::size_t>(count, most_threads));
    run_parts(parts, [&](unsigned p) {
        std::unique_lock<std::mutex> lock(mutex);
        if (p != 0) {  // a producer
            for (;;) {
                if (stop || next >= count) return;
                if (!take(lock)) changed.wait(lock);
            }
        }
        // The calling thread: the consumer, which makes pieces itself while it would wait.
        // Every piece before a failed one is still handed over (each was taken before it, so
        // it is being made or made), then the work ends.
        for (std::size_t i = 0; i < count; i++) {
            while (!ready[i]) {
                if (i >= failed_at || consume_failed) return;
                if (!take(lock)) changed.wait(lock);
            }
            lock.unlock();
            try {
                consume(i);
            } catch (...) {
                lock.lock();
                failure = std::current_exception();  // no piece after this one is handed over
                consume_failed = stop = true;
                changed.notify_all();
                return;
            }
            lock.lock();
            consumed = i + 1;
            changed.notify_all();
        }
    });
    if (failure) std::rethrow_exception(failure);
}

AsideJob::AsideJob(std::function<void()> job)
{
    sigset_t all, saved;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &saved);
    auto run = std::make_shared<std::function<void()>>(std::move(job));
    try {
        thread_ = std::thread([run] {
            pthread_setname_np(pthread_self(), "fir-helper");
            (*run)();
        });
    } catch (const std::system_error&) {
        pthread_sigmask(SIG_SETMASK, &saved, nullptr);
        (*run)();
        return;
    }
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

AsideJob::~AsideJob() { wait(); }

void AsideJob::wait()
{
    if (thread_.joinable()) thread_.join();
}

}  // namespace platform
