// The RoutineTable's layout shared by the compiler, which emits calls through
// [EDI + 4k], and the runtime, which fills the table: the built-ins of
// builtins.def in their order, then the loop check.
#pragma once

namespace tessel {

// Fixed by the compiled code already stored in files, not by the list:
// the check below stops the list from growing or shrinking on its own.
constexpr int kBuiltinCount = 52;
constexpr int kLoopCheckRoutine = 52;  // RoutineTable entry after the 52 built-ins
constexpr int kRoutineCount = 53;

// The RoutineTable index of each built-in: kBuiltin_ctl, kBuiltin_cnv_r, ...
enum BuiltinId : int {
#define TESSEL_BUILTIN(name, arguments, routine, state, native) kBuiltin_##name,
#include "contracts/builtins.def"
#undef TESSEL_BUILTIN
    kListedBuiltins
};

static_assert(kListedBuiltins == kBuiltinCount, "builtins.def must hold exactly the 52 RoutineTable built-ins");
static_assert(kLoopCheckRoutine == kBuiltinCount && kRoutineCount == kBuiltinCount + 1);

}  // namespace tessel
