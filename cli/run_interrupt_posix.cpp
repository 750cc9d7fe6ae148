// Linux: a SIGINT handler. It only calls write and _exit, which are safe in
// a signal handler, and runs on the fault guard's alternate stack when the
// filter's code has ruined its own.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "cli/run_interrupt.h"

namespace tessel {
namespace {

std::atomic<int> interrupts{0};
char stopText[512];
size_t stopLength = 0;
struct sigaction previous;

void writeText(const char* text, size_t length) {
    while (length > 0) {
        ssize_t n = write(STDERR_FILENO, text, length);
        if (n <= 0) return;
        text += n;
        length -= static_cast<size_t>(n);
    }
}

void onInterrupt(int) {
    if (interrupts.fetch_add(1) == 0) {
        writeText(kFirstInterruptText, sizeof kFirstInterruptText - 1);
        return;
    }
    writeText(stopText, stopLength);
    _exit(130);
}

}  // namespace

void armInterrupts(const char* outPath) {
    int n = std::snprintf(stopText, sizeof stopText, kSecondInterruptText, outPath);
    stopLength = n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof stopText - 1);
    interrupts = 0;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    action.sa_flags = SA_ONSTACK | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous);
}

void disarmInterrupts() { sigaction(SIGINT, &previous, nullptr); }

bool interruptRequested() { return interrupts.load() != 0; }

}  // namespace tessel
