// Trigonometry in angle units: c2d, sin, cos, tan, r2x, r2y, setAngleBase.
// Each works on the product of its angle and the angle scale in extended
// precision and truncates only after the last multiplication; sin, cos, r2x
// and r2y first bring the angle into the first turn.
#include <cstdint>

#include "contracts/int_wrap.h"
#include "contracts/run_context.h"
#include "runtime/math/math_colour.h"
#include "runtime/math/math_internal.h"
#include "runtime/math/x87_math.h"

namespace tessel {

using namespace math;

namespace {

// The angle base lives in the run context while the module is loaded: a
// filter that sets another base changes the trigonometry of every later run.
MathState& mathOf(VariableBlock& vars) { return contextOf(vars).math; }

long double radians(VariableBlock& vars, int32_t angle) {
    return static_cast<long double>(fenced(angle)) * mathOf(vars).angleScale;
}

// The angle brought into the first turn (two angle bases) exactly, in
// integers: far from zero the product with the scale would lose the last
// unit, so every angle gives the value of its equivalent in the first turn.
long double turnRadians(VariableBlock& vars, int32_t angle) {
    const MathState& math = mathOf(vars);
    int64_t turn = 2 * int64_t{math.angleBase};
    int64_t within = angle % turn;
    if (within < 0) within += turn;
    return static_cast<long double>(fenced(within)) * math.angleScale;
}

}  // namespace

int32_t routineSetAngleBase(VariableBlock& vars, int32_t n) {
    MathState& math = mathOf(vars);
    if (n > 0) {
        ExtendedPrecisionScope precision;
        math.angleBase = n;
        math.angleScale = fenced(kPi / static_cast<long double>(fenced(n)));
    }
    return math.angleBase;
}

int32_t routineSin(VariableBlock& vars, int32_t a) {
    ExtendedPrecisionScope precision;
    return fenced(truncateToInt32(x87::sine(turnRadians(vars, a)) * 512.0L));
}

int32_t routineCos(VariableBlock& vars, int32_t a) {
    ExtendedPrecisionScope precision;
    return fenced(truncateToInt32(x87::cosine(turnRadians(vars, a)) * 512.0L));
}

int32_t routineTan(VariableBlock& vars, int32_t a) {
    ExtendedPrecisionScope precision;
    return fenced(truncateToInt32(x87::tangent(radians(vars, a)) * 512.0L));
}

int32_t routineR2x(VariableBlock& vars, int32_t d, int32_t m) {
    ExtendedPrecisionScope precision;
    long double length = static_cast<long double>(fenced(m));
    return fenced(truncateToInt32(length * x87::cosine(turnRadians(vars, d))));
}

int32_t routineR2y(VariableBlock& vars, int32_t d, int32_t m) {
    ExtendedPrecisionScope precision;
    long double length = static_cast<long double>(fenced(m));
    return fenced(truncateToInt32(length * x87::sine(turnRadians(vars, d))));
}

int32_t routineC2d(VariableBlock& vars, int32_t x, int32_t y) {
    const MathState& math = mathOf(vars);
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

}  // namespace tessel
