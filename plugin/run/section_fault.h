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

#include "contracts/code_buffer.h"
#include "contracts/variable_block.h"

namespace tessel {

struct SectionFault {
    bool happened;
    int32_t codeOffset;  // of the faulting instruction in the code buffer
    const char* what;    // "access violation", "breakpoint", ...
};

// A global, because the fault handler (a signal handler or exception filter)
// records into it and has no other way to reach a run. It is the host
// thread's record; a worker thread has one of its own (WorkerFaultScope).
extern SectionFault sectionFault;

// What a worker thread that runs filter code keeps for the fault handler:
// its own fault record and the stack position its section calls resume at.
struct ThreadFaultRecord {
    SectionFault fault;
    uintptr_t savedEsp;
};

// While it lives, faults on this thread go to `record` instead of the
// globals; on Linux it also gives the thread an alternate signal stack, so
// that a fault with a ruined stack pointer is still handled. A FaultGuard
// must be active (on the host thread) for the whole life of the scope.
class WorkerFaultScope {
public:
    explicit WorkerFaultScope(ThreadFaultRecord& record);
    ~WorkerFaultScope();
    WorkerFaultScope(const WorkerFaultScope&) = delete;
    WorkerFaultScope& operator=(const WorkerFaultScope&) = delete;

private:
    void* stack_ = nullptr;
};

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
    uintptr_t savedEsp;  // the stack pointer, written by every section call
};
// A global for the same reason as sectionFault: the handler resumes from it.
extern GuardState guard;

// The faulting thread's record, or null on the host thread (the globals).
ThreadFaultRecord* threadRecord();
void setThreadRecord(ThreadFaultRecord* record);
// The stack position the current thread's faulting section resumes at.
uintptr_t resumeStack();

bool insideCode(uintptr_t address, uintptr_t length = 1);
// True when the instruction at eip is IDIV reg (F7 F8+r) whose operands are
// -2147483648 / -1; reg is the divisor's register value (32-bit code only).
bool isWrappingDivision(uintptr_t eip, uint32_t eax, const uint32_t (&registers)[8]);
void recordFault(uintptr_t eip, const char* what);

}  // namespace fault_detail
}  // namespace tessel
