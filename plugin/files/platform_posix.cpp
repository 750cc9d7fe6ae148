// Where settings and the plug-in's files live on systems without a registry.
#include <cstdlib>

#include "files/settings_file_store.h"
#include "files/settings_store.h"

namespace tessel {

std::unique_ptr<SettingsStore> openDefaultSettingsStore() {
    return std::make_unique<FileSettingsStore>(defaultSettingsFilePath());
}

std::string userDataDirectory() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::string(data) + "/tessaline";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/tessaline";
}

std::string pluginDirectory() {
    if (const char* home = std::getenv("TESSALINE_HOME"); home && *home) return home;
    return userDataDirectory();
}

}  // namespace tessel
