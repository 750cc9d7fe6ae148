// Whether this processor runs the vector row code: the lanes it may use.
#pragma once

namespace tessel {

// 8 when the processor and the operating system support AVX2 (and POPCNT),
// else 0. TESSEL_VECTOR (off, sse41 or avx2), read here alone, caps it for
// tests that compare the paths: off and sse41 leave the scalar row code.
int allowedVectorLanes();

}  // namespace tessel
