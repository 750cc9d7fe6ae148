// The routines that read the host's input buffer: src, rad, xsrc, the
// relative reads, the 3 x 3 convolutions and the channel variables by number.
#pragma once

#include <cstdint>

#include "contracts/variable_block.h"

namespace tessel {

struct RunContext;

int32_t routineSrc(VariableBlock& vars, int32_t x, int32_t y, int32_t z);
int32_t routineRad(VariableBlock& vars, int32_t d, int32_t m, int32_t z);
int32_t routineXsrc(VariableBlock& vars, int32_t x, int32_t y, int32_t s, int32_t z);
int32_t routineDr(VariableBlock& vars, int32_t dx, int32_t dy);
int32_t routineDg(VariableBlock& vars, int32_t dx, int32_t dy);
int32_t routineDb(VariableBlock& vars, int32_t dx, int32_t dy);
int32_t routineDa(VariableBlock& vars, int32_t dx, int32_t dy);
int32_t routineDs(VariableBlock& vars, int32_t dx, int32_t dy, int32_t z);
int32_t routineCnv_r(VariableBlock& vars, int32_t m11, int32_t m12, int32_t m13, int32_t m21, int32_t m22, int32_t m23,
                     int32_t m31, int32_t m32, int32_t m33, int32_t d);
int32_t routineCnv_g(VariableBlock& vars, int32_t m11, int32_t m12, int32_t m13, int32_t m21, int32_t m22, int32_t m23,
                     int32_t m31, int32_t m32, int32_t m33, int32_t d);
int32_t routineCnv_b(VariableBlock& vars, int32_t m11, int32_t m12, int32_t m13, int32_t m21, int32_t m22, int32_t m23,
                     int32_t m31, int32_t m32, int32_t m33, int32_t d);
int32_t routineChv(VariableBlock& vars, int32_t c);
int32_t routineSetCHV(VariableBlock& vars, int32_t c, int32_t v);

// The current pixel's image coordinates relative to the area origin, as
// fillVariables gives them to x and y.
int32_t scaledCoordinate(const RunContext& context, int32_t c);

}  // namespace tessel
