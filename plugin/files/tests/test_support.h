// Shared helpers of the library tests: temporary directories, the settings
// backends under test, scripted prompts and the fixture files.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "contracts/filter_definition.h"
#include "files/library_context.h"
#include "files/settings_store.h"
#include "files/user_prompts.h"

namespace tessel::testing {

// A fresh directory, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return joinPath(path_, name); }

private:
    std::string path_;
};

// The backends every library test runs over: "file" everywhere, "registry"
// in the Windows build (a test key of its own below HKEY_CURRENT_USER).
std::vector<std::string> backendNames();
std::string backendLabel(const ::testing::TestParamInfo<std::string>& info);

// A store with both keys present and empty; cleans up after itself.
class TestStore {
public:
    TestStore(const std::string& backend, const TempDir& dir);
    ~TestStore();
    SettingsStore& store() { return *store_; }
    // Removes both keys (as on a machine where nothing was installed).
    void removeKeys();
    // A second store over the same settings, as another process has it.
    std::unique_ptr<SettingsStore> another() const;

private:
    std::string backend_;
    std::unique_ptr<SettingsStore> store_;
};

// Answers questions and file dialogs from scripts; records what was shown.
class ScriptedPrompts : public UserPrompts {
public:
    void errorBox(const std::string& text) override { errors.push_back(text); }
    bool askYesNo(const std::string& text) override;
    bool chooseExportFile(const std::string& initialDirectory, int& typeIndex, std::string& path) override;
    bool chooseImportFile(int& typeIndex, std::string& path) override;

    std::vector<std::string> errors;
    std::vector<std::string> questions;
    std::deque<bool> answers;  // for askYesNo; No when empty
    std::string chosenPath;    // empty: the dialog is cancelled
    int chosenType = 1;        // the type the user picks
    std::string seenInitialDirectory;
};

// A context over a store, with a plug-in directory and started up.
struct TestLibrary {
    TestLibrary(const std::string& backend);
    TempDir dir;
    TestStore store;
    ScriptedPrompts prompts;
    LibraryContext context;
};

std::string fixture(const std::string& name);
std::vector<uint8_t> readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
void writeText(const std::string& path, const std::string& text);

// A value of a key, for checks; empty when it is missing.
std::vector<uint8_t> valueOf(SettingsStore& store, KeyId key, const std::string& name, uint32_t* type = nullptr);
void putValue(SettingsStore& store, KeyId key, const std::string& name, uint32_t type,
              const std::vector<uint8_t>& data);
void putText(SettingsStore& store, KeyId key, const std::string& name, const std::string& text);
void putDword(SettingsStore& store, KeyId key, const std::string& name, uint32_t value);

// Takes every temporary name the safe writer could use for target, so that
// the next write to it fails before the target is touched.
void blockTemporaryFiles(const std::string& target);

// Compiles the definition's source; true when it compiled.
bool compileSource(FilterState& state, const char* source);

}  // namespace tessel::testing
