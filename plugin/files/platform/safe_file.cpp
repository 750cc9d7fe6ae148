// The parts of the safe writer that need no platform: temporary names, their
// recognition and clean-up, and file identity.
#include "files/platform/safe_file.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace tessel {
namespace {

constexpr const char* kTemporaryInfix = ".tmp";

bool allDigits(const std::string& s, size_t from, size_t to) {
    if (from >= to) return false;
    for (size_t i = from; i < to; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

}  // namespace

int currentProcessId() {
#ifdef _WIN32
    return _getpid();
#else
    return static_cast<int>(getpid());
#endif
}

std::string temporaryPathFor(const std::string& target, int attempt) {
    std::string path = target + kTemporaryInfix + std::to_string(currentProcessId());
    if (attempt > 0) path += "-" + std::to_string(attempt);
    return path;
}

bool isTemporaryOf(const std::string& fileName, const std::string& baseName) {
    std::string prefix = baseName + kTemporaryInfix;
    if (baseName.empty() || fileName.compare(0, prefix.size(), prefix) != 0) return false;
    size_t dash = fileName.find('-', prefix.size());
    if (dash == std::string::npos) return allDigits(fileName, prefix.size(), fileName.size());
    return allDigits(fileName, prefix.size(), dash) && allDigits(fileName, dash + 1, fileName.size());
}

void removeLeftoverTemporaries(const std::string& directory, const std::function<bool(const std::string&)>& ours) {
    std::error_code ec;
    std::filesystem::directory_iterator it(directory, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        size_t infix = name.rfind(kTemporaryInfix);
        if (infix == std::string::npos || !isTemporaryOf(name, name.substr(0, infix)) || !ours(name.substr(0, infix)))
            continue;
        std::error_code typeError;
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

}  // namespace tessel
