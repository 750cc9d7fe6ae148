/*
 * Holds the state that the platform fault handlers share and judges each fault for them. A handler
 * asks insideCode first; a fault it cannot repair goes to recordFault, and the thread continues at
 * resumeStack. Both use the thread's own record if one is set, otherwise the globals.
 */
#include "run/section_fault.h"

#include "contracts/code_buffer.h"
#include "runtime/routine_table.h"

namespace tessel {

SectionFault sectionFault = {};

namespace fault_detail {

GuardState guard = {};

namespace {
// Read by the fault handler on the faulting thread itself, which is where
// both Linux signals for faults and Windows exceptions are delivered.
thread_local ThreadFaultRecord* currentRecord = nullptr;
}  // namespace

ThreadFaultRecord* threadRecord() { return currentRecord; }

void setThreadRecord(ThreadFaultRecord* record) { currentRecord = record; }

uintptr_t resumeStack() { return currentRecord ? currentRecord->savedEsp : guard.savedEsp; }

// The whole range must fit: with a codeSize of 16, two bytes at offset 14 pass, at 15 they fail.
bool insideCode(uintptr_t address, uintptr_t length) {
    uintptr_t start = reinterpret_cast<uintptr_t>(guard.codeStart);
    return guard.codeStart && address >= start && address - start + length <= guard.codeSize;
}

// The range check comes first because both opcode bytes are read from eip. registers must follow
// x86 encoding order: F7 F9 selects index 1, ecx.
bool isWrappingDivision(uintptr_t eip, uint32_t eax, const uint32_t (&registers)[8]) {
    if (!insideCode(eip, 2)) return false;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(eip);
    if (bytes[0] != 0xF7 || (bytes[1] & 0xF8) != 0xF8) return false;
    return eax == 0x80000000u && registers[bytes[1] & 7] == 0xFFFFFFFFu;
}

void recordFault(uintptr_t eip, const char* what) {
    SectionFault& fault = currentRecord ? currentRecord->fault : sectionFault;
    fault.happened = true;
    fault.codeOffset = static_cast<int32_t>(eip - reinterpret_cast<uintptr_t>(guard.codeStart));
    fault.what = what;
}

}  // namespace fault_detail

// The stack pointer goes to the global guard, so a thread with its own record would not resume
// from it.
int32_t callSection(const uint8_t* entry, VariableBlock& vars) {
    return tessel_call_section(entry, &vars, routineTable(), &fault_detail::guard.savedEsp);
}

}  // namespace tessel
