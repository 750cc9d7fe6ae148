// Where settings and the plug-in's files live on Windows: the registry, and
// the directory of the plug-in module.
#include <windows.h>
#include <shlobj.h>

#include <cstdlib>

#include "files/settings_file_store.h"
#include "files/settings_registry_win32.h"
#include "files/settings_store.h"

namespace tessel {

// TESSALINE_SETTINGS and TESSALINE_HOME point the tools (and their tests)
// at a settings file and a directory of their own instead of the registry.
std::unique_ptr<SettingsStore> openDefaultSettingsStore() {
    if (const char* path = std::getenv("TESSALINE_SETTINGS"); path && *path)
        return std::make_unique<FileSettingsStore>(path);
    return std::make_unique<RegistrySettingsStore>();
}

std::string pluginDirectory() {
    if (const char* home = std::getenv("TESSALINE_HOME"); home && *home) return home;
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&pluginDirectory), &module);
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    std::string s(path, length < MAX_PATH ? length : 0);
    size_t slash = s.find_last_of('\\');
    return slash == std::string::npos ? s : s.substr(0, slash);
}

std::string userDataDirectory() {
    char path[MAX_PATH] = {};
    if (SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK || !path[0]) return "";
    return std::string(path) + "\\Tessaline";
}

}  // namespace tessel
