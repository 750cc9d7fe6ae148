/*
 * Keeps each named filter as an index value in the Filters key, which maps its name to a file in
 * the module directory, and a second value under a prefixed name for its control values and
 * colours. Loading resolves the name, decodes the module and then takes stored settings or
 * defaults. Storing writes the settings, then a new index entry where one is needed, then the
 * module. File names from the index pass isPlainFileName before they are joined to the directory.
 */
#include "library.h"

#include <cstdio>
#include <cstring>

#include "atomic_file.h"
#include "code_check.h"
#include "definition_file.h"
#include "settings.h"

namespace tessel {
namespace {

constexpr size_t kIndexReadSize = 127;
constexpr size_t kIndexStoreReadSize = 255;
constexpr size_t kSettingsReadSize = 255;
constexpr size_t kListNameBuffer = 255;

// Writes a module or interchange image; 0 written, 1 failed.
int writeDefinition(const std::string& path, DefinitionFileKind kind, const FilterDefinition& def) {
    std::vector<uint8_t> bytes = encodeDefinitionFile(kind, def);
    std::string error;
    return writeFileAtomically(path, bytes.data(), bytes.size(), error);
}

// The file name an index value holds, when it is a string naming a plain file.
bool indexFileName(SettingsKey& key, const std::string& name, size_t maxSize, std::string& fileName) {
    // Only the type and the size limit are checked here; callers test the name itself with
    // isPlainFileName.
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (readLimitedValue(key, name, maxSize, type, data) != 0 || type != kTypeString) return false;
    fileName = valueText(data);
    return true;
}

}  // namespace

bool isBlank(const char* text) {
    // An empty text counts as blank, since the loop finds nothing to reject.
    for (; *text; ++text)
        if (!std::strchr("\t\n\v\f\r ", *text)) return false;
    return true;
}

bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // Separators could lead out of the directory, and a colon can name a drive or a stream. The
    // cast keeps bytes from 0x80 up, negative where char is signed, from being taken for control
    // characters.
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
        // Settings values share the key with the index entries and would otherwise be listed as
        // filters.
        if (name.compare(0, kSettingsPrefixMatch, kSettingsValuePrefix, kSettingsPrefixMatch) == 0) continue;
        list.push_back(name);
    }
}

// Returns 0 ready, 1 unreadable, 2 code unusable or refused, 3 foreign file. Decoding fills def
// directly but puts the code in a separate DecodedCode, which reaches def only through commitCode,
// after the trust check.
int readModuleFile(const std::string& path, FilterState& state, CodeTrust trust, bool& codeRefused) {
    codeRefused = false;
    std::vector<uint8_t> bytes;
    if (readFileBytes(path, kMaxDefinitionFileSize, bytes) != 0) return 1;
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
    // Outside code must equal a fresh compile of the text just decoded. On a mismatch only the
    // code is cleared, and codeRefused tells this 2 from the one for unusable code.
    if (trust == CodeTrust::Outside && !codeMatchesSource(def, code)) {
        clearCode(def);
        codeRefused = true;
        return 2;
    }
    commitCode(def, code);
    state.definitionReady = true;
    state.compiledOk = true;
    return 0;
}

// An empty result stands for a key that does not open, an index value that is not a usable string,
// and a name that is not plain.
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
    // The old filter is cleared before the index is read, so an unknown name leaves an empty text
    // and both flags false. Only a Filters key that does not open leaves the state as it was.
    std::memset(def.sourceText, 0, sizeof def.sourceText);
    resetDefinition(def, state.customCoordinates);
    state.definitionReady = false;
    state.compiledOk = false;

    std::string fileName;
    if (!indexFileName(*key, name, kIndexReadSize, fileName)) return 1;
    // Stays 2 unless the module loads fully: an unreadable file (1) and a foreign one (3) are both
    // reported as 2.
    int result = 2;
    // An index value that names no plain file in the module directory is not followed.
    if (isPlainFileName(fileName)) {
        bool refused = false;
        int read = readModuleFile(joinPath(context.moduleDirectory, fileName), state, CodeTrust::Stored, refused);
        if (read == 0 || read == 2) {
            // Ready or not, the entry whose text was read is now the one shown.
            std::snprintf(state.currentFilterName, sizeof state.currentFilterName, "%s", name.c_str());
        }
        if (read == 0) result = 0;
    }
    if (withSettings) {
        uint32_t type = 0;
        std::vector<uint8_t> data;
        // Stored settings count only at exactly the size of FilterSettings. Otherwise the defaults
        // come from def, so this has to follow the module read.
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
    auto key = context.store->open(KeyId::Filters);
    if (!key) return 1;
    auto report = [&](const char* message) {
        if (context.prompts) context.prompts->errorBox(message);
        return 2;
    };
    // Settings go first; if this fails, neither the index nor a module file has been touched.
    if (key->write(kSettingsValuePrefix + name, kTypeBinary, &state.settings, sizeof state.settings) != 0)
        return report(kSettingsWriteFailedMessage);

    std::string fileName;
    // An entry that already holds a plain file name keeps it and its module is rewritten;
    // otherwise a new name is made from moduleCount.
    if (!indexFileName(*key, name, kIndexStoreReadSize, fileName) || isBlank(fileName.c_str()) ||
        !isPlainFileName(fileName)) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, kModuleNameFormat, static_cast<int>(context.moduleCount));
        fileName = buffer;
        // The raised count is saved before the name is handed out, so a failed
        // write can never give two filters the same module file.
        uint32_t next = context.moduleCount + 1;
        // The count is stored lowest byte first: 300 (0x12C) becomes 2C 01 00 00.
        uint8_t count[4] = {static_cast<uint8_t>(next), static_cast<uint8_t>(next >> 8),
                            static_cast<uint8_t>(next >> 16), static_cast<uint8_t>(next >> 24)};
        auto settingsKey = context.store->open(KeyId::Settings);
        if (!settingsKey || settingsKey->write("ModuleCount", kTypeDword, count, sizeof count) != 0)
            return report(kSettingsWriteFailedMessage);
        context.moduleCount = next;
        if (key->write(name, kTypeString, fileName.c_str(), fileName.size() + 1) != 0)
            return report(kSettingsWriteFailedMessage);
    }
    if (writeDefinition(joinPath(context.moduleDirectory, fileName), DefinitionFileKind::Module, state.definition) != 0)
        return report(kWriteFailedMessage);
    return 0;
}

int DeleteFilter(LibraryContext& context, const std::string& name) {
    auto key = context.store->open(KeyId::Filters);
    if (!key) return 1;
    std::string fileName;
    // An entry without a usable string has no file to delete but is still removed; the plain read
    // tells it from a name that is absent, which returns 1.
    if (!indexFileName(*key, name, kIndexReadSize, fileName)) {
        uint32_t type = 0;
        std::vector<uint8_t> data;
        if (key->read(name, type, data) != 0) return 1;
    } else if (isPlainFileName(fileName)) {
        std::remove(joinPath(context.moduleDirectory, fileName).c_str());
    }
    key->remove(name);
    return 0;
}

}  // namespace tessel
