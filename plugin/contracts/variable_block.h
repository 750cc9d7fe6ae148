// The VariableBlock that generated code addresses through ESI: 35 predefined
// variables, 31 user variables and one spare slot, 32-bit each.
#pragma once

#include <cstdint>

namespace tessel {

constexpr int kVariableSlots = 67;
constexpr int kUserVariableCount = 31;
constexpr int kFirstUserSlot = 35;
constexpr int32_t kUserVariableOffset = 140;  // byte offset of user variable 0

// Slot numbers of the predefined variables; the byte offset is slot * 4.
enum PredefinedSlot {
#define TESSEL_PREDEFINED(slot, name) slot,
#include "contracts/predefined_variables.def"
#undef TESSEL_PREDEFINED
    kNamedPredefinedSlots  // slots from here to kFirstUserSlot are spare
};
static_assert(kNamedPredefinedSlots == 30 && kSlotCalcerr == 29,
              "predefined_variables.def must hold the 30 named slots");

struct VariableBlock {
    int32_t slots[kVariableSlots];
};
static_assert(sizeof(VariableBlock) == 268);

constexpr int32_t slotOffset(int slot) { return slot * 4; }

// What a routine writes into "calcerr" when it cannot give a true result.
enum CalcerrCode : int32_t {
    kCalcerrRange = 1,   // selector or index out of range
    kCalcerrDomain = 2,  // division by zero, or outside a function's domain
};

}  // namespace tessel
