// Random numbers from the run context's generator, which also draws the
// slider defaults: rnd, rst.
#include <cstdint>

#include "contracts/run_context.h"
#include "runtime/math/math_colour.h"

namespace tessel {

int32_t routineRnd(VariableBlock& vars, int32_t a, int32_t b) {
    RunContext& context = contextOf(vars);
    uint32_t q = static_cast<uint32_t>(context.random.next());
    // A standalone's span leaves out the + 1: b comes out only for q = 32767.
    uint32_t span = static_cast<uint32_t>(b) - static_cast<uint32_t>(a) + (context.standaloneRules ? 0u : 1u);
    // Unsigned 32-bit product and quotient, added to a with wrap-around: for
    // a <= b the result is in a..b, and b + 1 only when q is 32767.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + q * span / 32767u);
}

int32_t routineRst(VariableBlock& vars, int32_t s) {
    contextOf(vars).random.seed(static_cast<uint32_t>(s));
    return 0;
}

}  // namespace tessel
