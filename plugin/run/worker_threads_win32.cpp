#include <windows.h>

#include <new>

#include "run/worker_threads.h"

namespace tessel {

int processorCount() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors == 0 ? 1 : static_cast<int>(info.dwNumberOfProcessors);
}

namespace {

struct Slot {
    WorkerThreads::State* state;
    int index;
};

}  // namespace

// Each thread waits on an event of its own, so that a task wakes only the
// threads it is given to; the last of them to finish sets `finished`.
struct WorkerThreads::State {
    HANDLE handles[kMaxThreads];
    HANDLE go[kMaxThreads];
    Slot slots[kMaxThreads];
    int count = 0;
    HANDLE finished = nullptr;  // manual reset: set while no task runs
    volatile LONG running = 0;
    Task task = nullptr;
    void* data = nullptr;
    int active = 0;
    volatile LONG quit = 0;
};

namespace {

DWORD WINAPI threadMain(LPVOID raw) {
    const Slot* slot = static_cast<const Slot*>(raw);
    WorkerThreads::State* state = slot->state;
    const int index = slot->index;
    for (;;) {
        WaitForSingleObject(state->go[index], INFINITE);
        if (state->quit) return 0;
        state->task(state->data, index);
        if (InterlockedDecrement(&state->running) == 0) SetEvent(state->finished);
    }
}

}  // namespace

WorkerThreads::~WorkerThreads() { joinAll(); }

int WorkerThreads::open(int count) {
    if (count > kMaxThreads) count = kMaxThreads;
    if (!state_) {
        state_ = new (std::nothrow) State;
        if (!state_) return 0;
        state_->finished = CreateEventA(nullptr, TRUE, TRUE, nullptr);
        if (!state_->finished) {
            delete state_;
            state_ = nullptr;
            return 0;
        }
    }
    State* state = state_;
    while (state->count < count) {
        const int index = state->count;
        HANDLE go = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        if (!go) break;
        state->go[index] = go;
        state->slots[index] = Slot{state, index};
        HANDLE thread = CreateThread(nullptr, 0, threadMain, &state->slots[index], 0, nullptr);
        if (!thread) {
            CloseHandle(go);
            break;
        }
        state->handles[index] = thread;
        ++state->count;
    }
    return state->count;
}

void WorkerThreads::run(int active, Task task, void* data) {
    if (!state_) return;
    State* state = state_;
    if (active > state->count) active = state->count;
    state->task = task;
    state->data = data;
    state->active = active;
    if (active <= 0) return;
    state->running = active;
    ResetEvent(state->finished);
    for (int index = 0; index < active; ++index) SetEvent(state->go[index]);
}

bool WorkerThreads::waitAll(int milliseconds) {
    if (!state_) return true;
    return WaitForSingleObject(state_->finished, static_cast<DWORD>(milliseconds)) != WAIT_TIMEOUT;
}

void WorkerThreads::joinAll() {
    if (!state_) return;
    State* state = state_;
    WaitForSingleObject(state->finished, INFINITE);
    state->quit = 1;
    for (int index = 0; index < state->count; ++index) SetEvent(state->go[index]);
    if (state->count > 0) WaitForMultipleObjects(static_cast<DWORD>(state->count), state->handles, TRUE, INFINITE);
    for (int index = 0; index < state->count; ++index) {
        CloseHandle(state->handles[index]);
        CloseHandle(state->go[index]);
    }
    CloseHandle(state->finished);
    delete state;
    state_ = nullptr;
}

}  // namespace tessel
