// The exported entry of the plug-in, its selectors and the start sequence,
// and the module's load and unload.
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <ctime>

#include "colour_about.h"
#include "entry_support.h"
#include "host_interface.h"
#include "host_recognition.h"
#include "line_edit.h"
#include "main_dialog.h"
#include "plugin_module.h"
#include "preview_window.h"
#include "run_driver.h"
#include "settings.h"

using namespace tessel;

namespace {

constexpr char kClassesMissingText[] = "The dialog classes could not be registered: the dialog cannot open.";

// Process attach runs under the loader lock: no message box here, and
// nothing that loads other modules beyond what the classes need.
void attach(HINSTANCE instance) {
    plugin.reset();
    plugin.instance = instance;
    plugin.connect();
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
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
    if (reason == DLL_PROCESS_ATTACH) {
        attach(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        UnregisterPreviewClass(instance);
    }
    return TRUE;
}

extern "C" __declspec(dllexport) void ENTRYPOINT(int16_t selector, FilterRecord* record, intptr_t* data,
                                                 int16_t* result) {
    plugin.host.record = record;
    plugin.data = data;
    if (selector != kAbout && result) *result = 0;
    reportLoadProblems();
    switch (selector) {
    case kAbout: showAbout(nullptr); break;
    case kParameters: plugin.parametersRequested = true; break;
    case kPrepare:
        markPrepared(data);
        break;
    case kStart:
        plugin.host.kind = recogniseHost();
        if (record && result) *result = start(*record);
        break;
    case kContinue:
        plugin.host.kind = recogniseHost();
        break;
    default: break;
    }
}
