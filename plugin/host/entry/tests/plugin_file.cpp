/*
 * Loads the built plug-in module as data, from a build-time path, for one object's lifetime.
 */
#include "plugin_file.h"

namespace tessel::testing {

const char* pluginFile() { return TESSEL_PLUGIN_FILE; }

PluginData::PluginData() : module_(LoadLibraryExA(pluginFile(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}

PluginData::~PluginData() {
    if (module_) FreeLibrary(module_);
}

}  // namespace tessel::testing
