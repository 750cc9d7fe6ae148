// The vector row: the main section over eight pixels at a time in AVX2
// registers, for a main section that carries nothing from one pixel to the
// next and uses only what has an exact vector form (32-bit wrapping
// arithmetic, comparisons, shifts, divisions, conditions and loops with
// masks, ctl of a constant slider, min, max, abs). It wraps the scalar row
// code (X64Code::mainRowEntry), which runs the row's last pixels and any
// eight whose loops would reach the loop check's probe, so that every
// result, the loop count and what the row leaves in the block are the
// scalar row's.
#pragma once

#include "compiler/compiler_state.h"
#include "contracts/x64_code.h"

namespace tessel {

// Appends the vector row to code (made for this build, with its row code)
// and sets vectorRowEntry and vectorLanes; leaves code as it is when the
// main section has no vector form or the row does not fit.
void AppendX64VectorRow(const CompilerState& cs, X64Code& code, X64Abi abi);

}  // namespace tessel
