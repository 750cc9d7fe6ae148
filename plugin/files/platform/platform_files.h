// The seam between the safe writer and the library lock and the system: the
// file calls they need, each one system call (or the loop that call needs,
// such as a retry after a signal) with the system's own reason for a
// failure, and no decisions. safe_file.cpp and library_lock.cpp write each
// algorithm once over them; platform_files_posix.cpp and
// platform_files_win32.cpp hold the calls. Every call that takes a `why`
// returns true when it succeeded and otherwise sets why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tessel::platform {

// Why a call failed: errno on POSIX, GetLastError() on Windows.
struct SystemError {
    unsigned long code = 0;
};

std::string describe(SystemError error);  // the system's text, for messages
bool isNotFound(SystemError error);       // nothing is at the path
bool isAlreadyThere(SystemError error);   // the name is taken
// Someone holds the file for a moment (Windows: a virus scanner, an indexer,
// an editor's quick look keeping it open without sharing its deletion); a
// later try may succeed. Never on POSIX.
bool isBriefHold(SystemError error);
SystemError alreadyThere();  // the error of a name that is taken

// The words for a device, FIFO or pipe in a message.
extern const char* const kStreamKind;

// The folder of a path as the system writes it ("." for a bare name).
std::string folderOf(const std::string& path);

enum class FileKind { Missing, Regular, Directory, Stream };

// What a path leads to, with every link followed.
struct Target {
    FileKind kind = FileKind::Missing;
    // Where the links lead: the file itself, or where a missing one would be
    // made. Only a regular or missing target has one; else the path as given.
    std::string path;
    uint32_t permissions = 0;  // of a regular file (POSIX mode bits)
};
bool findTarget(const std::string& path, Target& target, SystemError& why);

// A target's path through the canonical path of its folder, so that every
// way of naming a file gives one path; the path as it is when that cannot be
// found (Windows: findTarget already gives the final path).
std::string canonicalPath(const std::string& targetPath);

// Nothing at all is at path: a FIFO, a device, and on POSIX a dangling link
// are something.
bool isMissing(const std::string& path);

// An open file: a file descriptor, or a Win32 HANDLE.
constexpr intptr_t kNoFile = -1;
struct File {
    intptr_t handle = kNoFile;
};

File standardOutput();
// A new file for writing; fails on any existing name, a link included,
// which is never followed.
bool createNew(const std::string& path, File& file, SystemError& why);
// For reading; a FIFO is opened without waiting for a writer, and the file
// may be replaced by a writer meanwhile.
bool openToRead(const std::string& path, File& file, SystemError& why);
bool kindOf(File file, FileKind& kind, SystemError& why);
// got is 0 at the end of the file.
bool readSome(File file, void* buffer, size_t size, size_t& got, SystemError& why);
// Writes at least one byte (a full disk that takes none is a failure).
bool writeSome(File file, const void* data, size_t size, size_t& written, SystemError& why);
// Gives a new file the permissions of the one it replaces (POSIX; on
// Windows nothing: a new file takes its folder's inherited permissions).
void givePermissions(File file, uint32_t permissions);
bool flushFile(File file, SystemError& why);  // to the disk
bool closeFile(File file, SystemError& why);
void closeFile(File file);
bool removeFile(const std::string& path);

// Renames, replacing whatever file is at `to`.
bool replaceFile(const std::string& from, const std::string& to, SystemError& why);
// Renames only when nothing is at `to`, never replacing a file that
// appeared meanwhile.
bool moveToNewName(const std::string& from, const std::string& to, SystemError& why);
// Makes a rename in the folder lasting; failures no longer matter to the
// data (Windows: the move itself writes through).
void flushFolder(const std::string& folder);
void waitMilliseconds(int milliseconds);

// A lock file: exclusive opens it for writing, created when missing; shared
// opens an existing one for reading. lockFile waits for the lock, which ends
// when the file is closed or its process ends, however it ends.
bool openLockFile(const std::string& path, bool exclusive, File& file, SystemError& why);
bool lockFile(File file, bool exclusive, SystemError& why);
// Takes the lock only if it is free now; busy tells that someone holds it.
bool tryLockFile(File file, bool exclusive, bool& busy, SystemError& why);

int processId();

}  // namespace tessel::platform
