// The load and unload of a module with dialogs, for DllMain: the common
// controls and the module's own classes at load, the preview class removed
// at unload.
#pragma once

#include <windows.h>

namespace tessel {

// attach registers the module's classes; it runs under the loader lock, so
// it shows no message box and loads nothing beyond what the classes need.
BOOL handleModuleLoad(HINSTANCE instance, DWORD reason, void (*attach)(HINSTANCE instance));

}  // namespace tessel
