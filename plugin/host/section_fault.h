// Calls of filter code that survive processor faults. While a FaultGuard
// lives, a fault raised by an instruction inside the code buffer is caught:
// the IDIV that the 32-bit generator emits, faulting on -2147483648 / -1,
// gets the wrapped result (quotient -2147483648, remainder 0) and the code
// goes on (the x86-64 code never divides by -1 or 0); any other fault ends
// the section call and is recorded in sectionFault.
// Faults elsewhere go on to whatever handled them before.
#pragma once

#include <cstdint>

#include <cstddef>

#include "code_buffer.h"
#include "variable_block.h"

namespace tessel {

struct SectionFault {
    bool happened;
    int32_t codeOffset;  // of the faulting instruction in the code buffer
    const char* what;    // "access violation", "breakpoint", ...
};

// A global, because the fault handler (a signal handler or exception filter)
// records into it and has no other way to reach a run.
extern SectionFault sectionFault;

class FaultGuard {
public:
    explicit FaultGuard(const uint8_t* codeStart, size_t codeSize = kCodeBufferSize);
    ~FaultGuard();
    FaultGuard(const FaultGuard&) = delete;
    FaultGuard& operator=(const FaultGuard&) = delete;

private:
    const uint8_t* previousCode_;
    size_t previousSize_;
};

// Runs the section at entry with the VariableBlock and the RoutineTable.
// After a fault it returns 0 with sectionFault.happened set.
int32_t callSection(const uint8_t* entry, VariableBlock& vars);

// What the handlers of both platforms share.
namespace fault_detail {

struct GuardState {
    const uint8_t* codeStart;  // null when no guard is active
    size_t codeSize;
    uintptr_t savedEsp;        // the stack pointer, written by every section call
};
// A global for the same reason as sectionFault: the handler resumes from it.
extern GuardState guard;

bool insideCode(uintptr_t address, uintptr_t length = 1);
// True when the instruction at eip is IDIV reg (F7 F8+r) whose operands are
// -2147483648 / -1; reg is the divisor's register value (32-bit code only).
bool isWrappingDivision(uintptr_t eip, uint32_t eax, const uint32_t (&registers)[8]);
void recordFault(uintptr_t eip, const char* what);

}  // namespace fault_detail
}  // namespace tessel
