/*
 * Locks one byte of the lock file and keeps the open HANDLE in handle_; acquire first gives up any
 * earlier lock, and release ends the lock by closing the handle.
 */
#include <windows.h>

#include "files/platform/library_lock.h"
#include "files/platform/win32_error.h"

namespace tessel {

int LibraryLock::acquire(const std::string& path, LockKind kind, std::string& error) {
    release();
    bool exclusive = kind == LockKind::Exclusive;
    HANDLE h = CreateFileA(path.c_str(), exclusive ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           exclusive ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // Read at once, before building the message can make calls that change it.
        DWORD code = GetLastError();
        if (!exclusive && (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)) return 0;
        error = "cannot open the lock file '" + path + "': " + windowsErrorText(code);
        return 1;
    }
    // The zeroed OVERLAPPED puts the range at offset 0, so with length 1 all holders contend for
    // the same byte, even in an empty file.
    OVERLAPPED at = {};
    if (!LockFileEx(h, exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0, 0, 1, 0, &at)) {
        error = "cannot lock '" + path + "': " + windowsErrorText(GetLastError());
        CloseHandle(h);
        return 1;
    }
    handle_ = reinterpret_cast<intptr_t>(h);
    return 0;
}

void LibraryLock::release() {
    if (handle_ == kNoHandle) return;
    CloseHandle(reinterpret_cast<HANDLE>(handle_));  // closing ends the lock
    handle_ = kNoHandle;
}

}  // namespace tessel
