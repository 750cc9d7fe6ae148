// A few threads that wait for tasks while a run lasts and are joined before
// the caller goes on: a run starts them once and hands every band to them,
// since starting a thread costs far more than a band of a simple filter
// (under Wine about 0.7 ms each). Linux uses std::thread; Windows uses
// CreateThread, so that the plug-in needs no threading library beyond the
// system's.
#pragma once

namespace tessel {

// The processors the system offers this process (at least 1).
int processorCount();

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
    // Has threads 0 .. active - 1 (at most as many as are open) each run
    // task(data, index) once; returns at once.
    void run(int active, Task task, void* data);
    // Waits at most `milliseconds` for the task to end on every thread it
    // was given to; true when it has (also when no task was given).
    bool waitAll(int milliseconds);
    // Waits for the task, then ends and joins every thread.
    void joinAll();

    struct State;  // the platform's threads and what they wait on

private:
    State* state_ = nullptr;
};

}  // namespace tessel
