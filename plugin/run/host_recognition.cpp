/*
 * Identifies the host by the file name of the running executable, looked up in kHostExecutables.
 */
#include "run/host_recognition.h"

#include <windows.h>

#include <cstring>
#include <string>

namespace tessel {

HostKind hostKindFromPath(const char* path) {
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') base = p + 1;
    // Cuts at the first dot: PHOTOSHP.EXE becomes PHOTOSHP, which matches photoshp.
    std::string name(base, std::strcspn(base, "."));
    for (const HostExecutable& host : kHostExecutables)
        if (lstrcmpiA(name.c_str(), host.baseName) == 0) return host.kind;
    return HostKind::None;
}

HostKind recogniseHost() {
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A result of MAX_PATH means a truncated path, whose file name may be incomplete.
    if (length == 0 || length >= MAX_PATH) return HostKind::None;
    return hostKindFromPath(path);
}

}  // namespace tessel
