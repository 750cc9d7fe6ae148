// The persistent settings: typed values under the settings key and its
// "Filters" subkey, in the manner of the Windows registry. Two backends sit
// behind this interface: the registry itself, and one text file in the
// registry's export format for systems without a registry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessel {

// Value types, numbered as the registry numbers them.
enum ValueType : uint32_t {
    kTypeString = 1,  // REG_SZ, stored with its terminating zero
    kTypeBinary = 3,  // REG_BINARY
    kTypeDword = 4,   // REG_DWORD, little-endian
};

enum class KeyId { Settings, Filters };

// The keys as the registry names them below HKEY_CURRENT_USER.
constexpr const char* kSettingsKeyPath = "Software\\Dravik\\Tessaline";
constexpr const char* kFiltersSubkey = "Filters";

struct SettingsValue {
    std::string name;
    uint32_t type;
    std::vector<uint8_t> data;
};

// One open key, closed when destroyed. Value names are compared without
// regard to case. Results: 0 success, 1 failure (no such value, end of the
// enumeration, a write that did not reach the store).
class SettingsKey {
public:
    virtual ~SettingsKey() = default;
    virtual int read(const std::string& name, uint32_t& type, std::vector<uint8_t>& data) = 0;
    virtual int write(const std::string& name, uint32_t type, const void* data, size_t size) = 0;
    // Writes the values as one change where the store can: the settings file
    // is replaced once, so that a cut-off leaves all of them or none. The
    // registry writes them in turn, in the order given.
    virtual int writeTogether(const std::vector<SettingsValue>& values) {
        for (const SettingsValue& v : values)
            if (write(v.name, v.type, v.data.data(), v.data.size()) != 0) return 1;
        return 0;
    }
    // The name of the value at index (0, 1, ...) in the store's order.
    virtual int enumerate(uint32_t index, std::string& name) = 0;
    virtual int remove(const std::string& name) = 0;
};

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // Opens an existing key; null when it is missing or the store is unusable.
    virtual std::unique_ptr<SettingsKey> open(KeyId key) = 0;
    // The installer's part: creates the settings key and its "Filters" subkey
    // where missing. 0 both existed, 1 something was created, -1 failed.
    virtual int createKeys() = 0;
    // Why the last open or write failed, for the user; empty when unknown.
    virtual std::string lastError() const = 0;
    // Where the settings live, for messages ("HKEY_CURRENT_USER\..." or a path).
    virtual std::string location() const = 0;
    // The file that holds the settings, with links followed (where its writes
    // go); empty when the store is no file.
    virtual std::string realFile() const = 0;
};

// The settings store of this platform: the file named by TESSALINE_SETTINGS;
// without it the registry on Windows, elsewhere
// $XDG_CONFIG_HOME/tessaline/settings.reg (~/.config/tessaline/settings.reg).
std::unique_ptr<SettingsStore> openDefaultSettingsStore();

// The plug-in's directory: TESSALINE_HOME; without it the directory of the
// plug-in module on Windows, elsewhere $XDG_DATA_HOME/tessaline
// (~/.local/share/tessaline).
std::string pluginDirectory();

// Tessaline's folder in the user's application data, for the files that
// cannot lie beside the plug-in: %APPDATA%\Tessaline on Windows, elsewhere
// $XDG_DATA_HOME/tessaline (~/.local/share/tessaline). Empty when unknown.
std::string userDataDirectory();

// The separator between a directory and a file name on this platform.
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

}  // namespace tessel
