// The trigonometry computed on the x87 unit one call at a time, as it always
// was: the results every faster path must give, and the slow path where no
// faster one is proven.
#pragma once

#include <cstdint>

#include "contracts/run_context.h"

namespace tessel::math::reference {

// The x87 sine and cosine of the angle brought into the first turn.
long double turnSine(const MathState& math, int32_t angle);
long double turnCosine(const MathState& math, int32_t angle);

int32_t sine(const MathState& math, int32_t a);
int32_t cosine(const MathState& math, int32_t a);
int32_t tangent(const MathState& math, int32_t a);
int32_t r2x(const MathState& math, int32_t d, int32_t m);
int32_t r2y(const MathState& math, int32_t d, int32_t m);
int32_t c2d(const MathState& math, int32_t x, int32_t y);

}  // namespace tessel::math::reference
