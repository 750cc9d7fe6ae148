// The settings store in the Windows registry, below HKEY_CURRENT_USER.
#pragma once

#include <string>

#include "files/settings_store.h"

namespace tessel {

class RegistrySettingsStore : public SettingsStore {
public:
    // basePath is the settings key below HKEY_CURRENT_USER; tests use a key of their own.
    explicit RegistrySettingsStore(std::string basePath = kSettingsKeyPath) : basePath_(std::move(basePath)) {}

    std::unique_ptr<SettingsKey> open(KeyId key) override;
    int createKeys() override;
    std::string lastError() const override { return error_; }
    std::string location() const override { return "HKEY_CURRENT_USER\\" + basePath_; }
    std::string realFile() const override { return ""; }

    // Removes the settings key and its "Filters" subkey (tests clean up with it).
    int deleteKeys();

private:
    std::string keyPath(KeyId key) const;
    std::string basePath_;
    std::string error_;
};

}  // namespace tessel
