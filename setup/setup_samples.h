// The sample filters of tsdemos.tsd as library entries: module files
// "dravikdm%02d" in the filters folder, listed in the library key.
#pragma once

#include <string>
#include <vector>

#include "setup/setup_registry.h"

namespace tessel {

// Installs the package's records into the open library key. What failed goes
// to problems; what was left out to keep the user's own filters, to notes.
void installSamples(const std::string& filtersDir, const RegistryKey& filters, std::vector<std::string>& problems,
                    std::vector<std::string>& notes);

}  // namespace tessel
