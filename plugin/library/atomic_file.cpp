/*
 * Writes a file by way of a temporary one and reads files up to a size limit. The write path goes
 * through create, write, flush, close and rename in that order, and the target is not touched
 * before the rename. A failure after creation removes the temporary file and puts the reason in
 * error.
 */
#include "atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <unistd.h>
#endif

namespace tessel {
namespace {

int currentProcessId() {
#ifdef _WIN32
    return _getpid();
#else
    return static_cast<int>(getpid());
#endif
}

// Pushes the file's data to the disk before it replaces the old one.
bool flushToDisk(std::FILE* f) {
    // Moves the stdio buffer to the system first; the disk flush below covers just what the system
    // already holds.
    if (std::fflush(f) != 0) return false;
#ifdef _WIN32
    return _commit(_fileno(f)) == 0;
#else
    return fsync(fileno(f)) == 0;
#endif
}

}  // namespace

std::string temporaryPathFor(const std::string& path) {
    // For "a.txt" in process 42 this is "a.txt.tmp42". The same directory keeps the rename within
    // one file system, and the id keeps processes apart.
    return path + ".tmp" + std::to_string(currentProcessId());
}

int writeFileAtomically(const std::string& path, const void* data, size_t size, std::string& error) {
    std::string temporary = temporaryPathFor(path);
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) {
        error = "cannot create '" + temporary + "': " + std::strerror(errno);
        return 1;
    }
    // With size 0 fwrite is skipped, so data may be null and the result is an empty file.
    bool ok = (size == 0 || std::fwrite(data, 1, size, f) == size) && flushToDisk(f);
    int savedErrno = errno;
    // Closes even after a failed write. A close error counts just when nothing failed before, so
    // the first cause is reported.
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        error = "cannot write '" + temporary + "': " + std::strerror(savedErrno);
        std::remove(temporary.c_str());
        return 1;
    }
    std::error_code ec;
    // Replaces an existing target; the error_code form reports failure without throwing.
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        error = "cannot replace '" + path + "': " + ec.message();
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}

int readFileBytes(const std::string& path, size_t limit, std::vector<uint8_t>& bytes) {
    bytes.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 1;
    uint8_t chunk[4096];
    bool failed = false;
    while (bytes.size() < limit) {
        // With limit 5000 a long file is read as 4096 and then 904 bytes; the rest is left out and
        // the result is still 0.
        size_t want = limit - bytes.size() < sizeof chunk ? limit - bytes.size() : sizeof chunk;
        size_t got = std::fread(chunk, 1, want, f);
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (got < want) {
            // A short read means end of file or an error, and ferror tells them apart. After an
            // error, bytes keeps what was read so far.
            failed = std::ferror(f) != 0;
            break;
        }
    }
    std::fclose(f);
    return failed ? 1 : 0;
}

}  // namespace tessel
