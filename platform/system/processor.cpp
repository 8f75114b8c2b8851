// processor: CPUID and XGETBV, once; see the header.
#include "platform/system/processor.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace platform {

namespace {

ProcessorFeatures found_features()
{
    ProcessorFeatures found;
#if defined(__x86_64__)
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX)) return found;
    unsigned xcr0, high;
    __asm__("xgetbv" : "=a"(xcr0), "=d"(high) : "c"(0));
    const bool ymm = (xcr0 & 0x6) == 0x6;    // the system saves SSE and AVX state
    const bool zmm = (xcr0 & 0xE6) == 0xE6;  // and AVX-512's (opmasks, upper registers)
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return found;
    found.avx2 = ymm && (b & bit_AVX2);
    found.avx512f = zmm && (b & bit_AVX512F);
#endif
    return found;
}

}  // namespace

const ProcessorFeatures& processor_features()
{
    static const ProcessorFeatures features = found_features();
    return features;
}

}  // namespace platform
