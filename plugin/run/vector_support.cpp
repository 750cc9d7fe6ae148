/*
 * Asks the processor once for AVX2, POPCNT and system support for the wide registers, then applies
 * the TESSEL_VECTOR limit at each call.
 */
#include "run/vector_support.h"

#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(_M_X64)
#include <cpuid.h>
#endif

namespace tessel {
namespace {

int processorLanes() {
#if defined(__x86_64__) || defined(_M_X64)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return 0;
    const bool osSaves = (c >> 27) & 1, avx = (c >> 28) & 1, popcount = (c >> 23) & 1;
    if (!osSaves || !avx || !popcount) return 0;
    unsigned low = 0, high = 0;
    // Valid only where osSaves is set, hence the return above.
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    if ((low & 6) != 6) return 0;  // the system keeps xmm and ymm state
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return 0;
    return (b >> 5) & 1 ? 8 : 0;
#else
    return 0;
#endif
}

}  // namespace

int allowedVectorLanes() {
    // Only the processor's answer is cached; the environment may change between calls.
    static const int lanes = processorLanes();
    const char* limit = std::getenv("TESSEL_VECTOR");
    if (limit && (std::strcmp(limit, "off") == 0 || std::strcmp(limit, "sse41") == 0)) return 0;
    return lanes;
}

}  // namespace tessel
