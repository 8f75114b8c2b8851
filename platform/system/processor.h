// processor: the vector instructions this processor and its system offer (AVX2, AVX-512F),
// asked with CPUID and XGETBV at the first call, not at the program's start: CPUID is slow under
// a hypervisor, and libgcc's __builtin_cpu_supports would have every start pay it.
#pragma once

namespace platform {

struct ProcessorFeatures {
    bool avx2 = false;     // with the system saving the AVX registers
    bool avx512f = false;  // with the system saving the AVX-512 registers too
};

// Found once (thread-safe); all false off x86-64.
const ProcessorFeatures& processor_features();

}  // namespace platform
