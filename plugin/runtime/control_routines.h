// The routines that read the dialog's controls, colours and coordinates, and
// the loop check that generated code calls in every loop iteration.
#pragma once

#include <cstdint>

#include "contracts/variable_block.h"

namespace tessel {

int32_t routineCtl(VariableBlock& vars, int32_t i);
int32_t routineVal(VariableBlock& vars, int32_t i, int32_t a, int32_t b);
int32_t routineMap(VariableBlock& vars, int32_t i, int32_t n);
int32_t routineChk(VariableBlock& vars, int32_t i);
int32_t routineSel(VariableBlock& vars, int32_t x);
int32_t routineCdp(VariableBlock& vars, int32_t p, int32_t c);
int32_t routineClr(VariableBlock& vars, int32_t i, int32_t c);

// 0 to go on; non-zero makes the section return at once.
int32_t loopCheck(VariableBlock& vars);

}  // namespace tessel
