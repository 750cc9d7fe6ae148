// The arithmetic, trigonometry, random-number and colour-space routines that
// filter code calls through the routine table. Every routine takes its
// arguments in the order the filter writes them, returns a 32-bit result,
// and reports a fault only by setting "calcerr" in the variable block
// (1: selector out of range, 2: arithmetic or domain fault).
#pragma once

#include <cstdint>

#include "contracts/variable_block.h"

namespace tessel {

// Integer arithmetic: 32-bit two's complement with wrap-around.
int32_t routineAbs(VariableBlock& vars, int32_t a);
int32_t routineAdd(VariableBlock& vars, int32_t a, int32_t b, int32_t c);
int32_t routineSub(VariableBlock& vars, int32_t a, int32_t b, int32_t c);
int32_t routineDif(VariableBlock& vars, int32_t a, int32_t b);
int32_t routineMax(VariableBlock& vars, int32_t a, int32_t b);
int32_t routineMin(VariableBlock& vars, int32_t a, int32_t b);
int32_t routineMix(VariableBlock& vars, int32_t a, int32_t b, int32_t n, int32_t d);
int32_t routineScl(VariableBlock& vars, int32_t a, int32_t il, int32_t ih, int32_t ol, int32_t oh);
int32_t routineSqr(VariableBlock& vars, int32_t a);
int32_t routineC2m(VariableBlock& vars, int32_t x, int32_t y);

// Trigonometry in angle units (half a turn = the angle base), results of
// sin, cos and tan scaled by 512.
int32_t routineC2d(VariableBlock& vars, int32_t x, int32_t y);
int32_t routineSin(VariableBlock& vars, int32_t a);
int32_t routineCos(VariableBlock& vars, int32_t a);
int32_t routineTan(VariableBlock& vars, int32_t a);
int32_t routineR2x(VariableBlock& vars, int32_t d, int32_t m);
int32_t routineR2y(VariableBlock& vars, int32_t d, int32_t m);
// r2x and r2y of one angle and length at once, as rad takes them.
void polarOffsets(VariableBlock& vars, int32_t d, int32_t m, int32_t& x, int32_t& y);
int32_t routineSetAngleBase(VariableBlock& vars, int32_t n);

// Powers and the floating-point function family.
int32_t routinePow(VariableBlock& vars, int32_t x, int32_t n, int32_t d);
int32_t routineGamma(VariableBlock& vars, int32_t v, int32_t max, int32_t n, int32_t d);
int32_t routineXmf(VariableBlock& vars, int32_t f, int32_t n, int32_t d, int32_t m);

// Random numbers from the plug-in's shared generator.
int32_t routineRnd(VariableBlock& vars, int32_t a, int32_t b);
int32_t routineRst(VariableBlock& vars, int32_t s);

// HLS colour conversions: hue 0..1023 per turn, lightness and saturation 0..255.
int32_t routineSetHLS(VariableBlock& vars, int32_t h, int32_t l, int32_t s);
int32_t routineHue(VariableBlock& vars, int32_t r, int32_t g, int32_t b);
int32_t routineLgt(VariableBlock& vars, int32_t r, int32_t g, int32_t b);
int32_t routineSat(VariableBlock& vars, int32_t r, int32_t g, int32_t b);

// Helper for the run driver, free of side effects.
int32_t integerSquareRoot(int32_t a);  // trunc(sqrt(a)); 0 for a < 1, no calcerr
int32_t bitwiseSquareRoot(int32_t a);  // the same, bit by bit: the reference for the fast form

}  // namespace tessel
