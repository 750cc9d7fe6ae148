// Trigonometry in angle units: c2d, sin, cos, tan, r2x, r2y, setAngleBase.
// Each works on the product of its angle and the angle scale in extended
// precision and truncates only after the last multiplication.
#include <cstdint>

#include "int_wrap.h"
#include "math_colour.h"
#include "math_internal.h"
#include "x87_math.h"

namespace tessel {

using namespace math;

namespace {

// Kept while the module is loaded: a filter that sets another base changes
// the trigonometry of every later run.
int32_t gAngleBase = kDefaultAngleBase;
long double gAngleScale = kPi / kDefaultAngleBase;

long double radians(int32_t angle) {
    return static_cast<long double>(fenced(angle)) * gAngleScale;
}

}  // namespace

void math::resetAngleState() {
    gAngleBase = kDefaultAngleBase;
    gAngleScale = kPi / kDefaultAngleBase;
}

int32_t angleBase() { return gAngleBase; }

long double angleScale() { return gAngleScale; }

int32_t routineSetAngleBase(VariableBlock&, int32_t n) {
    if (n > 0) {
        ExtendedPrecisionScope precision;
        gAngleBase = n;
        gAngleScale = fenced(kPi / static_cast<long double>(fenced(n)));
    }
    return gAngleBase;
}

int32_t routineSin(VariableBlock&, int32_t a) {
    ExtendedPrecisionScope precision;
    return fenced(truncateToInt32(x87::sine(radians(a)) * 512.0L));
}

int32_t routineCos(VariableBlock&, int32_t a) {
    ExtendedPrecisionScope precision;
    return fenced(truncateToInt32(x87::cosine(radians(a)) * 512.0L));
}

int32_t routineTan(VariableBlock&, int32_t a) {
    ExtendedPrecisionScope precision;
    return fenced(truncateToInt32(x87::tangent(radians(a)) * 512.0L));
}

int32_t routineR2x(VariableBlock&, int32_t d, int32_t m) {
    ExtendedPrecisionScope precision;
    long double length = static_cast<long double>(fenced(m));
    return fenced(truncateToInt32(length * x87::cosine(radians(d))));
}

int32_t routineR2y(VariableBlock&, int32_t d, int32_t m) {
    ExtendedPrecisionScope precision;
    long double length = static_cast<long double>(fenced(m));
    return fenced(truncateToInt32(length * x87::sine(radians(d))));
}

int32_t routineC2d(VariableBlock&, int32_t x, int32_t y) {
    int32_t n = gAngleBase;
    if (x == 0) return y < 0 ? -(n / 2) : n / 2;
    int32_t t;
    {
        ExtendedPrecisionScope precision;
        long double slope = static_cast<long double>(fenced(y)) /
                            static_cast<long double>(fenced(x));
        t = fenced(truncateToInt32(x87::arcTangent2(slope, 1.0L) / gAngleScale));
    }
    if (x > 0) return t;
    return y < 0 ? wrapSub(t, n) : wrapAdd(t, n);
}

}  // namespace tessel
