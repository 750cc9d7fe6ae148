// The library's lock between processes: every command that changes the
// library holds it exclusively for its whole read-modify-write, readers hold
// it shared, so no one sees or writes a half-done change. It is a lock on a
// file (flock, LockFileEx on Windows) and ends with its process, however
// that process ends.
#pragma once

#include <cstdint>
#include <string>

namespace tessel {

enum class LockKind { Shared, Exclusive };

class LibraryLock {
public:
    LibraryLock() = default;
    ~LibraryLock() { release(); }
    LibraryLock(const LibraryLock&) = delete;
    LibraryLock& operator=(const LibraryLock&) = delete;

    // Waits for the lock, at most waitMs milliseconds when that is not
    // negative. Exclusive creates the lock file when missing; Shared never
    // writes: without a lock file there is no writer to wait for, and it
    // holds nothing. True held (or nothing to hold); false failed or timed
    // out (error names the file and the reason).
    bool acquire(const std::string& path, LockKind kind, std::string& error, int waitMs = -1);
    void release();
    bool held() const { return handle_ != kNoHandle; }

private:
    static constexpr intptr_t kNoHandle = -1;
    intptr_t handle_ = kNoHandle;  // a file descriptor, or a Win32 HANDLE
};

}  // namespace tessel
