// A few threads that run one task and are joined before the caller goes on.
// Linux uses std::thread; Windows uses CreateThread, so that the plug-in
// needs no threading library beyond the system's.
#pragma once

namespace tessel {

// The processors the system offers this process (at least 1).
int processorCount();

class WorkerThreads {
public:
    static constexpr int kMaxThreads = 64;
    using Task = void (*)(void* data, int index);

    WorkerThreads() = default;
    ~WorkerThreads();  // joins whatever still runs
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // Starts up to `count` threads (at most kMaxThreads), each running
    // task(data, index); returns how many started (0 when none could).
    int start(int count, Task task, void* data);
    // Waits at most `milliseconds` for every started thread to finish;
    // true when they all have.
    bool waitAll(int milliseconds);
    // Waits for every started thread, then forgets them.
    void joinAll();

private:
    struct State;
    State* state_ = nullptr;
};

}  // namespace tessel
