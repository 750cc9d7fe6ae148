// The plug-in kind of each host folder on the Windows side: what this
// Windows runs, the programs in and above each folder, and the dialog
// FPLUGINS in which the user sees and may change the choice.
#pragma once

#include <string>
#include <vector>

#include "setup/setup_dialogs.h"

namespace tessel {

// True when this Windows runs 64-bit programs (setup itself runs as a
// 32-bit program there, under WOW64).
bool windowsRuns64Bit();

// Fills settings.hostKinds for every host folder that is set. When both
// kinds can be installed, FPLUGINS shows the choices: true for Install,
// false for Back (the folder dialog again). Otherwise every folder gets the
// 32-bit plug-in, and `notes` tells of each folder whose host is 64-bit.
bool choosePluginKinds(InstallSettings& settings, bool windows64, bool have64, std::vector<std::string>& notes);

}  // namespace tessel
