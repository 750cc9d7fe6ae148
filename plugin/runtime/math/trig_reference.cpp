// Each routine works on the product of its angle and the angle scale in
// extended precision and truncates only after the last multiplication; sin,
// cos, r2x and r2y first bring the angle into the first turn.
#include "runtime/math/trig_reference.h"

#include "contracts/int_wrap.h"
#include "runtime/math/x87_math.h"

namespace tessel::math::reference {

namespace {

long double radians(const MathState& math, int32_t angle) {
    return static_cast<long double>(fenced(angle)) * math.angleScale;
}

// The angle brought into the first turn (two angle bases) exactly, in
// integers: far from zero the product with the scale would lose the last
// unit, so every angle gives the value of its equivalent in the first turn.
long double turnRadians(const MathState& math, int32_t angle) {
    int64_t turn = 2 * int64_t{math.angleBase};
    int64_t within = angle % turn;
    if (within < 0) within += turn;
    return static_cast<long double>(fenced(within)) * math.angleScale;
}

}  // namespace

long double turnSine(const MathState& math, int32_t angle) {
    ExtendedPrecisionScope precision;
    return fenced(x87::sine(turnRadians(math, angle)));
}

long double turnCosine(const MathState& math, int32_t angle) {
    ExtendedPrecisionScope precision;
    return fenced(x87::cosine(turnRadians(math, angle)));
}

int32_t sine(const MathState& math, int32_t a) {
    ExtendedPrecisionScope precision;
    return fenced(truncateToInt32(x87::sine(turnRadians(math, a)) * 512.0L));
}

int32_t cosine(const MathState& math, int32_t a) {
    ExtendedPrecisionScope precision;
    return fenced(truncateToInt32(x87::cosine(turnRadians(math, a)) * 512.0L));
}

int32_t tangent(const MathState& math, int32_t a) {
    ExtendedPrecisionScope precision;
    return fenced(truncateToInt32(x87::tangent(radians(math, a)) * 512.0L));
}

int32_t r2x(const MathState& math, int32_t d, int32_t m) {
    ExtendedPrecisionScope precision;
    long double length = static_cast<long double>(fenced(m));
    return fenced(truncateToInt32(length * x87::cosine(turnRadians(math, d))));
}

int32_t r2y(const MathState& math, int32_t d, int32_t m) {
    ExtendedPrecisionScope precision;
    long double length = static_cast<long double>(fenced(m));
    return fenced(truncateToInt32(length * x87::sine(turnRadians(math, d))));
}

int32_t c2d(const MathState& math, int32_t x, int32_t y) {
    int32_t n = math.angleBase;
    if (x == 0) return y < 0 ? -(n / 2) : n / 2;
    int32_t t;
    {
        ExtendedPrecisionScope precision;
        long double slope = static_cast<long double>(fenced(y)) / static_cast<long double>(fenced(x));
        t = fenced(truncateToInt32(x87::arcTangent2(slope, 1.0L) / math.angleScale));
    }
    if (x > 0) return t;
    return y < 0 ? wrapSub(t, n) : wrapAdd(t, n);
}

}  // namespace tessel::math::reference
