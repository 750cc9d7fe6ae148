/*
 * Keeps a pool of std::threads that sleep on one condition variable and run numbered shares of a
 * task. run publishes the task under the lock and raises generation; each thread compares that
 * with the last value it saw, runs its own index if it is below active, and counts running down.
 * waitAll and joinAll wait for running to reach 0. A task must have ended before the next run or
 * open, since run overwrites the shared fields.
 */
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "run/worker_threads.h"

namespace tessel {

namespace {

std::atomic<long> started{0};
std::atomic<int> alive{0};

}  // namespace

int processorCount() {
    unsigned count = std::thread::hardware_concurrency();
    return count == 0 ? 1 : static_cast<int>(count);
}

long workerThreadsStarted() { return started.load(); }
int workerThreadsAlive() { return alive.load(); }

struct WorkerThreads::State {
    std::vector<std::thread> threads;
    std::mutex lock;
    std::condition_variable work, finished;
    unsigned long long generation = 0;  // counts the tasks handed out
    Task task = nullptr;
    void* data = nullptr;
    int active = 0;
    int running = 0;  // threads that have not yet finished the current task
    bool quit = false;
};

namespace {

// A thread's life: each task handed out after `seen` that is given to it, until the end.
void waitForTasks(WorkerThreads::State* state, int index, unsigned long long seen);

}  // namespace

WorkerThreads::~WorkerThreads() { joinAll(); }

int WorkerThreads::open(int count) {
    if (count > kMaxThreads) count = kMaxThreads;
    if (!state_) state_ = new (std::nothrow) State;
    if (!state_) return 0;
    State* state = state_;
    try {
        state->threads.reserve(static_cast<size_t>(count));
        while (static_cast<int>(state->threads.size()) < count) {
            const int index = static_cast<int>(state->threads.size());
            // Read before the thread starts: one opened after three tasks begins with 3 and waits
            // for the fourth. Reading it in the thread could miss a task handed out meanwhile.
            const unsigned long long seen = state->generation;
            state->threads.emplace_back([state, index, seen] { waitForTasks(state, index, seen); });
            ++started;
            ++alive;
        }
    } catch (...) {
        // No thread or no room to record it: those started do the work.
    }
    return static_cast<int>(state->threads.size());
}

void WorkerThreads::run(int active, Task task, void* data) {
    if (!state_) return;
    std::lock_guard<std::mutex> hold(state_->lock);
    const int open = static_cast<int>(state_->threads.size());
    state_->task = task;
    state_->data = data;
    // No more than the open threads, or running would never come down to 0.
    state_->active = active < open ? active : open;
    state_->running = state_->active;
    ++state_->generation;
    state_->work.notify_all();
}

bool WorkerThreads::waitAll(int milliseconds) {
    if (!state_) return true;
    std::unique_lock<std::mutex> hold(state_->lock);
    return state_->finished.wait_for(hold, std::chrono::milliseconds(milliseconds),
                                     [this] { return state_->running == 0; });
}

void WorkerThreads::joinAll() {
    if (!state_) return;
    {
        std::unique_lock<std::mutex> hold(state_->lock);
        // The task must end before quit is set, because a waking thread looks at quit first and
        // would drop its index.
        state_->finished.wait(hold, [this] { return state_->running == 0; });
        state_->quit = true;
        state_->work.notify_all();
    }
    // The lock is free by now; a thread needs it to wake and see quit, so joining while holding it
    // would deadlock.
    for (std::thread& thread : state_->threads) thread.join();
    alive -= static_cast<int>(state_->threads.size());
    delete state_;
    state_ = nullptr;
}

namespace {

void waitForTasks(WorkerThreads::State* state, int index, unsigned long long seen) {
    std::unique_lock<std::mutex> hold(state->lock);
    for (;;) {
        state->work.wait(hold, [&] { return state->quit || state->generation != seen; });
        if (state->quit) return;
        seen = state->generation;
        // Not among this task's threads and not counted in running; seen is already updated, so it
        // sleeps until the next task.
        if (index >= state->active) continue;
        WorkerThreads::Task task = state->task;
        void* data = state->data;
        // Released during the task, so that the shares run side by side.
        hold.unlock();
        task(data, index);
        hold.lock();
        if (--state->running == 0) state->finished.notify_all();
    }
}

}  // namespace

}  // namespace tessel
