// The installer's two dialogs: the licence agreement FLICENSE and the
// folder dialog FINSTALL with its folder browser.
#pragma once

#include <string>

namespace tessel {

struct InstallSettings {
    std::string installDir = "C:\\Tessel";
    std::string filtersDir = "C:\\Tessel\\Filters";
    std::string hostDirs[4];
    bool samples = true;
};

// Shows the licence text whole; true when the user agreed (YES).
bool agreeToLicense(const char* text);

// Shows the settings; true when the user pressed Install, and the settings
// then hold what the dialog showed.
bool chooseFolders(InstallSettings& settings);

}  // namespace tessel
