// The safe writer and the reader on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "files/platform/safe_file.h"

namespace tessel {
namespace {

// Counts the names looked at, the first included: a chain of 39 links still resolves, while the
// 40th link in a row ends in ELOOP.
constexpr int kMaxLinkDepth = 40;
constexpr const char* kStreamTarget = "a device or FIFO (\"-\" writes to standard output)";

std::string quoted(const std::string& path) { return "'" + path + "'"; }

std::string reason(int error) { return std::strerror(error); }

std::string directoryOf(const std::string& path) {
    // "a.reg" gives ".", "/a.reg" gives "/" and "/etc/a.reg" gives "/etc", so the result can
    // always be opened as a directory.
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows the links at the end of path to the file a write must replace.
// 0 found (exists tells whether it is there; mode is its file mode); 1 failed.
int resolveTarget(const std::string& path, std::string& real, bool& exists, mode_t& mode, std::string& error) {
    real = path;
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        struct stat st;
        if (lstat(real.c_str(), &st) != 0) {
            // A missing name is a success, because the write may create it. After a dangling link,
            // real is already the name the link points to, so the file is made there and the link
            // stays.
            if (errno == ENOENT) {
                exists = false;
                return 0;
            }
            error = "cannot write " + quoted(path) + ": " + reason(errno);
            return 1;
        }
        if (!S_ISLNK(st.st_mode)) {
            if (!S_ISREG(st.st_mode)) {
                error = "cannot write " + quoted(path) + ": it is not a regular file but " +
                        (S_ISDIR(st.st_mode) ? "a directory" : kStreamTarget);
                return 1;
            }
            exists = true;
            mode = st.st_mode;
            return 0;
        }
        char link[4096];
        ssize_t n = readlink(real.c_str(), link, sizeof link - 1);
        if (n < 0) {
            error = "cannot write " + quoted(path) + ": " + reason(errno);
            return 1;
        }
        std::string next(link, static_cast<size_t>(n));
        // A relative link counts from the directory that holds the link, not from the working
        // directory: "/a/b/cur" pointing to "v2" becomes "/a/b/v2".
        real = next[0] == '/' ? next : directoryOf(real) + "/" + next;
    }
    error = "cannot write " + quoted(path) + ": " + reason(ELOOP);
    return 1;
}

// One write may take just part of the bytes, so the loop goes on from where it stopped. On false,
// errno holds the cause, which writeFileSafely turns into its message.
bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so without this the caller would report a
            // stale error.
            if (n == 0) errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The rename is made lasting too; a failure here no longer matters to the data.
void syncDirectory(const std::string& directory) {
    int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Moves the finished temporary to the target; CreateNew never replaces a file
// that appeared meanwhile.
int placeFile(const std::string& temporary, const std::string& real, WriteMode mode) {
    if (mode == WriteMode::Replace) return rename(temporary.c_str(), real.c_str());
    // Unlike rename, link fails with EEXIST when the target name is taken, so checking and
    // creating are one step. Afterwards both names mean the same file, and the temporary one can
    // go.
    if (link(temporary.c_str(), real.c_str()) == 0) {
        unlink(temporary.c_str());
        return 0;
    }
    // These three codes can mean that hard links are not supported here; any other, EEXIST among
    // them, is final.
    if (errno != EPERM && errno != ENOTSUP && errno != ENOSYS) return -1;
    // A file system without hard links: look, then rename (the library lock
    // keeps other writers away meanwhile).
    struct stat st;
    if (lstat(real.c_str(), &st) == 0) {
        // A successful lstat leaves no error behind, so errno is set for the caller's message.
        errno = EEXIST;
        return -1;
    }
    return rename(temporary.c_str(), real.c_str());
}

}  // namespace

// Writes and syncs a temporary file, then moves it to the target in one step, so a failure on the
// way leaves the old content untouched. Standard output is written directly, without a temporary,
// and mode plays no part there. Returns 0, or 1 with error filled in.
int writeFileSafely(const std::string& path, const void* data, size_t size, WriteMode mode, std::string& error) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (path == kStandardOutputName) {
        if (!writeAll(STDOUT_FILENO, bytes, size)) {
            error = "cannot write to standard output: " + reason(errno);
            return 1;
        }
        return 0;
    }
    // A new file is never made through a link, nor beside one that dangles.
    if (mode == WriteMode::CreateNew && !fileIsMissing(path)) {
        error = "cannot write " + quoted(path) + ": " + reason(EEXIST);
        return 1;
    }
    std::string real;
    bool exists = false;
    mode_t oldMode = 0;
    if (resolveTarget(path, real, exists, oldMode, error) != 0) return 1;
    std::string temporary;
    int fd = -1;
    // EEXIST means that the temporary name is taken, so the next attempt number gives another. Any
    // other error, such as a missing directory, would hit the next name as well and ends the loop.
    for (int attempt = 0; attempt < kTemporaryAttempts && fd < 0; ++attempt) {
        temporary = temporaryPathFor(real, attempt);
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = "cannot write " + quoted(path) + ": cannot create a file in " + quoted(directoryOf(real)) + ": " +
                reason(errno);
        return 1;
    }
    // A replaced file keeps its permissions.
    if (exists) fchmod(fd, oldMode & 07777);
    // The data must reach the disk before the rename; otherwise a crash could leave the target
    // name on an empty or partial file.
    bool ok = writeAll(fd, bytes, size) && fsync(fd) == 0;
    // Saved before close, which may change errno. A failed close is reported just when nothing
    // failed earlier, so that the first cause is the one shown.
    int savedErrno = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && placeFile(temporary, real, mode) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        unlink(temporary.c_str());
        error = "cannot write " + quoted(path) + ": " + reason(savedErrno);
        return 1;
    }
    syncDirectory(directoryOf(real));
    return 0;
}

// Works for a file that does not exist yet, as long as its folder does. If the links cannot be
// followed, path comes back as given.
std::string realPathOf(const std::string& path) {
    std::string real, error;
    bool exists = false;
    mode_t mode = 0;
    if (resolveTarget(path, real, exists, mode, error) != 0) return path;
    // The folder too, so that every way of naming the file gives one path.
    char* folder = realpath(directoryOf(real).c_str(), nullptr);
    if (!folder) return real;
    size_t slash = real.find_last_of('/');
    // The last component is kept and just the folder is resolved: "sub/../a.reg" in /home/u, where
    // sub is a plain folder, becomes "/home/u/a.reg".
    std::string resolved = std::string(folder) + "/" + (slash == std::string::npos ? real : real.substr(slash + 1));
    free(folder);
    return resolved;
}

bool fileIsMissing(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a dangling link counts as present. So does a name that
    // cannot be looked up for another reason, such as denied access.
    return lstat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// Reads at most limit bytes and returns 0 even if the file goes on, so a result of exactly limit
// bytes does not show whether the end was reached. error may be null.
int readFileBytes(const std::string& path, size_t limit, std::vector<uint8_t>& bytes, std::string* error) {
    bytes.clear();
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return 1;
    };
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail("cannot open " + quoted(path) + ": " + reason(errno));
    struct stat st;
    // Asks about the open descriptor rather than the path, so the check holds for the very file
    // that is read below, even if the name is replaced meanwhile.
    if (fstat(fd, &st) != 0) {
        int saved = errno;
        close(fd);
        return fail("cannot read " + quoted(path) + ": " + reason(saved));
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return fail("cannot read " + quoted(path) + ": it is not a regular file but " +
                    (S_ISDIR(st.st_mode) ? "a directory" : "a device or FIFO"));
    }
    uint8_t chunk[65536];
    bool failed = false;
    int savedErrno = 0;
    while (bytes.size() < limit) {
        // Never asks for more than is left: with a limit of 70000, the second read after a full
        // chunk wants 4464 bytes.
        size_t want = limit - bytes.size() < sizeof chunk ? limit - bytes.size() : sizeof chunk;
        ssize_t got = ::read(fd, chunk, want);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            failed = true;
            savedErrno = errno;
            break;
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    close(fd);
    if (failed) return fail("cannot read " + quoted(path) + ": " + reason(savedErrno));
    return 0;
}

}  // namespace tessel
