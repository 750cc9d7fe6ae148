// Trigonometry in angle units: c2d, sin, cos, tan, r2x, r2y (alone and as a
// pair), setAngleBase.
// The results are those of the x87 routines in trig_reference.cpp; sin, cos,
// r2x and r2y read them from one turn's table where the base has one, c2d
// takes a double approximation where it decides the truncation.
#include <cstdint>

#include "contracts/int_wrap.h"
#include "contracts/run_context.h"
#include "runtime/math/fast_arctangent.h"
#include "runtime/math/fast_polar_product.h"
#include "runtime/math/math_colour.h"
#include "runtime/math/math_internal.h"
#include "runtime/math/trig_reference.h"
#include "runtime/math/turn_tables.h"
#include "runtime/math/x87_math.h"

namespace tessel {

using namespace math;

namespace {

// The angle base lives in the run context while the module is loaded: a
// filter that sets another base changes the trigonometry of every later run.
MathState& mathOf(VariableBlock& vars) { return contextOf(vars).math; }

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
    MathState& math = mathOf(vars);
    if (const TurnTable* table = turnTableFor(math)) return table->sine512[table->indexOf(a)];
    return reference::sine(math, a);
}

int32_t routineCos(VariableBlock& vars, int32_t a) {
    MathState& math = mathOf(vars);
    if (const TurnTable* table = turnTableFor(math)) return table->cosine512[table->indexOf(a)];
    return reference::cosine(math, a);
}

int32_t routineTan(VariableBlock& vars, int32_t a) { return reference::tangent(mathOf(vars), a); }

int32_t routineR2x(VariableBlock& vars, int32_t d, int32_t m) {
    MathState& math = mathOf(vars);
    if (const TurnTable* table = turnTableFor(math)) return truncatedProduct(m, table->cosine[table->indexOf(d)]);
    return reference::r2x(math, d, m);
}

int32_t routineR2y(VariableBlock& vars, int32_t d, int32_t m) {
    MathState& math = mathOf(vars);
    if (const TurnTable* table = turnTableFor(math)) return truncatedProduct(m, table->sine[table->indexOf(d)]);
    return reference::r2y(math, d, m);
}

void polarOffsets(VariableBlock& vars, int32_t d, int32_t m, int32_t& x, int32_t& y) {
    MathState& math = mathOf(vars);
    if (const TurnTable* table = turnTableFor(math)) {
        const uint32_t k = table->indexOf(d);
        if (approximatePolarProducts(m, table->polar[k], x, y)) return;
        x = truncatedProduct(m, table->cosine[k]);
        y = truncatedProduct(m, table->sine[k]);
        return;
    }
    x = reference::r2x(math, d, m);
    y = reference::r2y(math, d, m);
}

int32_t routineC2d(VariableBlock& vars, int32_t x, int32_t y) {
    MathState& math = mathOf(vars);
    if (x == 0) return reference::c2d(math, x, y);
    const TurnTable* table = turnTableFor(math);
    const double unitsPerRadian = table ? table->unitsPerRadian : unitsPerRadianOf(math.angleScale);
    int32_t t;
    if (!approximateArctangentAngle(x, y, unitsPerRadian, t)) return reference::c2d(math, x, y);
    if (x > 0) return t;
    int32_t n = math.angleBase;
    return y < 0 ? wrapSub(t, n) : wrapAdd(t, n);
}

}  // namespace tessel
