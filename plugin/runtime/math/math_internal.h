// Constants and state resets shared by the routine files of this folder.
#pragma once

#include <cstdint>

namespace tessel::math {

// Pi as the routines take it throughout; slightly short of the true value,
// which is why tan of a quarter turn comes out just below 1.
constexpr long double kPi = 3.1415926535L;
constexpr int32_t kDefaultAngleBase = 512;

constexpr int32_t kCalcerrRange = 1;   // selector or index out of range
constexpr int32_t kCalcerrDomain = 2;  // division by zero or outside a function's domain

void resetAngleState();
void resetColourCache();

}  // namespace tessel::math
