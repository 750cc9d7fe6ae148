// The RoutineTable that generated code calls through [EDI + 4k], and the
// call of one code section with the register contract generated code expects.
#pragma once

#include <cstdint>

#include "variable_block.h"
#include "routine_ids.h"

namespace tessel {

// kRoutineCount routine addresses: the 52 built-in functions, then loopCheck;
// 32-bit: the assembly stubs of the 32-bit call contract; x86-64: the C
// entry points themselves, which the x86-64 code calls in the platform's convention.
const void* const* routineTable();

}  // namespace tessel

// Runs the section at `entry` with ESI = vars, EDI = table, EAX-EDX zero
// (32-bit); with RBX = vars, RBP = table, the expression registers zero (x86-64); stores the
// stack position the fault handler resumes with in *savedEsp.
extern "C" int32_t tessel_call_section(const void* entry, tessel::VariableBlock* vars, const void* const* table,
                                       uintptr_t* savedEsp) asm("tessel_call_section");
// Where a faulting section is resumed: it returns from tessel_call_section.
extern "C" void tessel_section_resume() asm("tessel_section_resume");
