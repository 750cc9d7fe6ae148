// Windows: a console control handler, run on a thread of its own. Batches
// run their pictures one after the other here, in this process.
#include <windows.h>

#include <atomic>

#include "cli/batch_interrupt.h"

namespace tessel {
namespace {

std::atomic<int> interrupts{0};
std::atomic<bool> saving{false};
std::atomic<bool> stopAfterSave{false};

void writeText(const char* text, DWORD length) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, length, &written, nullptr);
}

BOOL WINAPI onControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    if (interrupts.fetch_add(1) == 0) {
        writeText(kBatchFirstInterruptText, sizeof kBatchFirstInterruptText - 1);
        return TRUE;
    }
    writeText(kBatchSecondInterruptText, sizeof kBatchSecondInterruptText - 1);
    if (saving.load()) {
        stopAfterSave = true;
        return TRUE;
    }
    TerminateProcess(GetCurrentProcess(), 130);
    return TRUE;
}

}  // namespace

void armBatchInterrupts() {
    interrupts = 0;
    SetConsoleCtrlHandler(onControl, TRUE);
}

void disarmBatchInterrupts() { SetConsoleCtrlHandler(onControl, FALSE); }

bool batchStopRequested() { return interrupts.load() != 0; }

void beginBatchSave() { saving = true; }

bool endBatchSave() {
    saving = false;
    return stopAfterSave.load();
}

void addBatchChild(int) {}
void removeBatchChild(int) {}
void becomeBatchChild() {}

}  // namespace tessel
