// The installer's two dialogs: the licence agreement FLICENSE and the
// folder dialog FINSTALL with its folder browser.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "setup/host_bitness.h"

namespace tessel {

struct InstallSettings {
    std::string installDir = "C:\\Tessel";
    std::string filtersDir = "C:\\Tessel\\Filters";
    std::string hostDirs[4];
    bool samples = true;
    // The plug-in each host folder gets (setup_plugin_kinds.h fills them).
    PluginKind hostKinds[4] = {PluginKind::Bits32, PluginKind::Bits32, PluginKind::Bits32, PluginKind::Bits32};
    // What the earlier installation put where: folder and kind.
    std::vector<std::pair<std::string, PluginKind>> earlierKinds;
};

// Shows the licence text whole; true when the user agreed (YES).
bool agreeToLicense(const char* text);

// Shows the settings; true when the user pressed Install, and the settings
// then hold what the dialog showed.
bool chooseFolders(InstallSettings& settings);

}  // namespace tessel
