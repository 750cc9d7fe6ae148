// Windows: a console control handler. Windows runs it on a thread of its
// own, so the second Ctrl-C ends the process from there while the main
// thread may still be inside the filter's code; TerminateProcess runs no
// library shutdown code that could wait on that thread.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "cli/run_interrupt.h"

namespace tessel {
namespace {

std::atomic<int> interrupts{0};
char stopText[512];
DWORD stopLength = 0;

void writeText(const char* text, DWORD length) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, length, &written, nullptr);
}

BOOL WINAPI onControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    if (interrupts.fetch_add(1) == 0) {
        writeText(kFirstInterruptText, sizeof kFirstInterruptText - 1);
        return TRUE;
    }
    writeText(stopText, stopLength);
    TerminateProcess(GetCurrentProcess(), 130);
    return TRUE;
}

}  // namespace

void armInterrupts(const char* outPath) {
    int n = std::snprintf(stopText, sizeof stopText, kSecondInterruptText, outPath);
    stopLength = n < 0 ? 0 : static_cast<DWORD>(std::min(n, static_cast<int>(sizeof stopText) - 1));
    interrupts = 0;
    SetConsoleCtrlHandler(onControl, TRUE);
}

void disarmInterrupts() { SetConsoleCtrlHandler(onControl, FALSE); }

bool interruptRequested() { return interrupts.load() != 0; }

}  // namespace tessel
