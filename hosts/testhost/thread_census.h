// The threads of this process, to find those a plug-in left running after
// the host's call into it returned.
#pragma once

#include <windows.h>

#include <vector>

namespace tessel::testhost {

// The ids of this process's threads, sorted.
std::vector<DWORD> processThreads();

// How many of `after` are not in `before` (both sorted).
int threadsAdded(const std::vector<DWORD>& before, const std::vector<DWORD>& after);

}  // namespace tessel::testhost
