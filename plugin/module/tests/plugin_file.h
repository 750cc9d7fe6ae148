// The built plug-in module as the tests load it, and the library it finds:
// a settings file and module directory of the test's own.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "contracts/filter_definition.h"
#include "files/library_context.h"
#include "files/settings_file_store.h"
#include "run/host_interface.h"

namespace tessel::testing {

// The path of tessel.8bf in the build tree.
const char* pluginFile();

// Loads the module as plain data (resources only, no code runs).
class PluginData {
public:
    PluginData();
    ~PluginData();
    PluginData(const PluginData&) = delete;
    PluginData& operator=(const PluginData&) = delete;
    HMODULE handle() const { return module_; }

private:
    HMODULE module_;
};

using EntryPoint = void (*)(int16_t selector, FilterRecord* record, intptr_t* data, int16_t* result);

// A fresh directory with a settings file whose keys exist (the installer's
// part), named to the plug-in through TESSALINE_SETTINGS and TESSALINE_HOME.
// Filters are stored into it as the plug-in stores them.
class TestLibrary {
public:
    TestLibrary();
    ~TestLibrary();
    TestLibrary(const TestLibrary&) = delete;
    TestLibrary& operator=(const TestLibrary&) = delete;

    // Compiles source and stores it as `name`; shape adjusts the controls
    // before it is stored (the settings stored with it are state.settings).
    void add(const std::string& name, const std::string& source,
             const std::function<void(FilterState&)>& shape = nullptr);
    // The last state of the main dialog: the filter list's text.
    void setCurrentFilter(const std::string& name);
    std::string readSetting(const char* name);
    bool holds(const std::string& name);
    LibraryContext& context() { return context_; }
    const std::string& directory() const { return directory_; }

private:
    std::string directory_;
    std::unique_ptr<FileSettingsStore> store_;
    LibraryContext context_;
};

// The module loaded as a host loads it; unloaded (its state gone) when the object goes.
class LoadedPlugin {
public:
    LoadedPlugin();
    ~LoadedPlugin();
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;
    bool loaded() const { return entry_ != nullptr; }
    HMODULE module() const { return module_; }
    // One entry call; result starts as `resultBefore`.
    int16_t call(int16_t selector, FilterRecord* record, intptr_t* data, int16_t resultBefore = 0x1234);
    // Selectors 2, 3, 4 and 5 (after 1 when parameters is true); the start's result.
    int16_t apply(FilterRecord& record, bool parameters);

private:
    HMODULE module_;
    EntryPoint entry_ = nullptr;
    intptr_t data_ = 0;
};

// Whether windows can be made: the dialogs need an X display under Wine
// (Xvfb in the test command).
bool haveDisplay();
#define TESSEL_REQUIRE_DISPLAY() \
    if (!::tessel::testing::haveDisplay()) GTEST_SKIP() << "needs an X display (set DISPLAY, e.g. to an Xvfb server)"

// Polls until the condition holds or the time is up; true when it held.
bool waitUntil(const std::function<bool()>& condition, DWORD timeoutMs = 10000);

// A top-level window of this process with that caption, visible or not.
HWND findWindowByCaption(const char* caption, bool mustBeVisible = true);

// The text of a control of a dialog or message box.
std::string dialogText(HWND dialog, int id);

}  // namespace tessel::testing
