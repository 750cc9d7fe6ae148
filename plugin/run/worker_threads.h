// A few threads that wait for tasks and are joined before their owner goes
// on. The owner is the host's call into the plug-in (or the command line's
// run of a picture), so that all of its runs, the preview's renders and the
// final run, hand their bands to the same threads: starting a thread costs
// far more than a band of a simple filter (under Wine about 0.7 ms each).
// Linux uses std::thread; Windows uses CreateThread, so that the plug-in
// needs no threading library beyond the system's.
#pragma once

namespace tessel {

// The processors the system offers this process (at least 1).
int processorCount();

// Every pool's threads in this process: how many were ever started, and
// how many are started and not yet joined.
long workerThreadsStarted();
int workerThreadsAlive();

class WorkerThreads {
public:
    static constexpr int kMaxThreads = 64;
    using Task = void (*)(void* data, int index);

    WorkerThreads() = default;
    ~WorkerThreads();  // ends and joins the threads
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // Starts threads until `count` (at most kMaxThreads) wait for tasks;
    // returns how many there are (0 when none could start). Only between tasks.
    int open(int count);
    // Runs task(data, index) once for each index 0 .. active - 1 (at most
    // as many as are open) on the threads; returns at once.
    void run(int active, Task task, void* data);
    // Waits at most `milliseconds` for every index of the task to end; true
    // when they have (also when no task was given).
    bool waitAll(int milliseconds);
    // Waits for the task, then ends and joins every thread.
    void joinAll();

    struct State;  // the platform's threads and what they wait on

private:
    State* state_ = nullptr;
};

}  // namespace tessel
