// Where the module files go when the settings name no module folder yet:
// beside the plug-in, or, when the plug-in's folder cannot be written (a
// paint program under Program Files), under the user's application data.
#pragma once

#include <string>

#include "files/library_context.h"

namespace tessel {

// True when the directory exists or can be made, and a file can be written
// in it: a probe file is created and removed again.
bool directoryIsWritable(const std::string& directory);

// The module folder for settings that name none: pluginDirectory/TSModuls
// when it is writable, else userDataDirectory/TSModuls, else the plug-in's
// directory itself (the modules then fail to store, and say why). A
// read-only context makes and probes nothing: it takes the first of the two
// that already exists.
std::string chooseModuleDirectory(const LibraryContext& context);

}  // namespace tessel
