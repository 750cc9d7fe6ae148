// The library lock, written once over the lock-file calls of platform_files.h.
#include "files/platform/library_lock.h"

#include "files/platform/platform_files.h"

namespace tessel {
namespace {

constexpr int kLockPollMs = 20;

}  // namespace

bool LibraryLock::acquire(const std::string& path, LockKind kind, std::string& error, int waitMs) {
    // A lock already held is given up first, so a failed acquire leaves the object holding
    // nothing.
    release();
    bool exclusive = kind == LockKind::Exclusive;
    platform::File file;
    platform::SystemError why;
    if (!platform::openLockFile(path, exclusive, file, why)) {
        // Success without a handle: held() stays false and release() has nothing to close.
        if (!exclusive && platform::isNotFound(why)) return true;
        error = "cannot open the lock file '" + path + "': " + platform::describe(why);
        return false;
    }
    bool locked = false, busy = false;
    if (waitMs < 0) {
        locked = platform::lockFile(file, exclusive, why);
    } else {
        // With a limit, try every few milliseconds until it has passed.
        for (int waited = 0;; waited += kLockPollMs) {
            locked = platform::tryLockFile(file, exclusive, busy, why);
            // An error other than busy ends the wait at once. Only the pauses are counted, in
            // steps of 20: waitMs 50 tries at 0, 20, 40 and 60, and waitMs 0 tries once.
            if (locked || !busy || waited >= waitMs) break;
            platform::waitMilliseconds(kLockPollMs);
        }
    }
    if (!locked) {
        error = busy ? "another program holds the library lock '" + path + "'"
                     : "cannot lock '" + path + "': " + platform::describe(why);
        platform::closeFile(file);
        return false;
    }
    // From here the object owns the open file, and release() or the destructor closes it.
    handle_ = file.handle;
    return true;
}

void LibraryLock::release() {
    if (handle_ == kNoHandle) return;
    platform::closeFile(platform::File{handle_});  // closing ends the lock
    handle_ = kNoHandle;
}

}  // namespace tessel
