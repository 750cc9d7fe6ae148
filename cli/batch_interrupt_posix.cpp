// Linux: SIGINT in the batch's own process, SIGTERM in its children. The
// handlers call only kill, waitpid, write and _exit, which are safe there.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/batch_interrupt.h"

namespace tessel {
namespace {

constexpr int kMostChildren = 256;

std::atomic<int> interrupts{0};
std::atomic<bool> saving{false};
std::atomic<bool> stopAfterSave{false};
std::atomic<int> children[kMostChildren];
// The SIGINT action found when arming, put back when disarming.
struct sigaction previous;

// write may take only part of the text, so the rest is tried again; an error drops it.
void writeText(const char* text, size_t length) {
    while (length > 0) {
        ssize_t n = write(STDERR_FILENO, text, length);
        if (n <= 0) return;
        text += n;
        length -= static_cast<size_t>(n);
    }
}

// While a file is being written this only leaves a request for endBatchSave. Otherwise _exit ends
// the process without running exit handlers or flushing stdio, which a signal handler must not do.
void stopNow() {
    if (saving.load()) {
        stopAfterSave = true;
        return;
    }
    _exit(130);
}

void onInterrupt(int) {
    if (interrupts.fetch_add(1) == 0) {
        writeText(kBatchFirstInterruptText, sizeof kBatchFirstInterruptText - 1);
        return;
    }
    writeText(kBatchSecondInterruptText, sizeof kBatchSecondInterruptText - 1);
    for (std::atomic<int>& child : children) {
        int id = child.load();
        // Free slots hold 0, and kill with 0 would signal the whole process group.
        if (id > 0) kill(id, SIGTERM);
    }
    // Children writing their file finish it before they end.
    while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {}
    stopNow();
}

void onTerminate(int) { stopNow(); }

}  // namespace

void armBatchInterrupts() {
    interrupts = 0;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    // SA_RESTART resumes interrupted system calls where the system allows it, so that the first
    // Ctrl-C does not make a picture's reads or writes fail.
    action.sa_flags = SA_ONSTACK | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous);
}

void disarmBatchInterrupts() { sigaction(SIGINT, &previous, nullptr); }

bool batchStopRequested() { return interrupts.load() != 0; }

void beginBatchSave() { saving = true; }

bool endBatchSave() {
    // Cleared before the request is read: a signal before this line leaves its request, one after
    // it ends the process at once. The other way round, a request arriving between the two steps
    // would be lost.
    saving = false;
    return stopAfterSave.load();
}

void addBatchChild(int processId) {
    for (std::atomic<int>& child : children) {
        int empty = 0;
        // Swaps the id in only if the slot is still 0, since a handler can read the list at any
        // moment. With all slots taken the child stays unlisted.
        if (child.compare_exchange_strong(empty, processId)) return;
    }
}

void removeBatchChild(int processId) {
    for (std::atomic<int>& child : children) {
        // Set anew for each slot, because a failed exchange overwrites id with the slot's value.
        int id = processId;
        if (child.compare_exchange_strong(id, 0)) return;
    }
}

void becomeBatchChild() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, nullptr);
    struct sigaction terminate {};
    terminate.sa_handler = onTerminate;
    terminate.sa_flags = SA_ONSTACK | SA_RESTART;
    sigemptyset(&terminate.sa_mask);
    sigaction(SIGTERM, &terminate, nullptr);
    // The list copied by fork names the parent's other children, not this process's own.
    for (std::atomic<int>& child : children) child = 0;
}

}  // namespace tessel
