#include "files/settings.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "contracts/byte_order.h"
#include "files/library.h"
#include "files/module_directory.h"
#include "files/store_journal.h"

namespace tessel {
namespace {

constexpr size_t kDirectoryValueSize = 250;
constexpr size_t kCurrentNameSize = 200;
constexpr size_t kListTextLimit = 249;

int writeText(SettingsKey& key, const char* name, const std::string& text) {
    return key.write(name, kTypeString, text.c_str(), text.size() + 1);
}

// A directory value read at start-up: its text when present as a string.
bool readDirectory(SettingsKey& key, const char* name, std::string& directory) {
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (readLimitedValue(key, name, kDirectoryValueSize, type, data) != 0 || type != kTypeString) return false;
    directory = valueText(data);
    return true;
}

// True when start-up has something to write: the settings are missing, or
// one of the directory values.
bool startUpWrites(SettingsKey* key) {
    std::string directory;
    return !key || !readDirectory(*key, "BaseModuleDirectory", directory) ||
           !readDirectory(*key, "TessalineDirectory", directory);
}

}  // namespace

int readLimitedValue(SettingsKey& key, const std::string& name, size_t maxSize, uint32_t& type,
                     std::vector<uint8_t>& data) {
    if (key.read(name, type, data) != 0) return 1;
    return data.size() > maxSize ? 1 : 0;
}

std::string valueText(const std::vector<uint8_t>& data) {
    size_t n = 0;
    while (n < data.size() && data[n] != 0) ++n;
    return std::string(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
}

int ReadSetting(LibraryContext& context, const char* name, char* buffer, size_t size) {
    auto key = context.store->open(KeyId::Settings);
    if (!key || size == 0) return 1;
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (readLimitedValue(*key, name, size, type, data) != 0) return 1;
    // A value that fills the buffer must end in its own NUL to be a usable text.
    if (data.size() == size && data.back() != 0) return 1;
    std::memcpy(buffer, data.data(), data.size());
    if (data.size() < size) buffer[data.size()] = '\0';
    return 0;
}

int WriteSetting(LibraryContext& context, const char* name, const char* text) {
    LibraryLock lock;
    if (!lockForWriting(context, lock)) return 1;
    auto key = context.store->open(KeyId::Settings);
    if (!key) return 1;
    return writeText(*key, name, text);
}

bool ReadCompileWhileTyping(LibraryContext& context) {
    auto key = context.store->open(KeyId::Settings);
    if (!key) return true;
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (key->read(kCompileWhileTypingValue, type, data) != 0 || type != kTypeDword || data.size() != 4) return true;
    return loadLe32(data.data()) != 0;
}

int WriteCompileWhileTyping(LibraryContext& context, bool on) {
    auto key = context.store->open(KeyId::Settings);
    if (!key) return 1;
    uint8_t data[4];
    storeLe32(data, on ? 1u : 0u);
    return key->write(kCompileWhileTypingValue, kTypeDword, data, sizeof data);
}

void StartUp(LibraryContext& context) {
    if (context.startedUp) return;
    context.moduleDirectory = context.pluginDirectory;
    context.helpDirectory = context.pluginDirectory;
    auto key = context.store->open(KeyId::Settings);
    std::string directory, chosen;
    // A first start writes what is missing under the library's lock, as every
    // other writer does; what it read before is read again once it holds it.
    LibraryLock lock;
    if (!context.readOnly && context.writeLockWaitMs >= 0 && startUpWrites(key.get())) {
        if (!key || !readDirectory(*key, "BaseModuleDirectory", directory))
            directory = chosen = chooseModuleDirectory(context);
        context.moduleDirectory = directory;  // where the registry's lock lies
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(libraryLockPath(context)).parent_path(), ec);
        if (!lockForWriting(context, lock)) return;
        key = context.store->open(KeyId::Settings);
    }
    // A plug-in copied into a host's folder by hand starts without settings:
    // it makes them itself, as the command line does; the directory values
    // follow below as for any settings that lack them.
    if (!key && !context.readOnly && context.store->createKeys() >= 0) key = context.store->open(KeyId::Settings);
    if (!key) {
        if (context.prompts) context.prompts->errorBox(kNotInstalledMessage);
        return;
    }
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (key->read("ModuleCount", type, data) == 0 && type == kTypeDword && data.size() == 4)
        context.moduleCount = loadLe32(data.data());

    // Values already stored are not written again: a start-up that finds the
    // settings complete changes nothing, and a read-only one never writes.
    if (readDirectory(*key, "BaseModuleDirectory", directory)) {
        context.moduleDirectory = directory;
    } else {
        context.moduleDirectory = chosen.empty() ? chooseModuleDirectory(context) : chosen;
        if (!context.readOnly) writeText(*key, "BaseModuleDirectory", context.moduleDirectory);
    }

    if (readDirectory(*key, "TessalineDirectory", directory))
        context.helpDirectory = directory;
    else if (!context.readOnly)
        writeText(*key, "TessalineDirectory", context.pluginDirectory);

    // A registry store cut off before its end left its record: it is undone
    // here, under the lock, before anything reads the library.
    uint32_t journalType = 0;
    std::vector<uint8_t> journal;
    if (!context.readOnly && context.store->realFile().empty() &&
        key->read(kStoreJournalValue, journalType, journal) == 0) {
        key.reset();
        if (lock.held() || lockForWriting(context, lock)) rollBackInterruptedStore(context);
    }
    context.startedUp = true;
}

void ReadLastState(LibraryContext& context, FilterSettings& settings, MainDialogFields& dialog) {
    auto key = context.store->open(KeyId::Settings);
    if (!key) return;
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (readLimitedValue(*key, "CurrentFilterName", kCurrentNameSize, type, data) == 0 && type == kTypeString)
        dialog.filterListText = valueText(data);
    if (readLimitedValue(*key, "SliderSettings", sizeof settings.ControlValues, type, data) == 0 &&
        type == kTypeBinary) {
        std::memset(settings.ControlValues, 0, sizeof settings.ControlValues);
        std::memcpy(settings.ControlValues, data.data(), data.size());
    } else {
        std::memset(settings.ControlValues, 0, sizeof settings.ControlValues);
    }
    if (readLimitedValue(*key, "CustomColors", sizeof settings.colours, type, data) == 0 && type == kTypeBinary) {
        std::memset(settings.colours, 0, sizeof settings.colours);
        std::memcpy(settings.colours, data.data(), data.size());
    } else {
        std::memset(settings.colours, 0, sizeof settings.colours);
    }
}

void WriteLastState(LibraryContext& context, const FilterSettings& settings, const MainDialogFields& dialog) {
    LibraryLock lock;
    if (!lockForWriting(context, lock)) return;
    auto key = context.store->open(KeyId::Settings);
    if (!key) return;
    std::string name = dialog.filterListText.substr(0, kListTextLimit);
    writeText(*key, "CurrentFilterName", name);
    key->write("SliderSettings", kTypeBinary, settings.ControlValues, sizeof settings.ControlValues);
    key->write("CustomColors", kTypeBinary, settings.colours, sizeof settings.colours);
    key.reset();
    if (dialog.settingsOwner.empty()) return;
    auto filters = context.store->open(KeyId::Filters);
    if (!filters) return;
    filters->write(kSettingsValuePrefix + dialog.settingsOwner.substr(0, kListTextLimit), kTypeBinary, &settings,
                   sizeof settings);
}

}  // namespace tessel
