// An int32 times an x87 extended value, truncated to an int32, in integers
// only: the same result as multiplying on the x87 unit with 64-bit precision
// and round-to-nearest-even, then truncating toward zero, without touching
// the unit or its control word.
#pragma once

#include <cstdint>
#include <cstring>

namespace tessel::math {

// A finite extended value: (negative ? -1 : 1) * mantissa * 2^(exponent - 63),
// the mantissa's top bit set unless the value is zero or subnormal.
struct ExtendedValue {
    uint64_t mantissa = 0;
    int16_t exponent = 0;
    bool negative = false;
};

// The fields of an x87 long double; false for an infinity, a NaN or an
// unnormal (a format the unit itself never produces).
inline bool decodeExtended(long double value, ExtendedValue& out) {
    static_assert(sizeof(long double) >= 10, "needs the x87 extended format");
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &value, sizeof bytes);
    uint64_t mantissa;
    std::memcpy(&mantissa, bytes, 8);
    unsigned signAndExponent = bytes[8] | unsigned{bytes[9]} << 8;
    unsigned biased = signAndExponent & 0x7FFF;
    if (biased == 0x7FFF || (biased != 0 && (mantissa >> 63) == 0)) return false;
    out.mantissa = mantissa;
    // Subnormals have the exponent of the smallest normal.
    out.exponent = static_cast<int16_t>(biased == 0 ? 1 - 16383 : static_cast<int32_t>(biased) - 16383);
    out.negative = (signAndExponent & 0x8000) != 0;
    return true;
}

// trunc(m * value) with the product rounded to 64 significant bits, nearest
// even; INT32_MIN when that lies outside the int32 range, as truncateToInt32.
// The careful form: every rounding case worked out.
inline int32_t exactTruncatedProduct(int32_t m, const ExtendedValue& value) {
    uint32_t a = m < 0 ? 0u - static_cast<uint32_t>(m) : static_cast<uint32_t>(m);
    if (a == 0 || value.mantissa == 0) return 0;
    // The exact product, below 2^96, as top * 2^32 + bottom (32 x 32 -> 64 pieces).
    uint64_t low = uint64_t{a} * (value.mantissa & 0xFFFFFFFFu);
    uint64_t high = uint64_t{a} * (value.mantissa >> 32);
    uint64_t top = high + (low >> 32);
    uint32_t bottom = static_cast<uint32_t>(low);
    // The product rounded to 64 bits is kept * 2^dropped.
    uint64_t kept;
    int dropped = 0;
    bool carried = false;  // rounding went up to 2^64 * 2^dropped
    int topBits = top == 0 ? 0 : 64 - __builtin_clzll(top);
    if (topBits <= 32) {
        kept = top << 32 | bottom;
    } else {
        dropped = topBits - 32;
        kept = top << (32 - dropped) | bottom >> dropped;
        uint32_t rest = bottom & ((1u << dropped) - 1u);
        uint32_t half = 1u << (dropped - 1);
        if (rest > half || (rest == half && (kept & 1u) != 0)) carried = ++kept == 0;
    }
    // The integer part of kept * 2^(dropped + exponent - 63).
    int shift = 63 - value.exponent - dropped;
    uint64_t magnitude;
    if (carried) {
        if (shift > 64) return 0;
        if (shift < 33) return INT32_MIN;
        magnitude = uint64_t{1} << (64 - shift);
    } else {
        if (shift >= 64) return 0;
        if (shift < 0) return INT32_MIN;
        magnitude = kept >> shift;
    }
    if (magnitude >= uint64_t{1} << 31) return INT32_MIN;
    int32_t result = static_cast<int32_t>(magnitude);
    return (m < 0) != value.negative ? -result : result;
}

// The same result, quicker for values up to 2 in magnitude. Rounding the
// exact product P to 64 bits moves it by less than 2^dropped <= 2^31; with
// the binary point at bit 63 - exponent >= 63 that can reach the next
// integer only when the fraction's bits from 32 up are all ones (one case in
// 2^31 or rarer), which the careful form then answers. Otherwise the result
// is the integer part of P itself.
inline int32_t truncatedProduct(int32_t m, const ExtendedValue& value) {
    int point = 63 - value.exponent;
    if (point < 63) return exactTruncatedProduct(m, value);
    if (point >= 96) return 0;  // |P| < 2^95 lies below 1 (a zero's exponent lands here too)
    uint32_t a = m < 0 ? 0u - static_cast<uint32_t>(m) : static_cast<uint32_t>(m);
    uint64_t low = uint64_t{a} * (value.mantissa & 0xFFFFFFFFu);
    uint64_t high = uint64_t{a} * (value.mantissa >> 32);
    uint64_t top = high + (low >> 32);  // P / 2^32, truncated
    int topShift = point - 32;          // 31..63
    uint64_t fractionMask = (uint64_t{1} << topShift) - 1;
    if (((top + 1) & fractionMask) == 0) return exactTruncatedProduct(m, value);
    uint64_t magnitude = top >> topShift;
    if (magnitude >= uint64_t{1} << 31) return INT32_MIN;
    int32_t result = static_cast<int32_t>(magnitude);
    return (m < 0) != value.negative ? -result : result;
}

}  // namespace tessel::math
