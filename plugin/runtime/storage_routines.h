// The storage area routines (put, get, sort, calcGamma), the extended array
// that survives runs, and debug.
#pragma once

#include <cstdint>

#include "contracts/variable_block.h"

namespace tessel {

int32_t routineGet(VariableBlock& vars, int32_t i);
int32_t routinePut(VariableBlock& vars, int32_t v, int32_t i);
int32_t routineSort(VariableBlock& vars, int32_t start, int32_t n);
int32_t routineCalcGamma(VariableBlock& vars, int32_t g, int32_t start, int32_t n);
int32_t routineXarray(VariableBlock& vars, int32_t op, int32_t a, int32_t b, int32_t c, int32_t v);
int32_t routineDebug(VariableBlock& vars, int32_t a, int32_t b);

}  // namespace tessel
