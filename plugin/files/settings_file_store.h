// The settings store kept in one text file in the registry's export format,
// so a user can read it and Windows can import it. Every write rereads the
// file, changes one value and replaces the file atomically; a file that
// cannot be parsed is reported with its line number and never overwritten.
#pragma once

#include <string>

#include "files/reg_file_format.h"
#include "files/settings_store.h"

namespace tessel {

// The section names of the two keys in the file.
std::string settingsSectionPath();
std::string filtersSectionPath();

class FileSettingsStore : public SettingsStore {
public:
    explicit FileSettingsStore(std::string path) : path_(std::move(path)) {}

    std::unique_ptr<SettingsKey> open(KeyId key) override;
    int createKeys() override;
    std::string lastError() const override { return error_; }
    std::string location() const override { return path_; }
    std::string realFile() const override;

    // 0 read and parsed; 1 the file is missing or unreadable; 2 it cannot be parsed.
    int load(RegDocument& doc);
    // 0 written; 1 failed, the old file stays as it was.
    int save(const RegDocument& doc);
    void setError(std::string error) { error_ = std::move(error); }

private:
    std::string path_;
    std::string error_;
};

// The default settings file: TESSALINE_SETTINGS, else
// $XDG_CONFIG_HOME/tessaline/settings.reg, else ~/.config/tessaline/settings.reg.
std::string defaultSettingsFilePath();

}  // namespace tessel
