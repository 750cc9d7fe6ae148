/*
 * Sets up the common controls before attach registers the module's classes, and removes the
 * preview class at process detach; thread notifications do nothing.
 */
#include "ui/module_load.h"

#include <commctrl.h>

#include "ui/preview_window.h"

namespace tessel {

BOOL handleModuleLoad(HINSTANCE instance, DWORD reason, void (*attach)(HINSTANCE instance)) {
    if (reason == DLL_PROCESS_ATTACH) {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
        attach(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        UnregisterPreviewClass(instance);
    }
    return TRUE;
}

}  // namespace tessel
