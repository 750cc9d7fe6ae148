// The safe writer and the reader, written once over the system calls of
// platform_files.h: temporary names, their recognition and clean-up, what a
// target is, and the write, flush and replace.
#include "files/platform/safe_file.h"

#include <filesystem>
#include <system_error>

#include "files/platform/platform_files.h"

namespace tessel {
namespace {

using platform::FileKind;
using platform::SystemError;

constexpr const char* kTemporaryInfix = ".tmp";
// Replacing a file that someone holds for a moment is tried again for about a second.
constexpr int kMoveAttempts = 20;
// 20 waits of 50 ms make 1000 ms.
constexpr int kMoveRetryMilliseconds = 50;

bool allDigits(const std::string& s, size_t from, size_t to) {
    // An empty number is no number, so "f.tmp" and "f.tmp12-" are not taken for temporaries.
    if (from >= to) return false;
    for (size_t i = from; i < to; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

// What a path that is no regular file is, for "it is not a regular file but ...".
std::string kindName(FileKind kind) { return kind == FileKind::Directory ? "a directory" : platform::kStreamKind; }

bool writeAll(platform::File file, const uint8_t* data, size_t size, SystemError& why) {
    // A write may take only part of the bytes. writeSome takes at least one or fails, so the loop
    // ends; with size 0 nothing is written and the result is true.
    while (size > 0) {
        size_t written = 0;
        if (!platform::writeSome(file, data, size, written, why)) return false;
        data += written;
        size -= written;
    }
    return true;
}

// Moves the finished temporary to the target; CreateNew never replaces a file
// that appeared meanwhile.
bool placeFile(const std::string& temporary, const std::string& target, WriteMode mode, SystemError& why) {
    for (int attempt = 0;; ++attempt) {
        bool moved = mode == WriteMode::Replace ? platform::replaceFile(temporary, target, why)
                                                : platform::moveToNewName(temporary, target, why);
        if (moved) return true;
        // Attempts run from 0 to 20, so there are up to 21 tries with 20 waits between them. On
        // POSIX isBriefHold is false for every error, so the first failure is final.
        if (!platform::isBriefHold(why) || attempt == kMoveAttempts) return false;
        platform::waitMilliseconds(kMoveRetryMilliseconds);
    }
}

}  // namespace

int currentProcessId() { return platform::processId(); }

std::string temporaryPathFor(const std::string& target, int attempt) {
    // For target "a/lib" and process 412 the names are "a/lib.tmp412", then "a/lib.tmp412-1".
    // isTemporaryOf recognises this form, so the two must change together.
    std::string path = target + kTemporaryInfix + std::to_string(currentProcessId());
    if (attempt > 0) path += "-" + std::to_string(attempt);
    return path;
}

bool isTemporaryOf(const std::string& fileName, const std::string& baseName) {
    std::string prefix = baseName + kTemporaryInfix;
    if (baseName.empty() || fileName.compare(0, prefix.size(), prefix) != 0) return false;
    // The search starts after the prefix, so a dash in the base name does no harm: "my-lib.tmp7-2"
    // splits into 7 and 2.
    size_t dash = fileName.find('-', prefix.size());
    if (dash == std::string::npos) return allDigits(fileName, prefix.size(), fileName.size());
    return allDigits(fileName, prefix.size(), dash) && allDigits(fileName, dash + 1, fileName.size());
}

void removeLeftoverTemporaries(const std::string& directory, const std::function<bool(const std::string&)>& ours) {
    std::error_code ec;
    std::filesystem::directory_iterator it(directory, ec), end;
    // A folder that cannot be opened sets ec and the loop does not run; an error on the way ends
    // it. Clean-up reports nothing to the caller.
    for (; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // The last infix is the one that counts, because the base name may contain it too:
        // "a.tmp1.tmp22" is a temporary of "a.tmp1".
        size_t infix = name.rfind(kTemporaryInfix);
        if (infix == std::string::npos || !isTemporaryOf(name, name.substr(0, infix)) || !ours(name.substr(0, infix)))
            continue;
        std::error_code typeError;
        // is_regular_file follows links, so a link to a regular file has to be excluded
        // separately.
        if (it->is_regular_file(typeError) && !it->is_symlink(typeError)) {
            std::error_code removeError;
            std::filesystem::remove(it->path(), removeError);
        }
    }
}

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

bool fileIsMissing(const std::string& path) { return platform::isMissing(path); }

std::string realPathOf(const std::string& path) {
    platform::Target target;
    SystemError why;
    // A path that cannot be resolved, or that leads to a directory or stream, comes back
    // unchanged.
    if (!platform::findTarget(path, target, why)) return path;
    if (target.kind != FileKind::Regular && target.kind != FileKind::Missing) return path;
    // The folder too, so that every way of naming the file gives one path.
    return platform::canonicalPath(target.path);
}

bool writeFileSafely(const std::string& path, const void* data, size_t size, WriteMode mode, std::string& error) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    SystemError why;
    // Standard output has no temporary, flush or rename, and mode plays no part: bytes written
    // before a failure stay written.
    if (path == kStandardOutputName) {
        if (writeAll(platform::standardOutput(), bytes, size, why)) return true;
        error = "cannot write to standard output: " + platform::describe(why);
        return false;
    }
    auto fail = [&](const std::string& reason) {
        error = "cannot write " + quoted(path) + ": " + reason;
        return false;
    };
    // A new file is never made through a link, nor beside one that dangles.
    if (mode == WriteMode::CreateNew && !fileIsMissing(path)) return fail(platform::describe(platform::alreadyThere()));
    platform::Target target;
    // The temporary is named after the resolved target, which puts it in the target's own folder
    // and so lets a rename put it in place. It also leaves a link at path untouched.
    if (!platform::findTarget(path, target, why)) return fail(platform::describe(why));
    if (target.kind == FileKind::Directory || target.kind == FileKind::Stream) {
        std::string how = target.kind == FileKind::Stream ? " (\"-\" writes to standard output)" : "";
        return fail("it is not a regular file but " + kindName(target.kind) + how);
    }
    // The bytes go to a new file beside the target, never through a link
    // planted at its name; names already taken are passed over.
    std::string temporary;
    platform::File file;
    bool created = false;
    for (int attempt = 0; attempt < kTemporaryAttempts && !created; ++attempt) {
        temporary = temporaryPathFor(target.path, attempt);
        created = platform::createNew(temporary, file, why);
        // Only a taken name is worth another number; a missing folder or a refused permission
        // would fail the same way for all of them.
        if (!created && !platform::isAlreadyThere(why)) break;
    }
    if (!created)
        return fail("cannot create a file in " + quoted(platform::folderOf(target.path)) + ": " +
                    platform::describe(why));
    // A replaced file keeps its permissions.
    if (target.kind == FileKind::Regular) platform::givePermissions(file, target.permissions);
    // The flush comes before the rename, so that after a crash the target's name does not stand
    // for data that never reached the disk.
    bool ok = writeAll(file, bytes, size, why) && platform::flushFile(file, why);
    SystemError closeWhy;
    // The file is closed even after a failed write, since Windows can neither move nor delete it
    // while it is open. A close error has its own variable so that it does not hide an earlier
    // reason.
    if (!platform::closeFile(file, closeWhy) && ok) {
        ok = false;
        why = closeWhy;
    }
    if (ok && !placeFile(temporary, target.path, mode, why)) ok = false;
    if (!ok) {
        // This point is reached only after createNew made the file, so the name removed is one
        // this call created.
        platform::removeFile(temporary);
        return fail(platform::describe(why));
    }
    platform::flushFolder(platform::folderOf(target.path));
    return true;
}

// A file longer than limit is not an error: its first limit bytes are returned with true. After a
// failed read, bytes keeps what had arrived by then.
bool readFileBytes(const std::string& path, size_t limit, std::vector<uint8_t>& bytes, std::string* error) {
    bytes.clear();
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    platform::File file;
    SystemError why;
    if (!platform::openToRead(path, file, why))
        return fail("cannot open " + quoted(path) + ": " + platform::describe(why));
    FileKind kind = FileKind::Regular;
    // The kind is asked of the open file, not of the path, so a file swapped in meanwhile cannot
    // be read on the strength of a check made on another.
    if (!platform::kindOf(file, kind, why)) {
        platform::closeFile(file);
        return fail("cannot read " + quoted(path) + ": " + platform::describe(why));
    }
    if (kind != FileKind::Regular) {
        platform::closeFile(file);
        return fail("cannot read " + quoted(path) + ": it is not a regular file but " + kindName(kind));
    }
    uint8_t chunk[65536];
    bool failed = false;
    while (bytes.size() < limit) {
        // Never asks for more than is left: a limit of 100000 asks for 65536 bytes, then 34464 if
        // the first read was full. A limit of 0 reads nothing.
        size_t want = limit - bytes.size() < sizeof chunk ? limit - bytes.size() : sizeof chunk;
        size_t got = 0;
        if (!platform::readSome(file, chunk, want, got, why)) {
            failed = true;
            break;
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    platform::closeFile(file);
    if (failed) return fail("cannot read " + quoted(path) + ": " + platform::describe(why));
    return true;
}

}  // namespace tessel
