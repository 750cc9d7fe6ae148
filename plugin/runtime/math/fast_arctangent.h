// c2d's angle before its quadrant fix, trunc(atan(y / x) / angleScale), from
// a double-precision approximation where that decides the truncation.
#pragma once

#include <cstdint>

namespace tessel::math {

// atan(r) for 0 <= r <= 1 in double precision, as the approximation takes it.
double approximateArctangent(double r);

// 1 / angleScale rounded to a double, the same under any host setting of the
// x87 unit.
double unitsPerRadianOf(long double angleScale);

// For x != 0: true with `angle` set when the approximation is far enough from
// an integer that the x87 routine must truncate to the same value; false
// near an integer, where only the slow routine can answer.
bool approximateArctangentAngle(int32_t x, int32_t y, double unitsPerRadian, int32_t& angle);

}  // namespace tessel::math
