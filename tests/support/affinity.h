// affinity: the test process (and what it starts) held to some of its processors, as taskset
// would hold it.
#pragma once

#include <sched.h>

namespace fir_test {

// The process on the first `count` of its processors for the guard's life.
class Affinity {
public:
    explicit Affinity(int count)
    {
        ok_ = sched_getaffinity(0, sizeof saved_, &saved_) == 0;
        cpu_set_t some;
        CPU_ZERO(&some);
        int taken = 0;
        for (int c = 0; c < CPU_SETSIZE && taken < count; c++)
            if (CPU_ISSET(c, &saved_)) {
                CPU_SET(c, &some);
                taken++;
            }
        ok_ = ok_ && taken == count && sched_setaffinity(0, sizeof some, &some) == 0;
    }
    ~Affinity()
    {
        if (ok_) sched_setaffinity(0, sizeof saved_, &saved_);
    }
    bool ok() const { return ok_; }

private:
    cpu_set_t saved_;
    bool ok_ = false;
};

}  // namespace fir_test
