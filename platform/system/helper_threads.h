// helper_threads: the process's one pool of helper threads, for work that splits into parts
// with no order among them (a design's amplitude sums, the rows of a large text file).  Each
// helper has every signal blocked, so that the program's handlers run on its main thread; there
// are as many threads as the process's CPU affinity allows, at most 8, counting the caller.
// The helpers are made when a job first wants them and kept, waiting, for the rest of the
// process; they are never joined, so the end of the program does not wait for them.
#pragma once

#include <cstddef>
#include <functional>
#include <thread>

namespace platform {

// How many threads may share a job now: the CPUs this process may run on (sched_getaffinity,
// read at each call, so `taskset` and a later change of affinity count), at most 8, at least 1.
unsigned helper_threads();

// Runs job(p) for every p in 0 .. parts - 1 and returns when all are done: part 0 on the calling
// thread, the others on helpers, at most helper_threads() at once (the parts beyond the threads
// the pool has run on the calling thread after its own).  When the pool is busy with another
// caller's job (another thread, or a job that itself calls run_parts) every part runs on the
// calling thread, one after the other.  So the job may not depend on how many parts run at once,
// only on each p being run once; a job that shares its work out from a count asks for as many
// parts as it could use.  An exception from a part is caught, the other parts still run, and the
// first (by p) is rethrown here.
void run_parts(unsigned parts, const std::function<void(unsigned part)>& job);

// Produces `count` pieces on the helpers and hands them to `consume` on the calling thread in
// order 0, 1, ..., each as soon as it and every piece before it are made: produce(i) fills
// piece i (helpers may make several at once, at most `ahead` beyond the one consume waits for,
// so that memory stays near `ahead` pieces); consume(i) takes it, and may release it.  Used to
// write a large file while its later parts are still being formatted.  An exception from
// produce(i) stops the work once every piece before i is handed over, one from consume at once;
// the first (by piece) is rethrown here once the helpers are done.
void run_in_order(std::size_t count, std::size_t ahead, const std::function<void(std::size_t)>& produce,
                  const std::function<void(std::size_t)>& consume);

// A job run on a thread of its own beside the caller, for work the caller will want later (a
// large transform's plan made while the figures are found).  The thread has every signal blocked,
// as the helpers have; when no thread can be made the job runs in the constructor.  wait(), or
// the destructor, returns once the job is done; the job's exceptions are its own to handle.
class AsideJob {
public:
    explicit AsideJob(std::function<void()> job);
    ~AsideJob();
    AsideJob(const AsideJob&) = delete;
    AsideJob& operator=(const AsideJob&) = delete;
    void wait();

private:
    std::thread thread_;
};

}  // namespace platform
