// On i386 doubles would live in the x87 unit, whose precision the host
// chooses; functions marked SSE2_DOUBLES compute them in SSE2 instead.
// Callers ask hasSse2Doubles() first: a processor without SSE2 takes the
// slow routines.
#pragma once

#if defined(__i386__) && !defined(__SSE2_MATH__)
#define SSE2_DOUBLES __attribute__((target("sse2,fpmath=sse")))
#define SSE2_NEEDS_A_CHECK 1
#else
#define SSE2_DOUBLES
#define SSE2_NEEDS_A_CHECK 0
#endif

namespace tessel::math {

inline bool hasSse2Doubles() {
#if SSE2_NEEDS_A_CHECK
    static const bool has = __builtin_cpu_supports("sse2");
    return has;
#else
    return true;
#endif
}

}  // namespace tessel::math
