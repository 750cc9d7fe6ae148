// Linux: signal handlers for the faults an x86 instruction can raise.
#include <csignal>
#include <cstring>
#include <new>
#include <ucontext.h>

#include "run/section_fault.h"
#include "runtime/routine_table.h"

namespace tessel {
namespace {

using namespace fault_detail;

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

// Globals like the handler they serve: signal dispositions belong to the
// process, and the handler must find what it replaced.
struct sigaction previousActions[kSignalCount];
stack_t previousStack;
bool ownStack = false;
alignas(16) char alternateStack[64 * 1024];  // for a fault with a ruined ESP

int signalIndex(int sig) {
    for (int k = 0; k < kSignalCount; ++k)
        if (kSignals[k] == sig) return k;
    return -1;
}

const char* faultName(int sig) {
    switch (sig) {
    case SIGSEGV:
    case SIGBUS: return "access violation";
    case SIGILL: return "illegal instruction";
    case SIGFPE: return "division fault";
    default: return "breakpoint";
    }
}

// A fault outside the code buffer is handed to whoever handled it before.
void passOn(int sig, siginfo_t* info, void* context) {
    const struct sigaction& previous = previousActions[signalIndex(sig)];
    if (previous.sa_flags & SA_SIGINFO) {
        previous.sa_sigaction(sig, info, context);
        return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(sig);
        return;
    }
    // Default action: restore it; the instruction faults again (or the
    // signal is raised again when it was sent) and ends the process.
    signal(sig, SIG_DFL);
    if (info->si_code <= 0) raise(sig);
}

#ifdef __x86_64__
constexpr int kRegIp = REG_RIP, kRegSp = REG_RSP, kRegAx = REG_RAX;
#else
constexpr int kRegIp = REG_EIP, kRegSp = REG_ESP, kRegAx = REG_EAX;
#endif

void onFault(int sig, siginfo_t* info, void* raw) {
    auto* context = static_cast<ucontext_t*>(raw);
    greg_t* regs = context->uc_mcontext.gregs;
    uintptr_t eip = static_cast<uintptr_t>(regs[kRegIp]);
    // int3 reports the address after the breakpoint byte.
    if (sig == SIGTRAP && insideCode(eip - 1) && *reinterpret_cast<const uint8_t*>(eip - 1) == 0xCC) eip -= 1;
    if (!insideCode(eip)) {
        passOn(sig, info, raw);
        return;
    }
#ifndef __x86_64__
    if (sig == SIGFPE) {
        const uint32_t registers[8] = {static_cast<uint32_t>(regs[REG_EAX]), static_cast<uint32_t>(regs[REG_ECX]),
                                       static_cast<uint32_t>(regs[REG_EDX]), static_cast<uint32_t>(regs[REG_EBX]),
                                       static_cast<uint32_t>(regs[REG_ESP]), static_cast<uint32_t>(regs[REG_EBP]),
                                       static_cast<uint32_t>(regs[REG_ESI]), static_cast<uint32_t>(regs[REG_EDI])};
        if (isWrappingDivision(eip, registers[0], registers)) {
            regs[REG_EAX] = static_cast<greg_t>(0x80000000u);
            regs[REG_EDX] = 0;
            regs[REG_EIP] = static_cast<greg_t>(eip + 2);
            return;
        }
    }
#endif
    recordFault(eip, faultName(sig));
    regs[kRegSp] = static_cast<greg_t>(resumeStack());
    regs[kRegIp] = static_cast<greg_t>(reinterpret_cast<uintptr_t>(&tessel_section_resume));
    regs[kRegAx] = 0;
}

void install() {
    stack_t current{};
    sigaltstack(nullptr, &current);
    ownStack = (current.ss_flags & SS_DISABLE) != 0;
    if (ownStack) {
        stack_t mine{};
        mine.ss_sp = alternateStack;
        mine.ss_size = sizeof alternateStack;
        sigaltstack(&mine, &previousStack);
    }
    struct sigaction action {};
    action.sa_sigaction = onFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int k = 0; k < kSignalCount; ++k) sigaction(kSignals[k], &action, &previousActions[k]);
}

void uninstall() {
    for (int k = 0; k < kSignalCount; ++k) sigaction(kSignals[k], &previousActions[k], nullptr);
    if (ownStack) sigaltstack(&previousStack, nullptr);
    ownStack = false;
}

}  // namespace

// A worker's alternate signal stack, like the host thread's above.
constexpr size_t kWorkerStackSize = 64 * 1024;

WorkerFaultScope::WorkerFaultScope(ThreadFaultRecord& record) {
    record = ThreadFaultRecord{};
    setThreadRecord(&record);
    stack_ = new (std::nothrow) char[kWorkerStackSize];
    if (stack_) {
        stack_t mine{};
        mine.ss_sp = stack_;
        mine.ss_size = kWorkerStackSize;
        sigaltstack(&mine, nullptr);
    }
}

WorkerFaultScope::~WorkerFaultScope() {
    if (stack_) {
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        delete[] static_cast<char*>(stack_);
    }
    setThreadRecord(nullptr);
}

FaultGuard::FaultGuard(const uint8_t* codeStart, size_t codeSize)
    : previousCode_(guard.codeStart), previousSize_(guard.codeSize) {
    if (!previousCode_) install();
    guard.codeStart = codeStart;
    guard.codeSize = codeSize;
}

FaultGuard::~FaultGuard() {
    guard.codeStart = previousCode_;
    guard.codeSize = previousSize_;
    if (!previousCode_) uninstall();
}

}  // namespace tessel
