// The module-wide state of the plug-in: everything that lives while the host
// keeps the module loaded, so that one application of a filter sees what the
// previous one left. One record, one reset.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "contracts/filter_definition.h"
#include "contracts/run_context.h"
#include "files/library_context.h"
#include "files/settings_store.h"
#include "run/host_link.h"
#include "ui/ui_session.h"
#include "ui/win32_messages.h"

namespace tessel {

struct PluginModule {
    HINSTANCE instance = nullptr;
    intptr_t* data = nullptr;          // the host's data word of the last entry call
    bool parametersRequested = false;  // selector 1 since the module was loaded
    HostLink host;                     // the record of the last entry call, the host's kind
    RunContext context;
    FilterState filter;
    std::unique_ptr<SettingsStore> store;
    OwnerWindow owner;
    Win32RunMessages runMessages{owner};
    Win32Prompts prompts{owner};
    LibraryContext library;
    UiSession ui;
    // What module load could not report under the loader lock, for the next selector.
    bool lineEditStale = false;
    bool classesMissing = false;

    // Back to the state of a freshly loaded module (the instance stays).
    void reset();
    // Connects the library and the dialogs to the rest of the record.
    void connect();
};

extern PluginModule plugin;

}  // namespace tessel
