#include "module/plugin_module.h"

namespace tessel {

PluginModule plugin;

void PluginModule::connect() {
    library.store = store.get();
    library.prompts = &prompts;
    library.random = &context.random;
    // The command line changes the library too: each store, delete and
    // last-state write takes its lock, waiting a few seconds for a command.
    library.writeLockWaitMs = 5000;
    ui.instance = instance;
    ui.host = &host;
    ui.context = &context;
    ui.filter = &filter;
    ui.library = &library;
    ui.runMessages = &runMessages;
    ui.prompts = &prompts;
}

void PluginModule::reset() {
    data = nullptr;
    parametersRequested = false;
    host = HostLink{};
    context.reset();
    filter = FilterState{};
    store.reset();
    owner.setHost(nullptr);
    library = LibraryContext{};
    ui.reset();
    lineEditStale = false;
    classesMissing = false;
    connect();
}

}  // namespace tessel
