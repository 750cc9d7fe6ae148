// The built plug-in module, as the tests find and load it.
#pragma once

#include <windows.h>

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

}  // namespace tessel::testing
