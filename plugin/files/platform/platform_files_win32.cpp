// The file calls of platform_files.h on Windows, through the Win32 file API,
// so that every write, the flush to the disk and the close are checked.
#include <windows.h>

#include <process.h>

#include "files/platform/platform_files.h"
#include "files/platform/win32_error.h"

namespace tessel::platform {
namespace {

// Lets others read, write, rename or delete the file while it is open here.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// ReadFile and WriteFile take a 32-bit count, and a size of 4 GiB cast to it would become 0.
// Requests are cut to 1 GiB, so a 5 GiB write reports 1 GiB written and the caller comes back for
// the rest.
constexpr DWORD kLargestWrite = 0x40000000u;

HANDLE handleOf(File file) { return reinterpret_cast<HANDLE>(file.handle); }
File fileOf(HANDLE h) { return {reinterpret_cast<intptr_t>(h)}; }

// The call's result, with GetLastError() as the reason of a failure.
bool done(bool succeeded, SystemError& why) {
    if (!succeeded) why.code = GetLastError();
    return succeeded;
}

// INVALID_HANDLE_VALUE is -1, the same as kNoFile, so a failed open leaves file holding no file.
// done must come before any other system call, as it reads GetLastError().
bool opened(HANDLE h, File& file, SystemError& why) {
    file = fileOf(h);
    return done(h != INVALID_HANDLE_VALUE, why);
}

bool failWith(DWORD code, SystemError& why) {
    why.code = code;
    return false;
}

// Opening asks for nothing, so a pipe does not wait; looking at the
// attributes alone would miss a pipe. Links are followed.
HANDLE openToLook(const std::string& path) {
    // Without FILE_FLAG_BACKUP_SEMANTICS a directory cannot be opened, and findTarget could not
    // tell it from a failure.
    return CreateFileA(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool notFound(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

// The final path of an open file without the "\\?\" prefix.
std::string finalPathOf(HANDLE h, const std::string& fallback) {
    char buffer[MAX_PATH * 4];
    DWORD n = GetFinalPathNameByHandleA(h, buffer, sizeof buffer, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    // When the buffer is too small the call returns the size it needs, so a count that does not
    // fit means the buffer holds no usable path.
    if (n == 0 || n >= sizeof buffer) return fallback;
    std::string path(buffer, n);
    // The longer prefix is tested first because the shorter one matches it as well:
    // "\\?\UNC\srv\share\f" becomes "\\srv\share\f", and "\\?\C:\d\f" becomes "C:\d\f".
    if (path.compare(0, 8, "\\\\?\\UNC\\") == 0) return "\\\\" + path.substr(8);
    if (path.compare(0, 4, "\\\\?\\") == 0) return path.substr(4);
    return path;
}

bool move(const std::string& from, const std::string& to, DWORD flags, SystemError& why) {
    // MOVEFILE_WRITE_THROUGH makes the call return only once the move is on the disk, which is why
    // flushFolder has nothing to do here.
    return done(MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH | flags), why);
}

}  // namespace

const char* const kStreamKind = "a device or pipe";

std::string describe(SystemError error) { return windowsErrorText(static_cast<uint32_t>(error.code)); }
bool isNotFound(SystemError error) { return notFound(error.code); }
// Both codes are needed: CreateFile with CREATE_NEW reports the first for a taken name, MoveFileEx
// the second.
bool isAlreadyThere(SystemError error) { return error.code == ERROR_FILE_EXISTS || error.code == ERROR_ALREADY_EXISTS; }
bool isBriefHold(SystemError error) {
    // Access denied can also be a lasting refusal, so whoever retries on this must limit the
    // number of tries, as placeFile does.
    return error.code == ERROR_ACCESS_DENIED || error.code == ERROR_SHARING_VIOLATION;
}
SystemError alreadyThere() { return {ERROR_FILE_EXISTS}; }

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The system follows the links: the file it opens is the target.
bool findTarget(const std::string& path, Target& target, SystemError& why) {
    target = Target{FileKind::Missing, path, 0};
    HANDLE h = openToLook(path);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        // Nothing found is a success, with kind Missing and the path as given.
        return notFound(code) || failWith(code, why);
    }
    DWORD type = GetFileType(h);
    BY_HANDLE_FILE_INFORMATION info = {};
    // A directory has the type FILE_TYPE_DISK too, so its attribute has to be asked for. When the
    // query fails, directory is false and the file type alone decides.
    bool directory = GetFileInformationByHandle(h, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    if (type == FILE_TYPE_DISK && !directory) {
        target.kind = FileKind::Regular;
        target.path = finalPathOf(h, path);
    } else {
        target.kind = directory ? FileKind::Directory : FileKind::Stream;
    }
    CloseHandle(h);
    return true;
}

std::string canonicalPath(const std::string& targetPath) { return targetPath; }

bool isMissing(const std::string& path) {
    HANDLE h = openToLook(path);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return false;
    }
    // Any other reason for a failed open, such as access denied, counts as something being there.
    return notFound(GetLastError());
}

File standardOutput() { return fileOf(GetStdHandle(STD_OUTPUT_HANDLE)); }

// Share mode 0 keeps others from opening the new file until it is closed. It also blocks a rename,
// so the file must be closed before it is moved into place.
bool createNew(const std::string& path, File& file, SystemError& why) {
    // CREATE_NEW fails on any existing name, a link included: nothing is followed.
    return opened(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr),
                  file, why);
}

bool openToRead(const std::string& path, File& file, SystemError& why) {
    // Shared for deleting too, so that a writer may rename over the file meanwhile.
    return opened(
        CreateFileA(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
        file, why);
}

bool kindOf(File file, FileKind& kind, SystemError&) {
    // A disk file here is a regular one, since openToRead does not pass the flag that opening a
    // directory needs.
    kind = GetFileType(handleOf(file)) == FILE_TYPE_DISK ? FileKind::Regular : FileKind::Stream;
    return true;
}

bool readSome(File file, void* buffer, size_t size, size_t& got, SystemError& why) {
    DWORD n = 0;
    DWORD want = size > kLargestWrite ? kLargestWrite : static_cast<DWORD>(size);
    // At the end of a disk file ReadFile succeeds with n at 0, which readSome passes on as the
    // end.
    if (!done(ReadFile(handleOf(file), buffer, want, &n, nullptr), why)) return false;
    got = n;
    return true;
}

bool writeSome(File file, const void* data, size_t size, size_t& written, SystemError& why) {
    DWORD n = 0;
    DWORD chunk = size > kLargestWrite ? kLargestWrite : static_cast<DWORD>(size);
    if (!done(WriteFile(handleOf(file), data, chunk, &n, nullptr), why)) return false;
    // A full disk may first take part of the bytes and report success.
    if (n == 0) return failWith(ERROR_DISK_FULL, why);
    written = n;
    return true;
}

void givePermissions(File, uint32_t) {}

bool flushFile(File file, SystemError& why) { return done(FlushFileBuffers(handleOf(file)), why); }
bool closeFile(File file, SystemError& why) { return done(CloseHandle(handleOf(file)), why); }
void closeFile(File file) { CloseHandle(handleOf(file)); }
bool removeFile(const std::string& path) { return DeleteFileA(path.c_str()); }

bool replaceFile(const std::string& from, const std::string& to, SystemError& why) {
    return move(from, to, MOVEFILE_REPLACE_EXISTING, why);
}

// Without MOVEFILE_REPLACE_EXISTING the system itself refuses a taken name, so there is no gap
// between a look and the move.
bool moveToNewName(const std::string& from, const std::string& to, SystemError& why) { return move(from, to, 0, why); }

void flushFolder(const std::string&) {}

void waitMilliseconds(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

bool openLockFile(const std::string& path, bool exclusive, File& file, SystemError& why) {
    // Sharing everything lets other processes open the lock file while it is locked, so that they
    // wait in lockFile instead of failing to open it.
    return opened(CreateFileA(path.c_str(), exclusive ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ, kShareAll, nullptr,
                              exclusive ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
                  file, why);
}

bool lockFile(File file, bool exclusive, SystemError& why) {
    // Offset 0 and a length of one byte are the range that tryLockFile uses too; both must agree,
    // or the two would not exclude each other.
    OVERLAPPED at = {};
    return done(LockFileEx(handleOf(file), exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0, 0, 1, 0, &at), why);
}

bool tryLockFile(File file, bool exclusive, bool& busy, SystemError& why) {
    OVERLAPPED at = {};
    DWORD flags = (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | LOCKFILE_FAIL_IMMEDIATELY;
    BOOL locked = LockFileEx(handleOf(file), flags, 0, 1, 0, &at);
    // done reads GetLastError() again below, so no other system call may come in between. A busy
    // lock returns false with busy set.
    busy = !locked && GetLastError() == ERROR_LOCK_VIOLATION;
    return done(locked, why);
}

int processId() { return _getpid(); }

}  // namespace tessel::platform
