// The exported entry of a standalone filter, its selectors and start
// sequence, and the module's load and unload. At load the module only reads
// its block: a block that fails its check is recorded, and every selector
// that would run it says so instead, so a damaged file never takes the host
// down.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <ctime>

#include "contracts/x64_layout.h"
#include "files/embedded_block.h"
#include "run/entry_support.h"
#include "run/host_interface.h"
#include "run/run_driver.h"
#include "run/selector_entry.h"
#include "standalone/filter_block.h"
#include "standalone/standalone_dialog.h"
#include "standalone/standalone_module.h"
#include "standalone/standalone_settings.h"
#include "ui/module_load.h"
#include "ui/preview_window.h"

namespace tessel {

StandaloneModule standalone;

}  // namespace tessel

using namespace tessel;

namespace {

constexpr char kClassMissingText[] = "The preview class could not be registered: the dialog cannot open.";
constexpr size_t kFolderLimit = 250;
constexpr int32_t kStandalonePreviewLimitMs = 2000;

// Read once at load; static, since the record is too large for the loader's stack.
EmbeddedFilter embedded;

// The filter of the block as the shared run driver and preview read it: the
// whole image is always the area, the one coordinate is entry 0, and the
// selector, which a standalone does not show, reads 0.
void takeFilter(StandaloneModule& m) {
    FilterState& filter = m.filter;
    filter.definition = embedded.definition;
    FilterDefinition& def = filter.definition;
    def.runOptions &= ~(kOptionFonlysel | kOptionOutsidesel);
    if (def.coordinateCount > 1) def.coordinateCount = 1;
    if (def.coordinateCount < 0) def.coordinateCount = 0;
    def.controls[kSelectorSlot].enabled = 0;
    def.controls[checkBoxSlot(3)].enabled = 0;
    for (uint32_t& colour : filter.settings.colours) colour = 0;
    for (int k = 0; k < kColourCount; ++k) filter.settings.colours[k] = embedded.colours[k];
    filter.customCoordinates[0] = embedded.coordinate;
    filter.currentCoordinate = 0;
    filter.definitionReady = true;
    filter.compiledOk = true;
    std::snprintf(m.settingsKey, sizeof m.settingsKey, kSettingsKeyFormat, def.groupName, def.filterName);
}

// The block, when it is sound and of this module's kind: a 64-bit block
// whose code was made for another convention or run-context layout than
// this module's is refused as a damaged one is.
bool readOwnBlock() {
#ifdef TESSEL_NATIVE_X64
    return decodeBlock64(embeddedFilterBlock64.bytes, embedded, embedded.definition.x64Code, kPlatformAbi,
                         thisBuildLayout());
#else
    return decodeBlock(embeddedFilterBlock, embedded);
#endif
}

void connect(StandaloneModule& m) {
    m.ui.instance = m.instance;
    m.ui.host = &m.host;
    m.ui.context = &m.context;
    m.ui.filter = &m.filter;
    m.ui.runMessages = &m.runMessages;
    m.ui.standalone = true;
    m.context.previewLimitMs = kStandalonePreviewLimitMs;
    m.context.standaloneRules = true;
}

// Process attach runs under the loader lock: no message box here.
void attach(HINSTANCE instance) {
    StandaloneModule& m = standalone;
    m.instance = instance;
    connect(m);
    m.classMissing = RegisterPreviewClass(instance) == 0;
    m.blockValid = readOwnBlock();
    if (m.blockValid) takeFilter(m);
}

std::string moduleFolder(HINSTANCE instance) {
    char path[MAX_PATH] = {};
    DWORD n = GetModuleFileNameA(instance, path, sizeof path);
    std::string folder(path, n < sizeof path ? n : 0);
    size_t slash = folder.find_last_of('\\');
    folder.resize(slash == std::string::npos ? 0 : slash);
    if (folder.size() > kFolderLimit) folder.resize(kFolderLimit);
    return folder;
}

void reportInvalid(HWND owner) { MessageBoxA(owner, kInvalidFilterText, kInvalidFilterCaption, MB_OK | MB_ICONSTOP); }

int16_t start(FilterRecord& record) {
    StandaloneModule& m = standalone;
    HWND owner = hostWindow(record);
    m.owner.setHost(owner);
    if (!m.blockValid) {
        reportInvalid(owner);
        return filterBadParameters;
    }
    if (!m.keyReady) {
        m.folder = moduleFolder(m.instance);
        m.keyReady = prepareSettingsKey(m.settingsKey);
    }
    beginRunState(m.context, record, static_cast<uint32_t>(std::time(nullptr)));
    m.ui.fitScale = 32;
    m.context.previewScale = 32;
    if (m.classMissing) {
        MessageBoxA(owner, kClassMissingText, kInvalidFilterCaption, MB_OK | MB_ICONSTOP);
        return userCanceledErr;
    }
    INT_PTR chosen = openStandaloneDialog(m, owner, m.parametersRequested);
    if (chosen != 1) return userCanceledErr;
    m.context.previewScale = 1;
    int16_t result = applyFilter(m.host, m.context, m.filter, m.runMessages);
    // A filter that faulted has left the image half done: the host undoes it.
    return result == kRunFaulted ? userCanceledErr : result;
}

void about() {
    if (standalone.blockValid)
        showStandaloneAbout(standalone, nullptr);
    else
        reportInvalid(nullptr);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    return handleModuleLoad(instance, reason, attach);
}

extern "C" __declspec(dllexport) void ENTRYPOINT(int16_t selector, FilterRecord* record, intptr_t* data,
                                                 int16_t* result) {
    static const ModuleSelectors selectors{&standalone.host, &standalone.parametersRequested, about, start};
    dispatchSelector(selectors, selector, record, data, result);
}
