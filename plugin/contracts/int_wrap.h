// 32-bit two's-complement arithmetic that wraps like the generated code's,
// spelled out through uint32_t so that overflow is defined behaviour in C++,
// and the clamps the routines and the run driver share.
#pragma once

#include <cstdint>

namespace tessel {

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

inline int32_t clampInt(int64_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : v > hi ? hi : static_cast<int32_t>(v);
}

// A channel value as a pixel byte: below 0 is 0, above 255 is 255.
inline uint8_t clampByte(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace tessel
