// 32-bit two's-complement arithmetic with wrap-around, spelled out through
// uint32_t so that overflow is defined behaviour in C++.
#pragma once

#include <cstdint>

namespace tessel::math {

inline int32_t wrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline int32_t wrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

inline int32_t wrapMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

inline int32_t wrapNeg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }

// Truncating division for d != 0; -2147483648 / -1 wraps to -2147483648
// instead of faulting.
inline int32_t wrapDiv(int32_t a, int32_t d) {
    if (d == -1) return wrapNeg(a);
    return a / d;
}

}  // namespace tessel::math
