// The file calls of platform_files.h on POSIX systems.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "files/platform/platform_files.h"

namespace tessel::platform {
namespace {

// Ends a cycle of links: a leading to b and b back to a fails with ELOOP after 40 reads.
constexpr int kMaxLinkDepth = 40;

int fd(File file) { return static_cast<int>(file.handle); }

// The call's result, with errno as the reason of a failure.
bool done(bool succeeded, SystemError& why) {
    // errno must be read before any other call can change it, so callers pass the system call's
    // result straight in.
    if (!succeeded) why.code = static_cast<unsigned long>(errno);
    return succeeded;
}

bool failWith(int code, SystemError& why) {
    why.code = static_cast<unsigned long>(code);
    return false;
}

// Sockets and block devices count as Stream too. Links do not get here: findTarget resolves them
// first, and fstat looks at an open file.
FileKind kindOfMode(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::Regular;
    return S_ISDIR(mode) ? FileKind::Directory : FileKind::Stream;
}

}  // namespace

const char* const kStreamKind = "a device or FIFO";

std::string describe(SystemError error) { return std::strerror(static_cast<int>(error.code)); }
bool isNotFound(SystemError error) { return error.code == ENOENT; }
bool isAlreadyThere(SystemError error) { return error.code == EEXIST; }
bool isBriefHold(SystemError) { return false; }
SystemError alreadyThere() { return {EEXIST}; }

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // For "/a" the part before the slash is empty, so the root is named outright; "/a/b" gives
    // "/a".
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The system follows no link it is asked not to, so the links at the end of
// path are read one by one here; a link to nothing leads to the file to make.
bool findTarget(const std::string& path, Target& target, SystemError& why) {
    target = Target{FileKind::Missing, path, 0};
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        struct stat st;
        // ENOENT is a success: kind is still Missing and target.path is the last place a link led
        // to, which is where a new file would be made. Other errors fail the lookup.
        if (lstat(target.path.c_str(), &st) != 0) return errno == ENOENT || done(false, why);
        if (!S_ISLNK(st.st_mode)) {
            target.kind = kindOfMode(st.st_mode);
            target.permissions = st.st_mode & 07777;
            // For a directory or stream the resolved path is dropped and the caller gets back the
            // name it gave.
            if (target.kind != FileKind::Regular) target.path = path;
            return true;
        }
        char link[4096];
        // readlink does not terminate the text, so the string below is built from the count it
        // returns.
        ssize_t n = readlink(target.path.c_str(), link, sizeof link - 1);
        if (n < 0) return done(false, why);
        std::string next(link, static_cast<size_t>(n));
        // A relative link counts from the folder that holds the link, not from the working
        // directory: "/a/b" holding "../c" leads to "/a/../c".
        target.path = next[0] == '/' ? next : folderOf(target.path) + "/" + next;
    }
    return failWith(ELOOP, why);
}

std::string canonicalPath(const std::string& targetPath) {
    // Only the folder is resolved, because realpath fails when the last part does not exist yet,
    // and a missing target is allowed here. With a null buffer realpath allocates the result,
    // hence the free below.
    char* folder = realpath(folderOf(targetPath).c_str(), nullptr);
    if (!folder) return targetPath;
    size_t slash = targetPath.find_last_of('/');
    std::string resolved =
        std::string(folder) + "/" + (slash == std::string::npos ? targetPath : targetPath.substr(slash + 1));
    free(folder);
    return resolved;
}

bool isMissing(const std::string& path) {
    struct stat st;
    // ENOTDIR means that a parent in the path is not a folder, so nothing can be there. Any other
    // error, such as a folder that may not be searched, counts as something being there.
    return lstat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

File standardOutput() { return {STDOUT_FILENO}; }

bool createNew(const std::string& path, File& file, SystemError& why) {
    file.handle = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    return done(file.handle >= 0, why);
}

bool openToRead(const std::string& path, File& file, SystemError& why) {
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    file.handle = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    return done(file.handle >= 0, why);
}

bool kindOf(File file, FileKind& kind, SystemError& why) {
    struct stat st;
    if (fstat(fd(file), &st) != 0) return done(false, why);
    kind = kindOfMode(st.st_mode);
    return true;
}

bool readSome(File file, void* buffer, size_t size, size_t& got, SystemError& why) {
    ssize_t n;
    do n = ::read(fd(file), buffer, size);
    while (n < 0 && errno == EINTR);
    if (n < 0) return done(false, why);
    got = static_cast<size_t>(n);
    return true;
}

bool writeSome(File file, const void* data, size_t size, size_t& written, SystemError& why) {
    ssize_t n;
    do n = ::write(fd(file), data, size);
    while (n < 0 && errno == EINTR);
    // A write that takes nothing would make a caller that loops over the rest, such as writeAll,
    // spin forever, so it becomes a full-disk error.
    if (n == 0) return failWith(ENOSPC, why);
    if (n < 0) return done(false, why);
    written = static_cast<size_t>(n);
    return true;
}

// fchmod sets the bits exactly, while the 0666 given to open in createNew is narrowed by the
// umask.
void givePermissions(File file, uint32_t permissions) { fchmod(fd(file), static_cast<mode_t>(permissions)); }

bool flushFile(File file, SystemError& why) { return done(fsync(fd(file)) == 0, why); }
bool closeFile(File file, SystemError& why) { return done(::close(fd(file)) == 0, why); }
void closeFile(File file) { ::close(fd(file)); }
bool removeFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool replaceFile(const std::string& from, const std::string& to, SystemError& why) {
    return done(rename(from.c_str(), to.c_str()) == 0, why);
}

// A hard link fails on an existing name; a file system without hard links
// gets a look, then a rename (the library lock keeps other writers away).
bool moveToNewName(const std::string& from, const std::string& to, SystemError& why) {
    // Between link and unlink the file has both names, so the data is reachable throughout, and an
    // unlink that fails leaves just the old name behind.
    if (link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        return true;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != ENOSYS) return done(false, why);
    struct stat st;
    if (lstat(to.c_str(), &st) == 0) return failWith(EEXIST, why);
    return replaceFile(from, to, why);
}

void flushFolder(const std::string& folder) {
    int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) return;
    fsync(folderFd);
    ::close(folderFd);
}

void waitMilliseconds(int milliseconds) {
    // The nanosecond part must stay below one second: 1500 gives 1 s and 500000000 ns.
    timespec wait = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    nanosleep(&wait, nullptr);
}

bool openLockFile(const std::string& path, bool exclusive, File& file, SystemError& why) {
    int flags = exclusive ? O_RDWR | O_CREAT : O_RDONLY;
    // An flock belongs to the open file, not to the process, so a descriptor passed on to a
    // program started with exec would keep the lock held; O_CLOEXEC prevents that.
    file.handle = open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0666);
    return done(file.handle >= 0, why);
}

bool lockFile(File file, bool exclusive, SystemError& why) {
    int rc;
    do rc = flock(fd(file), exclusive ? LOCK_EX : LOCK_SH);
    while (rc != 0 && errno == EINTR);
    return done(rc == 0, why);
}

bool tryLockFile(File file, bool exclusive, bool& busy, SystemError& why) {
    int rc;
    do rc = flock(fd(file), (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    // A lock held by someone else also returns false with why set, so callers look at busy to tell
    // it from a real failure.
    busy = rc != 0 && errno == EWOULDBLOCK;
    return done(rc == 0, why);
}

int processId() { return static_cast<int>(getpid()); }

}  // namespace tessel::platform
