/*
 * Gives tests a private plug-in library on disk and drives the built module against it.
 * TestLibrary publishes its directory through environment variables and fills it by compiling and
 * storing filters, so it is constructed before the module's entry point is called. LoadedPlugin
 * keeps one data word across selector calls, and the window helpers let a test poll for dialogs
 * and read their text.
 */
#include "module/tests/plugin_file.h"

#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "compiler/compile_driver.h"
#include "files/library.h"
#include "files/settings.h"

namespace tessel::testing {
namespace {

// Drops list output but turns an error box into a test failure, so a source that does not compile
// shows its message.
class SilentCompile : public CompilerMessageSink {
public:
    void clearList() override {}
    void addListLine(const CompileMessage&) override {}
    void showErrorBox(const std::string& text, int, int) override { ADD_FAILURE() << "compile error: " << text; }
};

}  // namespace

const char* pluginFile() { return TESSEL_PLUGIN_FILE; }

PluginData::PluginData() : module_(LoadLibraryExA(pluginFile(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}

PluginData::~PluginData() {
    if (module_) FreeLibrary(module_);
}

TestLibrary::TestLibrary() {
    static int counter = 0;
    std::filesystem::path base = std::filesystem::temp_directory_path();
    // Process ID plus counter keep libraries apart, both within one run and between runs side by
    // side.
    directory_ =
        (base / ("tessel-plugin-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++))).string();
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
    std::string settings = joinPath(directory_, "settings.reg");
    SetEnvironmentVariableA("TESSALINE_SETTINGS", settings.c_str());
    SetEnvironmentVariableA("TESSALINE_HOME", directory_.c_str());
    // The C runtime keeps its own copy of the environment, which SetEnvironmentVariableA does not
    // update; setting both makes getenv agree with the Windows call.
    _putenv_s("TESSALINE_SETTINGS", settings.c_str());
    _putenv_s("TESSALINE_HOME", directory_.c_str());
    store_ = std::make_unique<FileSettingsStore>(settings);
    store_->createKeys();
    context_.store = store_.get();
    context_.pluginDirectory = directory_;
    StartUp(context_);
}

TestLibrary::~TestLibrary() {
    std::error_code ec;
    // The error_code form does not throw, so a file still in use cannot end the test run from a
    // destructor.
    std::filesystem::remove_all(directory_, ec);
}

void TestLibrary::add(const std::string& name, const std::string& source,
                      const std::function<void(FilterState&)>& shape) {
    auto state = std::make_unique<FilterState>();
    resetDefinition(state->definition, state->customCoordinates);
    std::strncpy(state->definition.sourceText, source.c_str(), kSourceTextSize - 1);
    SilentCompile sink;
    ASSERT_EQ(CompileFilter(*state, sink), 0) << source;
    // Runs after compiling, so changes made here are stored but not compiled again.
    if (shape) shape(*state);
    ASSERT_EQ(StoreFilter(context_, *state, name), 0);
}

void TestLibrary::setCurrentFilter(const std::string& name) {
    FilterSettings settings;
    MainDialogFields fields;
    fields.filterListText = name;
    auto key = store_->open(KeyId::Settings);
    ASSERT_TRUE(key);
    // The size counts the closing zero: "Invert" is written as 7 bytes.
    ASSERT_EQ(key->write("CurrentFilterName", kTypeString, name.c_str(), name.size() + 1), 0);
}

std::string TestLibrary::readSetting(const char* name) {
    char buffer[256] = {};
    return ReadSetting(context_, name, buffer, sizeof buffer) == 0 ? std::string(buffer) : std::string("<none>");
}

bool TestLibrary::holds(const std::string& name) {
    std::vector<std::string> names;
    ListFilters(context_, names);
    for (const std::string& n : names)
        if (n == name) return true;
    return false;
}

LoadedPlugin::LoadedPlugin() : module_(LoadLibraryA(pluginFile())) {
    if (module_) entry_ = reinterpret_cast<EntryPoint>(reinterpret_cast<void*>(GetProcAddress(module_, "ENTRYPOINT")));
}

LoadedPlugin::~LoadedPlugin() {
    if (module_) FreeLibrary(module_);
}

// Needs loaded() to be true. Presetting the result lets a test see whether the entry point wrote
// to it.
int16_t LoadedPlugin::call(int16_t selector, FilterRecord* record, intptr_t* data, int16_t resultBefore) {
    int16_t result = resultBefore;
    entry_(selector, record, data, &result);
    return result;
}

// Each selector is sent even if an earlier one failed; only the result of selector 3 is kept.
int16_t LoadedPlugin::apply(FilterRecord& record, bool parameters) {
    if (parameters) call(1, &record, &data_);
    call(2, &record, &data_);
    int16_t result = call(3, &record, &data_);
    call(4, &record, &data_);
    call(5, &record, &data_);
    return result;
}

bool haveDisplay() {
    char display[256] = {};
    return GetEnvironmentVariableA("DISPLAY", display, sizeof display) > 0;
}

bool waitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    while (!condition()) {
        // Unsigned subtraction stays right when the tick count wraps. The condition is tested
        // before the clock, so even a zero timeout tests it once.
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(10);
    }
    return true;
}

namespace {

struct CaptionSearch {
    const char* caption;
    bool visible;
    HWND found;
};

BOOL CALLBACK matchCaption(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<CaptionSearch*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId()) return TRUE;
    // Not GetWindowText: it would send a message to the window's thread,
    // which may be the one waiting for this search.
    wchar_t wide[256] = {};
    InternalGetWindowText(window, wide, 256);
    char text[256] = {};
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    if (std::strcmp(text, search->caption) == 0 && (!search->visible || IsWindowVisible(window))) {
        search->found = window;
        // FALSE ends the enumeration at the first match.
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND findWindowByCaption(const char* caption, bool mustBeVisible) {
    CaptionSearch search{caption, mustBeVisible, nullptr};
    EnumWindows(matchCaption, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Text is cut at 511 characters, and a missing control gives an empty string. Unlike the caption
// search, this sends a message, so the dialog's thread must be able to answer.
std::string dialogText(HWND dialog, int id) {
    char text[512] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

}  // namespace tessel::testing
