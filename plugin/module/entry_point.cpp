// The exported entry of the plug-in, its selectors and the start sequence,
// and the module's load and unload.
#include <windows.h>

#include <cstdint>
#include <ctime>

#include "files/settings.h"
#include "module/plugin_module.h"
#include "run/entry_support.h"
#include "run/host_interface.h"
#include "run/run_driver.h"
#include "run/selector_entry.h"
#include "ui/colour_about.h"
#include "ui/line_edit.h"
#include "ui/main_dialog.h"
#include "ui/module_load.h"
#include "ui/preview_window.h"

using namespace tessel;

namespace {

constexpr char kClassesMissingText[] = "The dialog classes could not be registered: the dialog cannot open.";

// Process attach runs under the loader lock: no message box here, and
// nothing that loads other modules beyond what the classes need.
void attach(HINSTANCE instance) {
    plugin.reset();
    plugin.instance = instance;
    plugin.connect();
    bool stale = false;
    ATOM preview = RegisterPreviewClass(instance);
    ATOM lineEdit = RegisterLineEdit(instance, stale);
    plugin.lineEditStale = stale;
    plugin.classesMissing = preview == 0 || lineEdit == 0;
}

// What attach could not say, said at the first selector that may show a box.
void reportLoadProblems() {
    if (plugin.lineEditStale)
        MessageBoxA(nullptr, kCannotUnregisterText, kCannotUnregisterCaption, MB_OK | MB_ICONEXCLAMATION);
    plugin.lineEditStale = false;
}

int16_t start(FilterRecord& record) {
    HWND owner = hostWindow(record);
    plugin.owner.setHost(owner);
    if (!plugin.store) {
        plugin.store = openDefaultSettingsStore();
        plugin.connect();
    }
    if (plugin.library.pluginDirectory.empty()) plugin.library.pluginDirectory = pluginDirectory();
    if (plugin.library.userDataDirectory.empty()) plugin.library.userDataDirectory = userDataDirectory();
    StartUp(plugin.library);
    beginRunState(plugin.context, record, static_cast<uint32_t>(std::time(nullptr)));
    plugin.ui.fitScale = 32;
    plugin.context.previewScale = record.samplingSupport ? 32 : 1;
    if (plugin.classesMissing) {
        MessageBoxA(owner, kClassesMissingText, "Tessaline Error", MB_OK | MB_ICONSTOP);
        return userCanceledErr;
    }
    INT_PTR chosen = openMainDialog(plugin.ui, owner, plugin.parametersRequested);
    if (chosen != 1) return userCanceledErr;
    plugin.context.previewScale = 1;
    int16_t result = applyFilter(plugin.host, plugin.context, plugin.filter, plugin.runMessages);
    // A filter that faulted has left the image half done: the host undoes it.
    return result == kRunFaulted ? userCanceledErr : result;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    return handleModuleLoad(instance, reason, attach);
}

extern "C" __declspec(dllexport) void ENTRYPOINT(int16_t selector, FilterRecord* record, intptr_t* data,
                                                 int16_t* result) {
    static const ModuleSelectors selectors{&plugin.host, &plugin.parametersRequested, [] { showAbout(nullptr); },
                                           start};
    plugin.data = data;
    reportLoadProblems();
    dispatchSelector(selectors, selector, record, data, result);
}
