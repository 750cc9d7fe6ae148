#include "hosts/testhost/thread_census.h"

#include <tlhelp32.h>

#include <algorithm>
#include <iterator>

namespace tessel::testhost {

std::vector<DWORD> processThreads() {
    std::vector<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return ids;
    const DWORD self = GetCurrentProcessId();
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == self) ids.push_back(entry.th32ThreadID);
    CloseHandle(snapshot);
    std::sort(ids.begin(), ids.end());
    return ids;
}

int threadsAdded(const std::vector<DWORD>& before, const std::vector<DWORD>& after) {
    std::vector<DWORD> added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    return static_cast<int>(added.size());
}

}  // namespace tessel::testhost
