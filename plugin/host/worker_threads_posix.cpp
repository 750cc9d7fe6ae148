/*
 * Runs one task on several std::thread objects and tracks how many are unfinished. start creates a
 * State and raises its running count for each thread, each thread lowers it under the lock when
 * its task returns, and waitAll sleeps on the condition until it is 0. joinAll frees the State, so
 * it must wait for the threads that use it.
 */
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "worker_threads.h"

namespace tessel {

// The standard library returns 0 when the number is unknown.
int processorCount() {
    unsigned count = std::thread::hardware_concurrency();
    return count == 0 ? 1 : static_cast<int>(count);
}

struct WorkerThreads::State {
    std::vector<std::thread> threads;
    std::mutex lock;
    std::condition_variable finished;
    int running = 0;
};

WorkerThreads::~WorkerThreads() { joinAll(); }

int WorkerThreads::start(int count, Task task, void* data) {
    joinAll();
    if (count > kMaxThreads) count = kMaxThreads;
    state_ = new (std::nothrow) State;
    if (!state_) return 0;
    State* state = state_;
    try {
        state->threads.reserve(static_cast<size_t>(count));
        for (int index = 0; index < count; ++index) {
            {
                std::lock_guard<std::mutex> hold(state->lock);
                // Raised before the thread exists, so a quick task cannot lower the count first;
                // the catch below undoes it if creation fails.
                ++state->running;
            }
            try {
                state->threads.emplace_back([state, task, data, index] {
                    task(data, index);
                    std::lock_guard<std::mutex> hold(state->lock);
                    --state->running;
                    state->finished.notify_all();
                });
            } catch (...) {
                std::lock_guard<std::mutex> hold(state->lock);
                --state->running;
                break;
            }
        }
    } catch (...) {
        // No room to record more threads: those started do the work.
    }
    return static_cast<int>(state->threads.size());
}

// A true result does not join the threads; joinAll still has to.
bool WorkerThreads::waitAll(int milliseconds) {
    if (!state_) return true;
    std::unique_lock<std::mutex> hold(state_->lock);
    return state_->finished.wait_for(hold, std::chrono::milliseconds(milliseconds),
                                     [this] { return state_->running == 0; });
}

void WorkerThreads::joinAll() {
    if (!state_) return;
    for (std::thread& thread : state_->threads) thread.join();
    delete state_;
    state_ = nullptr;
}

}  // namespace tessel
