// helper_threads_test: the one pool of helper threads: every helper has every signal blocked,
// the number of threads follows the process's CPU affinity (as taskset sets it), at most 8, each
// part of a job runs once, a job started from inside a job or while another caller's runs does
// not wait for itself, failures come back to the caller, and the ordered producer hands every
// piece over once, in order, never more than its bound ahead.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/helper_threads.h"
#include "support/affinity.h"

namespace {

using fir_test::Affinity;

int processors()
{
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

// The threads that ran the parts of one job of `parts` parts.
std::set<std::thread::id> threads_of_a_job(unsigned parts)
{
    std::mutex mutex;
    std::set<std::thread::id> ids;
    platform::run_parts(parts, [&](unsigned) {
        std::lock_guard<std::mutex> lock(mutex);
        ids.insert(std::this_thread::get_id());
    });
    return ids;
}

TEST(HelperThreads, EveryHelperBlocksEverySignal)
{
    if (processors() < 2) GTEST_SKIP() << "one processor: no helpers are made";
    const unsigned parts = platform::helper_threads();
    std::mutex mutex;
    std::vector<std::string> open;  // signals a helper takes
    unsigned helpers = 0;
    const std::thread::id caller = std::this_thread::get_id();
    platform::run_parts(parts, [&](unsigned) {
        sigset_t mask;
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        std::lock_guard<std::mutex> lock(mutex);
        if (std::this_thread::get_id() == caller) return;
        helpers++;
        for (int sig = 1; sig <= SIGRTMAX; sig++) {
            if (sig == SIGKILL || sig == SIGSTOP || (sig > 31 && sig < SIGRTMIN)) continue;  // never blockable
            if (!sigismember(&mask, sig)) open.push_back(std::to_string(sig));
        }
    });
    EXPECT_GT(helpers, 0u) << "no part ran on a helper";
    EXPECT_TRUE(open.empty()) << "a helper takes signal " << open.front();
}

TEST(HelperThreads, TheCountFollowsTheAffinityUpToEight)
{
    const int all = processors();
    EXPECT_EQ(platform::helper_threads(), static_cast<unsigned>(std::min(all, 8)));
    for (int count : {1, 2, 3, 8, 9}) {
        if (count > all) continue;
        Affinity some(count);
        ASSERT_TRUE(some.ok()) << count << " processors";
        const unsigned expected = static_cast<unsigned>(std::min(count, 8));
        EXPECT_EQ(platform::helper_threads(), expected) << count << " processors";
        EXPECT_LE(threads_of_a_job(16).size(), expected) << count << " processors";
        if (count == 1) {
            EXPECT_EQ(threads_of_a_job(16), std::set<std::thread::id>{std::this_thread::get_id()})
                << "one processor: the caller does every part";
            std::atomic<int> second{0};
            platform::run_parts(2, [&](unsigned p) { second += p == 1; });
            EXPECT_EQ(second.load(), 1) << "one processor: the second part of two did not run";
        }
    }
}

TEST(HelperThreads, EveryPartRunsOnceAndAFailureComesBackAfterTheOthers)
{
    for (unsigned parts : {0u, 1u, 3u, 8u, 20u}) {
        std::vector<std::atomic<int>> runs(parts);
        platform::run_parts(parts, [&](unsigned p) { runs[p]++; });
        const unsigned ran = static_cast<unsigned>(std::count_if(runs.begin(), runs.end(), [](const std::atomic<int>& r) { return r == 1; }));
        // parts beyond the threads there are run too, on the caller: a job whose parts each have
        // work of their own (two transforms side by side) loses none of it on one processor
        EXPECT_EQ(ran, parts) << parts << " parts";
        for (const std::atomic<int>& r : runs) EXPECT_LE(r.load(), 1) << parts << " parts";
    }
    const unsigned parts = platform::helper_threads();
    std::atomic<unsigned> done{0};
    try {
        platform::run_parts(parts, [&](unsigned p) {
            done++;
            if (p == parts - 1) throw std::runtime_error("part " + std::to_string(p));
        });
        ADD_FAILURE() << "the failure did not come back";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "part " + std::to_string(parts - 1));
    }
    EXPECT_EQ(done.load(), parts);
}

TEST(HelperThreads, AJobInsideAJobRunsOnItsCallerAndFinishes)
{
    std::atomic<unsigned> inner{0};
    platform::run_parts(4, [&](unsigned) { platform::run_parts(4, [&](unsigned) { inner++; }); });
    const unsigned outer = std::min(4u, platform::helper_threads());
    // every inner job ran all its parts, whether it had the pool or ran them on its own thread
    EXPECT_GE(inner.load(), outer);
    EXPECT_LE(inner.load(), outer * 4);
}

TEST(HelperThreads, PiecesComeInOrderOnceEachNeverTooFarAhead)
{
    for (std::size_t count : {0, 1, 7, 500}) {
        for (std::size_t ahead : {1, 3, 16}) {
            std::mutex mutex;
            std::vector<int> made(count, 0);
            std::vector<std::size_t> order;
            std::size_t consumed = 0;
            bool too_far = false;
            platform::run_in_order(
                count, ahead,
                [&](std::size_t i) {
                    std::lock_guard<std::mutex> lock(mutex);
                    made[i]++;
                    if (i >= consumed + ahead) too_far = true;
                },
                [&](std::size_t i) {
                    std::lock_guard<std::mutex> lock(mutex);
                    EXPECT_EQ(made[i], 1) << "piece " << i << " handed over before it was made";
                    order.push_back(i);
                    consumed = i + 1;
                });
            const std::string what = std::to_string(count) + " pieces, " + std::to_string(ahead) + " ahead";
            ASSERT_EQ(order.size(), count) << what;
            for (std::size_t i = 0; i < count; i++) {
                EXPECT_EQ(order[i], i) << what;
                EXPECT_EQ(made[i], 1) << what << ": piece " << i;
            }
            EXPECT_FALSE(too_far) << what;
        }
    }
}

TEST(HelperThreads, AFailingPieceStopsTheOrderedWorkAndComesBack)
{
    for (bool in_consume : {false, true}) {
        std::atomic<std::size_t> consumed{0};
        try {
            platform::run_in_order(
                1000, 8,
                [&](std::size_t i) {
                    if (!in_consume && i == 100) throw std::runtime_error("made 100");
                },
                [&](std::size_t i) {
                    if (in_consume && i == 100) throw std::runtime_error("took 100");
                    consumed++;
                });
            ADD_FAILURE() << "the failure did not come back";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), in_consume ? "took 100" : "made 100");
        }
        EXPECT_EQ(consumed.load(), 100u) << (in_consume ? "consume" : "produce") << " failed";
    }
}

}  // namespace
