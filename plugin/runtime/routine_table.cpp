// The C entry points the assembly stubs call: one per routine, each handing
// the VariableBlock and the arguments in source order to the C++ routine.
#include "routine_table.h"

#include "control_routines.h"
#include "math_colour.h"
#include "pixel_routines.h"
#include "storage_routines.h"

// The asm labels give these functions the same symbol on every platform.
#define TESSEL_ADAPTER(name, params, call) \
    extern "C" int32_t tessel_routine_##name params asm("tessel_routine_" #name); \
    extern "C" int32_t tessel_routine_##name params { return call; }

using tessel::VariableBlock;

TESSEL_ADAPTER(abs, (VariableBlock* v, int32_t a1), tessel::routineAbs(*v, a1))
TESSEL_ADAPTER(add, (VariableBlock* v, int32_t a1, int32_t a2, int32_t a3), tessel::routineAdd(*v, a1, a2, a3))
TESSEL_ADAPTER(c2d, (VariableBlock* v, int32_t a1, int32_t a2), tessel::routineC2d(*v, a1, a2))
TESSEL_ADAPTER(c2m, (VariableBlock* v, int32_t a1, int32_t a2), tessel::routineC2m(*v, a1, a2))
TESSEL_ADAPTER(cnv_r, (VariableBlock* v, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7, int32_t a8, int32_t a9, int32_t a10), tessel::routineCnv_r(*v, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10))
TESSEL_ADAPTER(cnv_g, (VariableBlock* v, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7, int32_t a8, int32_t a9, int32_t a10), tessel::routineCnv_g(*v, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10))
TESSEL_ADAPTER(cnv_b, (VariableBlock* v, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7, int32_t a8, int32_t a9, int32_t a10), tessel::routineCnv_b(*v, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10))
TESSEL_ADAPTER(ctl, (VariableBlock* v, int32_t a1), tessel::routineCtl(*v, a1))
TESSEL_ADAPTER(cos, (VariableBlock* v, int32_t a1), tessel::routineCos(*v, a1))
TESSEL_ADAPTER(dif, (VariableBlock* v, int32_t a1, int32_t a2), tessel::routineDif(*v, a1, a2))
TESSEL_ADAPTER(get, (VariableBlock* v, int32_t a1), tessel::routineGet(*v, a1))
TESSEL_ADAPTER(map, (VariableBlock* v, int32_t a1, int32_t a2), tessel::routineMap(*v, a1, a2))
TESSEL_ADAPTER(max, (VariableBlock* v, int32_t a1, int32_t a2), tessel::routineMax(*v, a1, a2))
TESSEL_ADAPTER(min, (VariableBlock* v, int32_t a1, int32_t a2), tessel::routineMin(*v, a1, a2))
TESSEL_ADAPTER(mix, (VariableBlock* v, int32_t a1, int32_t a2, int32_t a3, int32_t a4), tessel::routineMix(*v, a1, a2, a3, a4))
TESSEL_ADAPTER(put, (VariableBlock* v, int32_t a1, int32_t a2), tessel::routinePut(*v, a1, a2))
TESSEL_ADAPTER(rad, (VariableBlock* v, int32_t a1, int32_t a2, int32_t a3), tessel::routineRad(*v, a1, a2, a3))
TESSEL_ADAPTER(rnd, (VariableBlock* v, int32_t a1, int32_t a2), tessel::routineRnd(*v, a1, a2))
TESSEL_ADAPTER(r2x, (VariableBlock* v, int32_t a1, int32_t a2), tessel::routineR2x(*v, a1, a2))
TESSEL_ADAPTER(r2y, (VariableBlock* v, int32_t a1, int32_t a2), tessel::routineR2y(*v, a1, a2))
TESSEL_ADAPTER(scl, (VariableBlock* v, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5), tessel::routineScl(*v, a1, a2, a3, a4, a5))
TESSEL_ADAPTER(sin, (VariableBlock* v, int32_t a1), tessel::routineSin(*v, a1))
TESSEL_ADAPTER(sqr, (VariableBlock* v, int32_t a1), tessel::routineSqr(*v, a1))
TESSEL_ADAPTER(src, (VariableBlock* v, int32_t a1, int32_t a2, int32_t a3), tessel::routineSrc(*v, a1, a2, a3))
TESSEL_ADAPTER(sub, (VariableBlock* v, int32_t a1, int32_t a2, int32_t a3), tessel::routineSub(*v, a1, a2, a3))
TESSEL_ADAPTER(tan, (VariableBlock* v, int32_t a1), tessel::routineTan(*v, a1))
TESSEL_ADAPTER(val, (VariableBlock* v, int32_t a1, int32_t a2, int32_t a3), tessel::routineVal(*v, a1, a2, a3))
TESSEL_ADAPTER(setHLS, (VariableBlock* v, int32_t a1, int32_t a2, int32_t a3), tessel::routineSetHLS(*v, a1, a2, a3))
TESSEL_ADAPTER(hue, (VariableBlock* v, int32_t a1, int32_t a2, int32_t a3), tessel::routineHue(*v, a1, a2, a3))
TESSEL_ADAPTER(lgt, (VariableBlock* v, int32_t a1, int32_t a2, int32_t a3), tessel::routineLgt(*v, a1, a2, a3))
TESSEL_ADAPTER(sat, (VariableBlock* v, int32_t a1, int32_t a2, int32_t a3), tessel::routineSat(*v, a1, a2, a3))
TESSEL_ADAPTER(dr, (VariableBlock* v, int32_t a1, int32_t a2), tessel::routineDr(*v, a1, a2))
TESSEL_ADAPTER(dg, (VariableBlock* v, int32_t a1, int32_t a2), tessel::routineDg(*v, a1, a2))
TESSEL_ADAPTER(db, (VariableBlock* v, int32_t a1, int32_t a2), tessel::routineDb(*v, a1, a2))
TESSEL_ADAPTER(da, (VariableBlock* v, int32_t a1, int32_t a2), tessel::routineDa(*v, a1, a2))
TESSEL_ADAPTER(ds, (VariableBlock* v, int32_t a1, int32_t a2, int32_t a3), tessel::routineDs(*v, a1, a2, a3))
TESSEL_ADAPTER(chv, (VariableBlock* v, int32_t a1), tessel::routineChv(*v, a1))
TESSEL_ADAPTER(setCHV, (VariableBlock* v, int32_t a1, int32_t a2), tessel::routineSetCHV(*v, a1, a2))
TESSEL_ADAPTER(calcGamma, (VariableBlock* v, int32_t a1, int32_t a2, int32_t a3), tessel::routineCalcGamma(*v, a1, a2, a3))
TESSEL_ADAPTER(sort, (VariableBlock* v, int32_t a1, int32_t a2), tessel::routineSort(*v, a1, a2))
TESSEL_ADAPTER(xsrc, (VariableBlock* v, int32_t a1, int32_t a2, int32_t a3, int32_t a4), tessel::routineXsrc(*v, a1, a2, a3, a4))
TESSEL_ADAPTER(rst, (VariableBlock* v, int32_t a1), tessel::routineRst(*v, a1))
TESSEL_ADAPTER(clr, (VariableBlock* v, int32_t a1, int32_t a2), tessel::routineClr(*v, a1, a2))
TESSEL_ADAPTER(chk, (VariableBlock* v, int32_t a1), tessel::routineChk(*v, a1))
TESSEL_ADAPTER(pow, (VariableBlock* v, int32_t a1, int32_t a2, int32_t a3), tessel::routinePow(*v, a1, a2, a3))
TESSEL_ADAPTER(setAngleBase, (VariableBlock* v, int32_t a1), tessel::routineSetAngleBase(*v, a1))
TESSEL_ADAPTER(xmf, (VariableBlock* v, int32_t a1, int32_t a2, int32_t a3, int32_t a4), tessel::routineXmf(*v, a1, a2, a3, a4))
TESSEL_ADAPTER(sel, (VariableBlock* v, int32_t a1), tessel::routineSel(*v, a1))
TESSEL_ADAPTER(cdp, (VariableBlock* v, int32_t a1, int32_t a2), tessel::routineCdp(*v, a1, a2))
TESSEL_ADAPTER(gamma, (VariableBlock* v, int32_t a1, int32_t a2, int32_t a3, int32_t a4), tessel::routineGamma(*v, a1, a2, a3, a4))
TESSEL_ADAPTER(xarray, (VariableBlock* v, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5), tessel::routineXarray(*v, a1, a2, a3, a4, a5))
TESSEL_ADAPTER(debug, (VariableBlock* v, int32_t a1, int32_t a2), tessel::routineDebug(*v, a1, a2))
TESSEL_ADAPTER(loopCheck, (VariableBlock* v), tessel::loopCheck(*v))

extern "C" const void* const tessel_routine_table[tessel::kRoutineCount] asm("tessel_routine_table");

namespace tessel {

const void* const* routineTable() { return tessel_routine_table; }

}  // namespace tessel
