// waits: the one limit of the tests' waits for the program.  A wait bounds a hang; it never
// measures speed, so the limit is far beyond what the slowest expected answer takes on a loaded
// machine, and longer again in the sanitizer build (FIR_TEST_SANITIZED), which runs everything
// several times slower.  A test that passes only waits as long as the program takes.
#pragma once

#include <chrono>

namespace fir_test {

#ifdef FIR_TEST_SANITIZED
constexpr int kHangMs = 60000;
#else
constexpr int kHangMs = 20000;
#endif

// Milliseconds on a monotonic clock, for the deadlines of waits.
inline double now_ms()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace fir_test
