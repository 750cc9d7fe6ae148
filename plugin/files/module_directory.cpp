/*
 * Picks the folder for module files by trying candidates in order of preference. Normally a
 * candidate counts only once a probe file has been written into it, and it is created if need be;
 * a read-only context just checks that it exists. The plug-in's own directory is the last resort,
 * returned untested.
 */
#include "files/module_directory.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "files/settings.h"

namespace tessel {

bool directoryIsWritable(const std::string& directory) {
    if (directory.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (!std::filesystem::is_directory(directory, ec)) return false;
    // Only a real write tells: a folder may exist and still refuse new files
    // (its permissions, a read-only medium, a virtualised Program Files).
    std::string probe = joinPath(directory, "tessel-probe.tmp");
    std::FILE* file = std::fopen(probe.c_str(), "wb");
    if (!file) return false;
    bool written = std::fputc('p', file) != EOF;
    // fclose stands first so that it runs even after a failed fputc; its result counts because the
    // buffered byte may reach the disk only then.
    written = std::fclose(file) == 0 && written;
    std::remove(probe.c_str());
    return written;
}

std::string chooseModuleDirectory(const LibraryContext& context) {
    std::vector<std::string> candidates{joinPath(context.pluginDirectory, kModuleSubdirectory)};
    if (!context.userDataDirectory.empty())
        candidates.push_back(joinPath(context.userDataDirectory, kModuleSubdirectory));
    std::error_code ec;
    for (const std::string& candidate : candidates) {
        bool usable = context.readOnly ? std::filesystem::is_directory(candidate, ec) : directoryIsWritable(candidate);
        if (usable) return candidate;
    }
    return context.pluginDirectory;
}

}  // namespace tessel
