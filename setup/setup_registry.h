// The registry as setup and uninst use it: keys below HKEY_CURRENT_USER
// created with their class, string values stored with their terminating
// zero, strings read only up to a size.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace tessel {

constexpr const char* kSetupSettingsKey = "Software\\Dravik\\Tessaline";
constexpr const char* kSetupFiltersKey = "Software\\Dravik\\Tessaline\\Filters";
constexpr const char* kSettingsKeyClass = "Tessel settings";
constexpr const char* kFiltersKeyClass = "Tessel modules";

// "ApplicationPlugin%d": "32" or "64", the kind setup put into host folder n.
inline std::string pluginKindValue(int n) { return "ApplicationPlugin" + std::to_string(n); }

// One open key, closed when destroyed.
class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey() { close(); }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    bool open(const char* path);                          // an existing key, full access
    bool create(const char* path, const char* keyClass);  // created where missing
    void close();
    explicit operator bool() const { return key_ != nullptr; }

    // A REG_SZ value of at most maxBytes bytes (its zero included); false otherwise.
    bool readString(const std::string& name, size_t maxBytes, std::string& text) const;
    // True when a value of that name exists, whatever its type.
    bool hasValue(const std::string& name) const;
    bool writeString(const std::string& name, const std::string& text) const;
    bool writeDword(const std::string& name, DWORD value) const;
    bool removeValue(const std::string& name) const;
    // The names of every value, in the registry's order.
    std::vector<std::string> valueNames() const;

private:
    HKEY key_ = nullptr;
};

}  // namespace tessel
