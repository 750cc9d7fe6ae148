// c2d's angle before its quadrant fix, trunc(atan(y / x) / angleScale), from
// a double-precision approximation where that decides the truncation.
#pragma once

#include <cstdint>

namespace tessel::math {

// For x != 0: true with `angle` set when the approximation is far enough from
// an integer that the x87 routine must truncate to the same value; false
// near an integer, where only the slow routine can answer.
bool approximateArctangentAngle(int32_t x, int32_t y, long double angleScale, int32_t& angle);

}  // namespace tessel::math
