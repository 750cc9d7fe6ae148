// Every file the system writes goes through writeFileSafely: the bytes go to a
// new temporary file beside the real target (created exclusively, so never
// through a planted link), are flushed to the disk with every error checked,
// and only then take the target's place. A failure at any point leaves the
// target as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessel {

enum class WriteMode {
    Replace,    // the target may exist and is replaced
    CreateNew,  // the target must not exist; an existing file is never touched
};

// The output name that means standard output.
constexpr const char* kStandardOutputName = "-";

// True written; false failed or refused (error names the file and the
// reason). A symlinked target stays a link: the file it leads to is replaced.
// A target that exists but is no regular file (directory, device, FIFO) is
// refused; "-" writes the bytes to standard output instead.
bool writeFileSafely(const std::string& path, const void* data, size_t size, WriteMode mode, std::string& error);

// Reads at most limit bytes of a regular file; anything else (a FIFO, a
// device) is refused without waiting on it. True read; false it cannot be
// opened or read (error, when given, says why).
bool readFileBytes(const std::string& path, size_t limit, std::vector<uint8_t>& bytes, std::string* error = nullptr);

// The file that path leads to, links followed, as writeFileSafely would
// replace it; path itself when nothing is there. Looking never keeps others
// from replacing the file meanwhile.
std::string realPathOf(const std::string& path);

// True when nothing at all is at path (a FIFO, a device or a dangling link
// is something).
bool fileIsMissing(const std::string& path);

// True when both paths lead to one existing file.
bool sameFile(const std::string& a, const std::string& b);

// The name of the temporary file that the attempt-th try of this process
// uses for target: "<target>.tmp<process id>", then "...-<attempt>". Names
// already taken are passed over, up to kTemporaryAttempts of them.
std::string temporaryPathFor(const std::string& target, int attempt = 0);
constexpr int kTemporaryAttempts = 100;

// Whether fileName is a temporary of a file named baseName ("base.tmpN" or
// "base.tmpN-M"), as an interrupted write leaves it behind.
bool isTemporaryOf(const std::string& fileName, const std::string& baseName);

// Removes from directory the leftovers of interrupted writes: every regular
// file that is a temporary of a name that `ours` accepts. Only safe while no
// other process can be writing these files (under the library lock).
void removeLeftoverTemporaries(const std::string& directory, const std::function<bool(const std::string&)>& ours);

int currentProcessId();

}  // namespace tessel
