// Extended-precision arithmetic for the floating-point routines.
//
// The elementary functions come straight from the x87 unit rather than from
// the C library: the long double functions of glibc and of the MinGW runtime
// differ in their last bits, and results truncated to integers must be the
// same in every build. The routines also run inside a host process whose
// x87 control word may select 53-bit precision, another rounding mode or
// unmasked exceptions; ExtendedPrecisionScope sets the unit to 64-bit
// precision, round-to-nearest, all exceptions masked for the duration of one
// routine and restores the caller's setting afterwards.
#pragma once

#include <cstdint>

namespace tessel::math {

#if !(defined(__i386__) || defined(__x86_64__)) || !defined(__GNUC__)
#error "The math routines need an x87 unit and GCC-style inline assembly"
#endif

class ExtendedPrecisionScope {
public:
    static constexpr uint16_t kControlWord = 0x037F;  // 64-bit precision, nearest, all masked

    ExtendedPrecisionScope() {
        asm volatile("fnstcw %0" : "=m"(saved_) : : "memory");
        if (saved_ != kControlWord) asm volatile("fldcw %0" : : "m"(kControlWord) : "memory");
    }
    ~ExtendedPrecisionScope() {
        // Our masked faults leave status flags behind; clear them so that a
        // caller with unmasked exceptions does not trap on its next x87 op.
        if (saved_ != kControlWord) asm volatile("fnclex\n\tfldcw %0" : : "m"(saved_) : "memory");
    }
    ExtendedPrecisionScope(const ExtendedPrecisionScope&) = delete;
    ExtendedPrecisionScope& operator=(const ExtendedPrecisionScope&) = delete;

private:
    uint16_t saved_ = 0;
};

// Passes a value through volatile memory. Fencing a routine's arguments and
// its result this way keeps the compiler from moving the computation in
// between outside an ExtendedPrecisionScope.
template <typename T>
T fenced(T value) {
    volatile T copy = value;
    return copy;
}

namespace x87 {

// fsin, fcos and fptan accept |x| < 2^63; callers stay far below (|x| < 2^34).
inline long double sine(long double x) {
    long double r;
    asm("fsin" : "=t"(r) : "0"(x));
    return r;
}

inline long double cosine(long double x) {
    long double r;
    asm("fcos" : "=t"(r) : "0"(x));
    return r;
}

inline long double tangent(long double x) {
    long double one, r;
    asm("fptan" : "=t"(one), "=u"(r) : "0"(x));  // pushes 1.0 above tan(x)
    (void)one;
    return r;
}

// atan(y / x) in the quadrant of (x, y).
inline long double arcTangent2(long double y, long double x) {
    long double r;
    asm("fpatan" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
    return r;
}

inline long double squareRoot(long double x) {
    long double r;
    asm("fsqrt" : "=t"(r) : "0"(x));
    return r;
}

// y * log2(x) for x > 0.
inline long double mulLog2(long double y, long double x) {
    long double r;
    asm("fyl2x" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
    return r;
}

// 2^t for finite t.
inline long double exp2(long double t) {
    long double whole;
    asm("frndint" : "=t"(whole) : "0"(t));
    long double fraction = t - whole;  // |fraction| <= 0.5, inside f2xm1's range
    long double m;
    asm("f2xm1" : "=t"(m) : "0"(fraction));
    m += 1.0L;
    long double r;
    asm("fscale" : "=t"(r) : "0"(m), "u"(whole));
    return r;
}

}  // namespace x87

// A floating result as an int32: truncated toward zero; out of range,
// infinite or not a number gives -2147483648.
inline int32_t truncateToInt32(long double v) {
    if (!(v > -2147483649.0L && v < 2147483648.0L)) return INT32_MIN;
    return static_cast<int32_t>(v);
}

}  // namespace tessel::math
