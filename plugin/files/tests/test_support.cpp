#include "files/tests/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "compiler/compile_driver.h"
#include "files/platform/safe_file.h"
#include "files/settings.h"
#include "files/settings_file_store.h"
#ifdef _WIN32
#include <process.h>

#include "files/settings_registry_win32.h"
#else
#include <unistd.h>
#endif

namespace tessel::testing {
namespace {

int processId() {
#ifdef _WIN32
    return _getpid();
#else
    return static_cast<int>(getpid());
#endif
}

#ifdef _WIN32
std::string registryTestKey() { return "Software\\Dravik\\TessalineTest" + std::to_string(processId()); }
#endif

class QuietSink : public CompilerMessageSink {
public:
    void clearList() override {}
    void addListLine(const CompileMessage&) override {}
    void showErrorBox(const std::string&, int, int) override {}
};

}  // namespace

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::filesystem::path base = std::filesystem::temp_directory_path();
    path_ = (base / ("tessel-test-" + std::to_string(processId()) + "-" + std::to_string(counter++))).string();
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string backendLabel(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

std::vector<std::string> backendNames() {
#ifdef _WIN32
    return {"file", "registry"};
#else
    return {"file"};
#endif
}

TestStore::TestStore(const std::string& backend, const TempDir& dir) : backend_(backend) {
#ifdef _WIN32
    if (backend == "registry") {
        auto registry = std::make_unique<RegistrySettingsStore>(registryTestKey());
        registry->deleteKeys();
        store_ = std::move(registry);
    }
#endif
    if (!store_) store_ = std::make_unique<FileSettingsStore>(dir.file("settings.reg"));
    EXPECT_EQ(store_->createKeys(), 1) << store_->lastError();
}

void TestStore::removeKeys() {
#ifdef _WIN32
    if (backend_ == "registry") {
        static_cast<RegistrySettingsStore&>(*store_).deleteKeys();
        return;
    }
#endif
    std::remove(store_->location().c_str());
}

std::unique_ptr<SettingsStore> TestStore::another() const {
#ifdef _WIN32
    if (backend_ == "registry") return std::make_unique<RegistrySettingsStore>(registryTestKey());
#endif
    return std::make_unique<FileSettingsStore>(store_->location());
}

TestStore::~TestStore() { removeKeys(); }

bool ScriptedPrompts::askYesNo(const std::string& text) {
    questions.push_back(text);
    if (answers.empty()) return false;
    bool answer = answers.front();
    answers.pop_front();
    return answer;
}

bool ScriptedPrompts::chooseExportFile(const std::string& initialDirectory, int& typeIndex, std::string& path) {
    seenInitialDirectory = initialDirectory;
    if (chosenPath.empty()) return false;
    typeIndex = chosenType;
    path = chosenPath;
    return true;
}

bool ScriptedPrompts::chooseImportFile(int& typeIndex, std::string& path) {
    if (chosenPath.empty()) return false;
    typeIndex = chosenType;
    path = chosenPath;
    return true;
}

TestLibrary::TestLibrary(const std::string& backend) : store(backend, dir) {
    context.store = &store.store();
    context.prompts = &prompts;
    context.pluginDirectory = dir.path();
    StartUp(context);
}

std::string fixture(const std::string& name) { return std::string(TESSEL_FIXTURES) + "/" + name; }

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void writeText(const std::string& path, const std::string& text) {
    writeBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> valueOf(SettingsStore& store, KeyId key, const std::string& name, uint32_t* type) {
    auto k = store.open(key);
    std::vector<uint8_t> data;
    uint32_t t = 0;
    if (!k || k->read(name, t, data) != 0) return {};
    if (type) *type = t;
    return data;
}

void putValue(SettingsStore& store, KeyId key, const std::string& name, uint32_t type,
              const std::vector<uint8_t>& data) {
    auto k = store.open(key);
    ASSERT_TRUE(k) << store.lastError();
    ASSERT_EQ(k->write(name, type, data.data(), data.size()), 0) << store.lastError();
}

void putText(SettingsStore& store, KeyId key, const std::string& name, const std::string& text) {
    std::vector<uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    putValue(store, key, name, kTypeString, data);
}

void putDword(SettingsStore& store, KeyId key, const std::string& name, uint32_t value) {
    putValue(store, key, name, kTypeDword,
             {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
              static_cast<uint8_t>(value >> 24)});
}

void blockTemporaryFiles(const std::string& target) {
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt)
        std::filesystem::create_directory(temporaryPathFor(target, attempt));
}

bool compileSource(FilterState& state, const char* source) {
    std::memset(state.definition.sourceText, 0, sizeof state.definition.sourceText);
    std::snprintf(state.definition.sourceText, sizeof state.definition.sourceText, "%s", source);
    QuietSink sink;
    return CompileFilter(state, sink) == 0;
}

}  // namespace tessel::testing
