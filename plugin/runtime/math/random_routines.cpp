// Random numbers from the plug-in's shared generator: rnd, rst.
#include <cstdint>

#include "math_colour.h"
#include "shared_random.h"

namespace tessel {

int32_t routineRnd(VariableBlock&, int32_t a, int32_t b) {
    uint32_t q = static_cast<uint32_t>(sharedRandom().next());
    uint32_t span = static_cast<uint32_t>(b) - static_cast<uint32_t>(a) + 1u;
    // Unsigned 32-bit product and quotient, added to a with wrap-around: for
    // a <= b the result is in a..b, and b + 1 only when q is 32767.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + q * span / 32767u);
}

int32_t routineRst(VariableBlock&, int32_t s) {
    sharedRandom().seed(static_cast<uint32_t>(s));
    return 0;
}

}  // namespace tessel
