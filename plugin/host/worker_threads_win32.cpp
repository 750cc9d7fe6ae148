/*
 * Runs one task on a batch of Win32 threads, keeping their handles and start records together in
 * the heap block behind state_. Starting a batch first joins the previous one, and waiting with a
 * limit only reports. Joining waits without limit before it closes the handles and frees the
 * block, so a task must return on its own.
 */
#include <windows.h>

#include <new>

#include "worker_threads.h"

namespace tessel {

int processorCount() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors == 0 ? 1 : static_cast<int>(info.dwNumberOfProcessors);
}

namespace {

struct Launch {
    WorkerThreads::Task task;
    void* data;
    int index;
};

DWORD WINAPI threadMain(LPVOID raw) {
    const Launch* launch = static_cast<const Launch*>(raw);
    launch->task(launch->data, launch->index);
    return 0;
}

}  // namespace

struct WorkerThreads::State {
    HANDLE handles[kMaxThreads];
    Launch launches[kMaxThreads];
    int count = 0;
};

WorkerThreads::~WorkerThreads() { joinAll(); }

int WorkerThreads::start(int count, Task task, void* data) {
    joinAll();
    if (count > kMaxThreads) count = kMaxThreads;
    state_ = new (std::nothrow) State;
    if (!state_) return 0;
    for (int index = 0; index < count; ++index) {
        Launch& launch = state_->launches[state_->count];
        // The thread gets a pointer to this slot, not to a local, so the record stays valid until
        // joinAll has waited for the thread.
        launch = Launch{task, data, index};
        HANDLE thread = CreateThread(nullptr, 0, threadMain, &launch, 0, nullptr);
        // Threads already running are kept: if the fourth of 8 fails, the caller gets 3.
        if (!thread) break;
        state_->handles[state_->count++] = thread;
    }
    return state_->count;
}

bool WorkerThreads::waitAll(int milliseconds) {
    if (!state_ || state_->count == 0) return true;
    DWORD result = WaitForMultipleObjects(static_cast<DWORD>(state_->count), state_->handles, TRUE,
                                          static_cast<DWORD>(milliseconds));
    return result != WAIT_TIMEOUT;
}

void WorkerThreads::joinAll() {
    if (!state_) return;
    if (state_->count > 0)
        WaitForMultipleObjects(static_cast<DWORD>(state_->count), state_->handles, TRUE, INFINITE);
    for (int k = 0; k < state_->count; ++k) CloseHandle(state_->handles[k]);
    delete state_;
    state_ = nullptr;
}

}  // namespace tessel
