// Windows: a vectored exception handler for faults raised in the code buffer.
#include <windows.h>

#include "run/section_fault.h"
#include "runtime/routine_table.h"

namespace tessel {
namespace {

using namespace fault_detail;

// The vectored handler is process-wide, so its handle is too.
PVOID handlerHandle = nullptr;

const char* faultName(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_IN_PAGE_ERROR: return "access violation";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION: return "illegal instruction";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW: return "division fault";
    case EXCEPTION_BREAKPOINT:
    case EXCEPTION_SINGLE_STEP: return "breakpoint";
    case EXCEPTION_STACK_OVERFLOW: return "stack overflow";
    default: return "processor exception";
    }
}

LONG CALLBACK onException(EXCEPTION_POINTERS* pointers) {
    EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    CONTEXT* context = pointers->ContextRecord;
    uintptr_t address = reinterpret_cast<uintptr_t>(record->ExceptionAddress);
    if (!insideCode(address)) return EXCEPTION_CONTINUE_SEARCH;
    DWORD code = record->ExceptionCode;
#ifdef _WIN64
    // The x86-64 code never divides by -1 or 0, so every fault here ends the run.
    recordFault(address, faultName(code));
    context->Rsp = static_cast<DWORD64>(resumeStack());
    context->Rip = static_cast<DWORD64>(reinterpret_cast<uintptr_t>(&tessel_section_resume));
    context->Rax = 0;
#else
    if (code == EXCEPTION_INT_OVERFLOW || code == EXCEPTION_INT_DIVIDE_BY_ZERO) {
        const uint32_t registers[8] = {context->Eax, context->Ecx, context->Edx, context->Ebx,
                                       context->Esp, context->Ebp, context->Esi, context->Edi};
        if (isWrappingDivision(address, context->Eax, registers)) {
            context->Eax = 0x80000000u;
            context->Edx = 0;
            context->Eip = static_cast<DWORD>(address + 2);
            return EXCEPTION_CONTINUE_EXECUTION;
        }
    }
    // Resume at the stub that returns from the section call; the stack
    // below the saved ESP is abandoned, which is all the handler unwinds.
    recordFault(address, faultName(code));
    context->Esp = static_cast<DWORD>(resumeStack());
    context->Eip = static_cast<DWORD>(reinterpret_cast<uintptr_t>(&tessel_section_resume));
    context->Eax = 0;
#endif
    return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

// The vectored handler runs on the faulting thread, on its own stack.
WorkerFaultScope::WorkerFaultScope(ThreadFaultRecord& record) {
    record = ThreadFaultRecord{};
    setThreadRecord(&record);
}

WorkerFaultScope::~WorkerFaultScope() { setThreadRecord(nullptr); }

FaultGuard::FaultGuard(const uint8_t* codeStart, size_t codeSize)
    : previousCode_(guard.codeStart), previousSize_(guard.codeSize) {
    if (!previousCode_) handlerHandle = AddVectoredExceptionHandler(1, onException);
    // The thread's slot of the per-thread fault record is made on its first
    // use; make it here, not inside the handler.
    (void)threadRecord();
    guard.codeStart = codeStart;
    guard.codeSize = codeSize;
}

FaultGuard::~FaultGuard() {
    guard.codeStart = previousCode_;
    guard.codeSize = previousSize_;
    if (!previousCode_ && handlerHandle) {
        RemoveVectoredExceptionHandler(handlerHandle);
        handlerHandle = nullptr;
    }
}

}  // namespace tessel
