/*
 * Maps an executable path to a host number by its base name, and applies that to the running
 * process.
 */
#include "host_recognition.h"

#include <windows.h>

#include <cstring>
#include <string>

namespace tessel {

int hostKindFromPath(const char* path) {
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') base = p + 1;
    std::string name(base, std::strcspn(base, "."));
    static const char* const kHosts[] = {"photoshp", "photopnt", "psp"};
    for (int k = 0; k < 3; ++k)
        if (lstrcmpiA(name.c_str(), kHosts[k]) == 0) return k + 1;
    return 0;
}

int recogniseHost() {
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A return of MAX_PATH means the path was cut, so its end may not be the executable's name;
    // that and failure give 0.
    if (length == 0 || length >= MAX_PATH) return 0;
    return hostKindFromPath(path);
}

}  // namespace tessel
