// The C entry points the assembly stubs call: one per routine, each handing
// the VariableBlock and the arguments in source order to the C++ routine.
#include "runtime/routine_table.h"

#include "contracts/x64_code.h"

#include "runtime/control_routines.h"
#include "runtime/math/math_colour.h"
#include "runtime/pixel_routines.h"
#include "runtime/storage_routines.h"

// Parameter and argument lists by count: a built-in whose listed count
// differs from its routine's declaration does not compile.
#define TESSEL_PARAMS_0 VariableBlock* v
// Each list extends the one before it, so a1 to a10 keep their places whatever the count:
// TESSEL_PARAMS_2 expands to VariableBlock* v, int32_t a1, int32_t a2.
#define TESSEL_PARAMS_1 TESSEL_PARAMS_0, int32_t a1
#define TESSEL_PARAMS_2 TESSEL_PARAMS_1, int32_t a2
#define TESSEL_PARAMS_3 TESSEL_PARAMS_2, int32_t a3
#define TESSEL_PARAMS_4 TESSEL_PARAMS_3, int32_t a4
#define TESSEL_PARAMS_5 TESSEL_PARAMS_4, int32_t a5
#define TESSEL_PARAMS_6 TESSEL_PARAMS_5, int32_t a6
#define TESSEL_PARAMS_7 TESSEL_PARAMS_6, int32_t a7
#define TESSEL_PARAMS_8 TESSEL_PARAMS_7, int32_t a8
#define TESSEL_PARAMS_9 TESSEL_PARAMS_8, int32_t a9
#define TESSEL_PARAMS_10 TESSEL_PARAMS_9, int32_t a10
// These mirror the parameter lists name for name and must grow together with them. The block
// arrives as a pointer and is passed on as a reference, so a caller must never hand over null.
#define TESSEL_ARGS_0 *v
#define TESSEL_ARGS_1 TESSEL_ARGS_0, a1
#define TESSEL_ARGS_2 TESSEL_ARGS_1, a2
#define TESSEL_ARGS_3 TESSEL_ARGS_2, a3
#define TESSEL_ARGS_4 TESSEL_ARGS_3, a4
#define TESSEL_ARGS_5 TESSEL_ARGS_4, a5
#define TESSEL_ARGS_6 TESSEL_ARGS_5, a6
#define TESSEL_ARGS_7 TESSEL_ARGS_6, a7
#define TESSEL_ARGS_8 TESSEL_ARGS_7, a8
#define TESSEL_ARGS_9 TESSEL_ARGS_8, a9
#define TESSEL_ARGS_10 TESSEL_ARGS_9, a10

// The asm labels give these functions the same symbol on every platform.
#define TESSEL_BUILTIN(name, arguments, routine, state, native)                                       \
    extern "C" int32_t tessel_routine_##name(TESSEL_PARAMS_##arguments) asm("tessel_routine_" #name); \
    extern "C" int32_t tessel_routine_##name(TESSEL_PARAMS_##arguments) {                             \
        return tessel::routine(TESSEL_ARGS_##arguments);                                              \
    }

using tessel::VariableBlock;

#include "contracts/builtins.def"
#undef TESSEL_BUILTIN

// The loop check is no built-in; it reaches the run context through the VariableBlock like the routines.
extern "C" int32_t tessel_routine_loopCheck(VariableBlock* v) asm("tessel_routine_loopCheck");
extern "C" int32_t tessel_routine_loopCheck(VariableBlock* v) { return tessel::loopCheck(*v); }

namespace {
// The second pass over builtins.def turns each entry into an address with a trailing comma, so the
// order of that list alone decides each routine's index.
#define TESSEL_BUILTIN(name, arguments, routine, state, native) reinterpret_cast<const void*>(&tessel_routine_##name),
// Generated code calls by position, so moving an entry redirects calls in code already generated.
// Too many entries for kRoutineCount fail to compile, while too few would leave null pointers at
// the end.
const void* const cEntryTable[tessel::kRoutineCount] = {
#include "contracts/builtins.def"
    reinterpret_cast<const void*>(&tessel_routine_loopCheck)};
#undef TESSEL_BUILTIN
}  // namespace

namespace tessel {

const void* const* recompiledRoutineTable() { return cEntryTable; }

}  // namespace tessel

#ifdef TESSEL_NATIVE_X64
namespace tessel {

const void* const* routineTable() { return cEntryTable; }
// There is a single glue and a single table here, so the flag makes no difference.
SectionCaller sectionCaller(bool) { return {&tessel_call_section, cEntryTable}; }

}  // namespace tessel
#else
#include <cstddef>

#include "contracts/run_context.h"
#include "runtime/glue_offsets.h"

// The assembly works with plain numbers, so each one is compared with the real layout here: moving
// a field stops the build instead of letting the glue touch the wrong memory. This offset counts
// from the start of RunContext, hence the sum of two.
static_assert(offsetof(tessel::RunContext, run) + offsetof(tessel::RunState, loopCounter) ==
              TESSEL_LOOP_COUNTER_OFFSET);
static_assert(tessel::kLoopChecksPerProbe == TESSEL_LOOP_CHECKS_PER_PROBE);
static_assert(offsetof(tessel::RunContext, filter) == TESSEL_FILTER_OFFSET);
// Counted from the start of FilterState, not of RunContext: it applies only once the filter member
// has been reached through the offset checked above.
static_assert(offsetof(tessel::FilterState, settings) + offsetof(tessel::FilterSettings, ControlValues) ==
              TESSEL_CONTROL_VALUES_OFFSET);
static_assert(tessel::kSliderCount == TESSEL_SLIDER_COUNT);

namespace {
using tessel::slotOffset;
// Turns an offset within RunState into one from the start of RunContext. The VariableBlock comes
// first there, so a single base pointer serves both these fields and the slots.
constexpr size_t runField(size_t field) { return offsetof(tessel::RunContext, run) + field; }
}  // namespace
// The capital slots are the ones routineSetCHV writes, the small ones below those routineChv
// reads; the two sets must not be confused.
static_assert(slotOffset(tessel::kSlotR) == TESSEL_SLOT_R_OFFSET &&
              slotOffset(tessel::kSlotG) == TESSEL_SLOT_G_OFFSET &&
              slotOffset(tessel::kSlotB) == TESSEL_SLOT_B_OFFSET && slotOffset(tessel::kSlotA) == TESSEL_SLOT_A_OFFSET);
static_assert(slotOffset(tessel::kSlotr) == TESSEL_SLOT_r_OFFSET &&
              slotOffset(tessel::kSlotg) == TESSEL_SLOT_g_OFFSET &&
              slotOffset(tessel::kSlotb) == TESSEL_SLOT_b_OFFSET && slotOffset(tessel::kSlota) == TESSEL_SLOT_a_OFFSET);
static_assert(slotOffset(tessel::kSlotx) == TESSEL_SLOT_x_OFFSET && slotOffset(tessel::kSloty) == TESSEL_SLOT_y_OFFSET);
// The pixel routines depend on these fields: convolve samples around inPixel, and relativeAt
// starts from cx and cy, so a wrong offset would make them read another pixel.
static_assert(runField(offsetof(tessel::RunState, inPixel)) == TESSEL_RUN_INPIXEL_OFFSET);
static_assert(runField(offsetof(tessel::RunState, outPixel)) == TESSEL_RUN_OUTPIXEL_OFFSET);
static_assert(runField(offsetof(tessel::RunState, cx)) == TESSEL_RUN_CX_OFFSET);
static_assert(runField(offsetof(tessel::RunState, cy)) == TESSEL_RUN_CY_OFFSET);
static_assert(runField(offsetof(tessel::RunState, clock)) == TESSEL_RUN_CLOCK_OFFSET);
// All twelve fields are checked. Each takes four bytes on i386, which puts entry at 0 and done at
// 44; a field inserted in between shifts all those after it.
static_assert(offsetof(TesselRowCall, entry) == TESSEL_ROW_CALL_ENTRY);
static_assert(offsetof(TesselRowCall, context) == TESSEL_ROW_CALL_CONTEXT);
static_assert(offsetof(TesselRowCall, table) == TESSEL_ROW_CALL_TABLE);
static_assert(offsetof(TesselRowCall, savedEsp) == TESSEL_ROW_CALL_SAVED_ESP);
static_assert(offsetof(TesselRowCall, in) == TESSEL_ROW_CALL_IN);
static_assert(offsetof(TesselRowCall, out) == TESSEL_ROW_CALL_OUT);
static_assert(offsetof(TesselRowCall, cx) == TESSEL_ROW_CALL_CX);
static_assert(offsetof(TesselRowCall, count) == TESSEL_ROW_CALL_COUNT);
static_assert(offsetof(TesselRowCall, y) == TESSEL_ROW_CALL_Y);
static_assert(offsetof(TesselRowCall, writes) == TESSEL_ROW_CALL_WRITES);
static_assert(offsetof(TesselRowCall, alpha) == TESSEL_ROW_CALL_ALPHA);
static_assert(offsetof(TesselRowCall, done) == TESSEL_ROW_CALL_DONE);

// The size here is only a declaration, so a routine added to builtins.def needs its stub in this
// table too, at the same index as in cEntryTable.
extern "C" const void* const tessel_routine_table[tessel::kRoutineCount] asm("tessel_routine_table");

namespace tessel {

const void* const* routineTable() { return tessel_routine_table; }
// Glue and table must be chosen as a pair: each glue loads the table into the register its kind of
// code calls through, and the entries follow that code's call contract.
SectionCaller sectionCaller(bool recompiled) {
    if (recompiled) return {&tessel_call_recompiled_section, cEntryTable};
    return {&tessel_call_section, tessel_routine_table};
}

}  // namespace tessel
#endif
