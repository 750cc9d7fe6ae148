/*
 * Holds an advisory flock on a lock file through the descriptor kept in handle_: acquire drops any
 * earlier lock, opens the file and waits, and release closes it.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/platform/library_lock.h"

namespace tessel {

int LibraryLock::acquire(const std::string& path, LockKind kind, std::string& error) {
    release();
    int flags = kind == LockKind::Exclusive ? O_RDWR | O_CREAT : O_RDONLY;
    int fd = open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        // A shared request on a missing file succeeds without a lock: handle_ stays kNoHandle, so
        // a later release does nothing.
        if (kind == LockKind::Shared && errno == ENOENT) return 0;
        error = "cannot open the lock file '" + path + "': " + std::strerror(errno);
        return 1;
    }
    int rc;
    do rc = flock(fd, kind == LockKind::Exclusive ? LOCK_EX : LOCK_SH);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        error = "cannot lock '" + path + "': " + std::strerror(errno);
        close(fd);
        return 1;
    }
    handle_ = fd;
    return 0;
}

void LibraryLock::release() {
    if (handle_ == kNoHandle) return;
    close(static_cast<int>(handle_));  // closing ends the lock
    handle_ = kNoHandle;
}

}  // namespace tessel
