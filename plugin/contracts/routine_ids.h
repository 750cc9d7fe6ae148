// The numbering of the RoutineTable that compiled code calls through
// [EDI + 4k]: the 52 built-in functions in their table order, then the loop
// check. Stored filters carry these indices, so the order never changes.
#pragma once

namespace tessel {

constexpr int kBuiltinCount = 52;
constexpr int kLoopCheckRoutine = 52;  // RoutineTable entry after the 52 built-ins
constexpr int kRoutineCount = 53;

}  // namespace tessel
