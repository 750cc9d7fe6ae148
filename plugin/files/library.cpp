#include "files/library.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unordered_set>

#include "contracts/byte_order.h"
#include "files/code_check.h"
#include "files/definition_file.h"
#include "files/platform/safe_file.h"
#include "files/reg_file_format.h"
#include "files/settings.h"
#include "files/store_journal.h"

namespace tessel {
namespace {

constexpr size_t kIndexReadSize = 127;
constexpr size_t kIndexStoreReadSize = 255;
constexpr size_t kSettingsReadSize = 255;
constexpr size_t kListNameBuffer = 255;
// How often a new module's number moves on when its file appears meanwhile.
constexpr int kModuleNameAttempts = 1000;

// Writes a module file; true written, false failed (error says why).
bool writeModule(const std::string& path, WriteMode mode, const FilterDefinition& def, std::string& error) {
    std::vector<uint8_t> bytes = encodeDefinitionFile(DefinitionFileKind::Module, def);
    return writeFileSafely(path, bytes.data(), bytes.size(), mode, error);
}

// The file name an index value holds, when it is a string naming a plain file.
bool indexFileName(SettingsKey& key, const std::string& name, size_t maxSize, std::string& fileName) {
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (readLimitedValue(key, name, maxSize, type, data) != 0 || type != kTypeString) return false;
    fileName = valueText(data);
    return true;
}

// True when an entry other than `name` names the module file fileName: a
// library edited by hand may list one file twice, and each entry keeps it.
bool namedByAnotherEntry(SettingsKey& key, const std::string& name, const std::string& fileName) {
    std::string other, otherFile;
    for (uint32_t index = 0; key.enumerate(index, other) == 0; ++index) {
        if (sameName(other, name)) continue;
        if (other.compare(0, kSettingsPrefixMatch, kSettingsValuePrefix, kSettingsPrefixMatch) == 0) continue;
        if (indexFileName(key, other, kIndexStoreReadSize, otherFile) && sameName(otherFile, fileName)) return true;
    }
    return false;
}

// What the user is told when a library module's code is not what its text
// compiles to; the file is left as it is.
std::string codeWarningFor(const std::string& name, LoadedCode code) {
    std::string text = "The code stored for filter '" + name + "' is not what its source text compiles to";
    return text + (code == LoadedCode::Recompiled ? ";\nit was compiled again from the source."
                                                  : ",\nand the source does not compile; please correct it.");
}

std::string moduleFileName(uint32_t number) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, kModuleNameFormat, static_cast<unsigned>(number));
    return buffer;
}

// "ModuleCount" as stored now (another process may have raised it since
// start-up), else the count start-up found.
uint32_t storedModuleCount(SettingsKey& settingsKey, uint32_t fallback) {
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (settingsKey.read("ModuleCount", type, data) != 0 || type != kTypeDword || data.size() != 4) return fallback;
    return loadLe32(data.data());
}

// The first number from `from` on whose file name neither exists in the
// module directory nor is named by an entry (whose module may be missing).
uint32_t firstFreeModuleNumber(const LibraryContext& context, SettingsKey& key, uint32_t from) {
    std::unordered_set<std::string> named;
    std::string name, fileName;
    for (uint32_t index = 0; key.enumerate(index, name) == 0; ++index)
        if (indexFileName(key, name, kIndexStoreReadSize, fileName)) named.insert(foldedName(fileName));
    uint32_t number = from == 0 ? 1 : from;
    for (;; ++number) {
        std::string candidate = moduleFileName(number);
        // A folder that cannot be looked into fails at the write, with its reason.
        if (!named.count(foldedName(candidate)) && fileIsMissing(joinPath(context.moduleDirectory, candidate)))
            return number;
    }
}

}  // namespace

bool isBlank(const char* text) {
    for (; *text; ++text)
        if (!std::strchr("\t\n\v\f\r ", *text)) return false;
    return true;
}

bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

void ListFilters(LibraryContext& context, std::vector<std::string>& list) {
    auto key = context.store->open(KeyId::Filters);
    if (!key) return;
    std::string name;
    for (uint32_t index = 0; key->enumerate(index, name) == 0; ++index) {
        if (name.size() >= kListNameBuffer) continue;  // longer than any name the dialog can show
        if (name.compare(0, kSettingsPrefixMatch, kSettingsValuePrefix, kSettingsPrefixMatch) == 0) continue;
        list.push_back(name);
    }
}

int readModuleFile(const std::string& path, FilterState& state, CodeTrust trust, LoadedCode& loaded) {
    loaded = LoadedCode::Stored;
    std::vector<uint8_t> bytes;
    if (!readFileBytes(path, kMaxDefinitionFileSize, bytes)) return 1;
    FilterDefinition& def = state.definition;
    DecodedCode code;
    DecodeStatus status = decodeDefinitionFile(DefinitionFileKind::Module, bytes.data(), bytes.size(), def,
                                               state.customCoordinates, code);
    if (status == kDecodeForeign) {
        resetDefinition(def, state.customCoordinates);
        def.colourCount = 6;
        def.coordinateCount = 1;
        return 3;
    }
    if (status == kDecodeUnusable) return 2;
    bool runnable = false;
    loaded = loadCheckedCode(def, code, trust == CodeTrust::Library, runnable);
    if (loaded == LoadedCode::Refused) return 2;
    state.definitionReady = true;
    // A 64-bit build that cannot compile the text ("mcx86") loads it as not compiled.
    state.compiledOk = runnable;
    return 0;
}

bool lockForWriting(LibraryContext& context, LibraryLock& lock) {
    if (context.writeLockWaitMs < 0) return true;
    std::string error;
    if (lock.acquire(libraryLockPath(context), LockKind::Exclusive, error, context.writeLockWaitMs)) return true;
    context.lastError = error;
    if (context.prompts) context.prompts->errorBox(kLibraryBusyMessage);
    return false;
}

std::string libraryLockPath(const LibraryContext& context) {
    std::string settingsFile = context.store->realFile();
    return settingsFile.empty() ? joinPath(context.moduleDirectory, kRegistryLockFile) : settingsFile + ".lock";
}

void removeLibraryLeftovers(const LibraryContext& context) {
    removeLeftoverTemporaries(context.moduleDirectory, [](const std::string& base) {
        return base.size() > 4 && sameName(base.substr(base.size() - 4), ".tsm");
    });
    std::string settingsFile = context.store->realFile();
    if (settingsFile.empty()) {
        rollBackInterruptedStore(context);
        return;
    }
    std::filesystem::path file(settingsFile);
    std::string settingsName = file.filename().string();
    removeLeftoverTemporaries(file.parent_path().string(),
                              [&](const std::string& base) { return base == settingsName; });
}

std::string modulePathOf(LibraryContext& context, const std::string& name) {
    auto key = context.store->open(KeyId::Filters);
    std::string fileName;
    if (!key || !indexFileName(*key, name, kIndexReadSize, fileName) || !isPlainFileName(fileName)) return "";
    return joinPath(context.moduleDirectory, fileName);
}

int LoadFilter(LibraryContext& context, FilterState& state, const std::string& name, bool withSettings) {
    auto key = context.store->open(KeyId::Filters);
    if (!key) return 1;
    FilterDefinition& def = state.definition;
    std::memset(def.sourceText, 0, sizeof def.sourceText);
    resetDefinition(def, state.customCoordinates);
    state.definitionReady = false;
    state.compiledOk = false;

    std::string fileName;
    if (!indexFileName(*key, name, kIndexReadSize, fileName)) return 1;
    int result = 2;
    // An index value that names no plain file in the module directory is not followed.
    if (isPlainFileName(fileName)) {
        LoadedCode code = LoadedCode::Stored;
        int read = readModuleFile(joinPath(context.moduleDirectory, fileName), state, CodeTrust::Library, code);
        if (code != LoadedCode::Stored && context.prompts) context.prompts->errorBox(codeWarningFor(name, code));
        if (read == 0 || read == 2) {
            // Ready or not, the entry whose text was read is now the one shown.
            std::snprintf(state.currentFilterName, sizeof state.currentFilterName, "%s", name.c_str());
        }
        if (read == 0) result = 0;
    }
    if (withSettings) {
        uint32_t type = 0;
        std::vector<uint8_t> data;
        if (readLimitedValue(*key, kSettingsValuePrefix + name, kSettingsReadSize, type, data) == 0 &&
            data.size() == sizeof(FilterSettings)) {
            std::memcpy(state.settings.ControlValues, data.data(), sizeof state.settings.ControlValues);
            std::memcpy(state.settings.colours, data.data() + sizeof state.settings.ControlValues,
                        sizeof state.settings.colours);
        } else {
            SharedRandom unseeded;
            applyDefaults(def, state.settings, context.random ? *context.random : unseeded);
        }
    }
    return result;
}

int StoreFilter(LibraryContext& context, const FilterState& state, const std::string& name) {
    context.lastError.clear();
    LibraryLock lock;
    if (!lockForWriting(context, lock)) return 2;
    // A store cut off earlier is undone before this one records its own.
    bool inTurn = context.store->realFile().empty();
    if (inTurn && rollBackInterruptedStore(context) != 0) {
        context.lastError = context.store->lastError();
        if (context.prompts) context.prompts->errorBox(kSettingsWriteFailedMessage);
        return 2;
    }
    auto key = context.store->open(KeyId::Filters);
    if (!key) return 1;
    auto report = [&](const char* message, const std::string& why) {
        context.lastError = why;
        if (context.prompts) context.prompts->errorBox(message);
        return 2;
    };
    std::string fileName, error;
    // An entry stored before leaves its module file only once the new one is
    // listed, unless another entry names that file too.
    std::string oldFile;
    if (indexFileName(*key, name, kIndexStoreReadSize, fileName) && !isBlank(fileName.c_str()) &&
        isPlainFileName(fileName) && !namedByAnotherEntry(*key, name, fileName))
        oldFile = fileName;

    // The module goes in place under a number that no file and no entry
    // uses, before anything lists it; a module that appears meanwhile is
    // never overwritten.
    auto settingsKey = context.store->open(KeyId::Settings);
    if (!settingsKey) return report(kSettingsWriteFailedMessage, context.store->lastError());
    uint32_t number = firstFreeModuleNumber(context, *key, storedModuleCount(*settingsKey, context.moduleCount));
    std::string path;
    for (int attempt = 0;; ++attempt, ++number) {
        fileName = moduleFileName(number);
        path = joinPath(context.moduleDirectory, fileName);
        if (writeModule(path, WriteMode::CreateNew, state.definition, error)) break;
        if (attempt == kModuleNameAttempts || fileIsMissing(path)) return report(kWriteFailedMessage, error);
    }
    // Then the raised count, and the filter's settings with its index value
    // in one change: cut off anywhere before that, the library still holds
    // the old filter whole (settings value and module), after it the new one.
    // A store that writes them in turn (the registry) first journals what
    // they held, and the next writer under the lock puts that back when the
    // journal is still there; it goes once both are written.
    uint32_t next = number + 1;
    uint8_t count[4];
    storeLe32(count, next);
    const uint8_t* settings = reinterpret_cast<const uint8_t*>(&state.settings);
    std::vector<SettingsValue> entry = {
        {kSettingsValuePrefix + name, kTypeBinary, std::vector<uint8_t>(settings, settings + sizeof state.settings)},
        {name, kTypeString, std::vector<uint8_t>(fileName.c_str(), fileName.c_str() + fileName.size() + 1)},
    };
    if (settingsKey->write("ModuleCount", kTypeDword, count, sizeof count) != 0 ||
        (inTurn && writeStoreJournal(*settingsKey, *key, name, fileName) != 0)) {
        std::string why = context.store->lastError();
        std::remove(path.c_str());
        return report(kSettingsWriteFailedMessage, why);
    }
    if (key->writeTogether(entry) != 0 || (inTurn && settingsKey->remove(kStoreJournalValue) != 0)) {
        std::string why = context.store->lastError();
        // Undone now, or by the next writer when even that fails.
        if (inTurn)
            rollBackInterruptedStore(context);
        else
            std::remove(path.c_str());
        return report(kSettingsWriteFailedMessage, why);
    }
    context.moduleCount = next;
    if (!oldFile.empty()) std::remove(joinPath(context.moduleDirectory, oldFile).c_str());
    return 0;
}

int DeleteFilter(LibraryContext& context, const std::string& name) {
    context.lastError.clear();
    LibraryLock lock;
    if (!lockForWriting(context, lock)) return 2;
    if (context.store->realFile().empty() && rollBackInterruptedStore(context) != 0) {
        context.lastError = context.store->lastError();
        return 2;
    }
    auto key = context.store->open(KeyId::Filters);
    if (!key) return 1;
    std::string fileName;
    bool named = indexFileName(*key, name, kIndexReadSize, fileName);
    if (!named) {
        uint32_t type = 0;
        std::vector<uint8_t> data;
        if (key->read(name, type, data) != 0) return 1;
    }
    // The entry goes first: a module without an entry is harmless, an entry
    // without its module is not.
    if (key->remove(name) != 0) {
        context.lastError = context.store->lastError();
        return 2;
    }
    if (named && isPlainFileName(fileName) && !namedByAnotherEntry(*key, name, fileName))
        std::remove(joinPath(context.moduleDirectory, fileName).c_str());
    return 0;
}

}  // namespace tessel
