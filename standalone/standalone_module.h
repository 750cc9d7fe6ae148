// The standalone's module-wide state: what lives while the host keeps the
// module loaded. Its filter comes from the module's own block, read once at
// load; its settings live under a registry key of the filter's own.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "contracts/filter_definition.h"
#include "contracts/run_context.h"
#include "run/host_link.h"
#include "ui/ui_session.h"
#include "ui/win32_messages.h"

namespace tessel {

constexpr char kInvalidFilterText[] = "Not a valid Tessaline filter! Cannot execute!";
constexpr char kInvalidFilterCaption[] = "Severe error";
constexpr char kSettingsKeyFormat[] = "Software\\Dravik-Tessel\\%s\\%s";

struct StandaloneModule {
    HINSTANCE instance = nullptr;
    bool parametersRequested = false;
    HostLink host;
    RunContext context;
    FilterState filter;  // the block's filter; customCoordinates[0] is its one coordinate
    bool blockValid = false;
    bool classMissing = false;
    char settingsKey[280] = {};
    bool keyReady = false;  // the settings key has been opened once
    std::string folder;     // the plug-in file's folder, for the help file
    OwnerWindow owner;
    Win32RunMessages runMessages{owner};
    UiSession ui;
};

extern StandaloneModule standalone;

}  // namespace tessel
