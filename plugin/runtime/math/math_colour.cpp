// Module-wide state of the math and colour routines.
#include "math_colour.h"

#include "math_internal.h"

namespace tessel {

using namespace math;

void resetMathState() {
    resetAngleState();
    resetColourCache();
}

}  // namespace tessel
