/*
 * Keeps a pool of Windows threads that sleep on a semaphore and run numbered shares of a task. run
 * fills in the shared fields, resets the finished event and releases one unit per index; a woken
 * thread draws its index from next, and the one that brings running to 0 sets the event. waitAll
 * and joinAll wait on that event. A task must have ended before the next run, which overwrites the
 * fields the threads read.
 */
#include <windows.h>

#include <atomic>
#include <new>

#include "run/worker_threads.h"

namespace tessel {

namespace {

std::atomic<long> started{0};
std::atomic<int> alive{0};

}  // namespace

int processorCount() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors == 0 ? 1 : static_cast<int>(info.dwNumberOfProcessors);
}

long workerThreadsStarted() { return started.load(); }
int workerThreadsAlive() { return alive.load(); }

// A task is handed out with one call: the semaphore gets a unit per task
// index, each thread it wakes takes the next index; the last to finish sets
// `finished`.
struct WorkerThreads::State {
    HANDLE handles[kMaxThreads];
    int count = 0;
    HANDLE go = nullptr;        // semaphore: a unit per index still to run
    HANDLE finished = nullptr;  // manual reset: set while no task runs
    volatile LONG next = 0;     // the index the next woken thread runs
    volatile LONG running = 0;
    Task task = nullptr;
    void* data = nullptr;
    volatile LONG quit = 0;
};

namespace {

DWORD WINAPI threadMain(LPVOID raw) {
    WorkerThreads::State* state = static_cast<WorkerThreads::State*>(raw);
    for (;;) {
        WaitForSingleObject(state->go, INFINITE);
        if (state->quit) return 0;
        // InterlockedIncrement returns the new value, so the first thread gets 1 - 1 = 0. A quick
        // thread may take a second unit, so an index is not tied to a thread.
        const int index = static_cast<int>(InterlockedIncrement(&state->next)) - 1;
        state->task(state->data, index);
        if (InterlockedDecrement(&state->running) == 0) SetEvent(state->finished);
    }
}

void closeEvents(WorkerThreads::State* state) {
    if (state->go) CloseHandle(state->go);
    if (state->finished) CloseHandle(state->finished);
}

}  // namespace

WorkerThreads::~WorkerThreads() { joinAll(); }

int WorkerThreads::open(int count) {
    if (count > kMaxThreads) count = kMaxThreads;
    if (!state_) {
        state_ = new (std::nothrow) State;
        if (!state_) return 0;
        state_->go = CreateSemaphoreA(nullptr, 0, kMaxThreads, nullptr);
        // Created set, so that waitAll and joinAll return at once when no task was ever given.
        state_->finished = CreateEventA(nullptr, TRUE, TRUE, nullptr);
        if (!state_->go || !state_->finished) {
            closeEvents(state_);
            delete state_;
            state_ = nullptr;
            return 0;
        }
    }
    State* state = state_;
    while (state->count < count) {
        HANDLE thread = CreateThread(nullptr, 0, threadMain, state, 0, nullptr);
        if (!thread) break;
        state->handles[state->count++] = thread;
        ++started;
        ++alive;
    }
    return state->count;
}

void WorkerThreads::run(int active, Task task, void* data) {
    if (!state_) return;
    State* state = state_;
    if (active > state->count) active = state->count;
    // Leaves before the event is reset: with no thread to set it again, joinAll would wait
    // forever.
    if (active <= 0) return;
    state->task = task;
    state->data = data;
    state->next = 0;
    state->running = active;
    // Reset before the release, or a quick task could set the event first and have that erased.
    // The release comes last because threads read the fields as soon as they wake.
    ResetEvent(state->finished);
    ReleaseSemaphore(state->go, active, nullptr);
}

bool WorkerThreads::waitAll(int milliseconds) {
    if (!state_) return true;
    return WaitForSingleObject(state_->finished, static_cast<DWORD>(milliseconds)) != WAIT_TIMEOUT;
}

void WorkerThreads::joinAll() {
    if (!state_) return;
    State* state = state_;
    WaitForSingleObject(state->finished, INFINITE);
    // Set before the release, so each woken thread sees it and returns. A thread takes one unit
    // and no more, so count units end them all.
    state->quit = 1;
    if (state->count > 0) {
        ReleaseSemaphore(state->go, state->count, nullptr);
        // One call can wait for at most 64 handles, which kMaxThreads does not exceed.
        WaitForMultipleObjects(static_cast<DWORD>(state->count), state->handles, TRUE, INFINITE);
    }
    for (int index = 0; index < state->count; ++index) CloseHandle(state->handles[index]);
    alive -= state->count;
    closeEvents(state);
    delete state;
    state_ = nullptr;
}

}  // namespace tessel
