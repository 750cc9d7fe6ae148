// The plug-in-wide values of the settings and the library: the store, who is
// told about failures, and what start-up determined.
#pragma once

#include <cstdint>
#include <string>

#include "contracts/shared_random.h"
#include "files/settings_store.h"
#include "files/user_prompts.h"

namespace tessel {

struct LibraryContext {
    SettingsStore* store = nullptr;
    UserPrompts* prompts = nullptr;
    std::string pluginDirectory;  // see pluginDirectory()
    // Where the modules go when the plug-in's directory cannot be written;
    // see userDataDirectory(). Empty: no such fallback.
    std::string userDataDirectory;
    std::string moduleDirectory;  // where the module files lie
    std::string helpDirectory;    // working directory for the help files
    uint32_t moduleCount = 1;     // number of the next new module file
    bool startedUp = false;
    // The generator slider defaults draw from: the run context's, so that
    // defaults and the filter's rnd share one sequence. Without one the
    // defaults come from a generator in its initial state.
    SharedRandom* random = nullptr;
    // Set by commands that only read: start-up then writes no missing value
    // and creates no directory.
    bool readOnly = false;
    // How long a store, a delete and the last-state write wait for the
    // library's exclusive lock (each takes it for its own change); negative:
    // they take none, since the caller holds it (the command line, for its
    // whole command).
    int writeLockWaitMs = -1;
    // Why the last store or delete failed (file or settings error), for the
    // command line; the dialogs show only the fixed message.
    std::string lastError;
};

// directory + separator + file name.
inline std::string joinPath(const std::string& directory, const std::string& name) {
    return directory + kPathSeparator + name;
}

}  // namespace tessel
