/*
 * Keeps the settings keys as sections of one text file in the registry's export format. Opening a
 * key parses the whole file and hands out a key object with its own copy of the section; reading
 * and enumerating use that copy and never touch the disk. A write or removal loads the file
 * afresh, changes the one section, saves the whole document and then renews the copy. Key objects
 * go back to the store for loading, saving and error text, so the store must outlive them.
 */
#include "files/settings_file_store.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "files/platform/safe_file.h"

namespace tessel {
namespace {

// More than any settings file this program writes; a larger file is not ours.
constexpr size_t kSettingsFileLimit = 16u << 20;

std::string sectionPath(KeyId key) { return key == KeyId::Settings ? settingsSectionPath() : filtersSectionPath(); }

// Names travel inside quotes on one line: control characters cannot.
bool storableName(const std::string& name) {
    // The cast matters where char is signed: the byte 0xE9 would be -23 there, below 0x20, and an
    // accented name would be refused.
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

// A key shows the section as it was when opened or after its own last successful change; what
// another key object saves meanwhile stays invisible until then.
class FileSettingsKey : public SettingsKey {
public:
    FileSettingsKey(FileSettingsStore& store, std::string path, RegSection snapshot)
        : store_(store), path_(std::move(path)) {
        takeSnapshot(std::move(snapshot));
    }

    int read(const std::string& name, uint32_t& type, std::vector<uint8_t>& data) override {
        // Positions are stored under the folded name, so the lookup must fold too. On a miss, type
        // and data keep what the caller had in them.
        auto at = positions_.find(foldedName(name));
        if (at == positions_.end()) return 1;
        const RegValue& v = snapshot_.values[at->second];
        type = v.type;
        data = v.data;
        return 0;
    }

    int write(const std::string& name, uint32_t type, const void* data, size_t size) override {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        return writeTogether({SettingsValue{name, type, std::vector<uint8_t>(bytes, bytes + size)}});
    }

    int writeTogether(const std::vector<SettingsValue>& values) override {
        // All names are checked before the file is loaded, so one bad name keeps the whole batch
        // from being written.
        for (const SettingsValue& v : values)
            if (!storableName(v.name)) {
                store_.setError("a value name cannot hold control characters");
                return 1;
            }
        return change([&](RegSection& section) {
            for (const SettingsValue& v : values) {
                // An existing value keeps its place and the stored spelling of its name; a new one
                // goes to the end. The search covers values just added, so a name given twice in a
                // batch ends with the later data.
                if (RegValue* existing = findValue(section, v.name)) {
                    existing->type = v.type;
                    existing->data = v.data;
                } else {
                    section.values.push_back(RegValue{v.name, v.type, v.data});
                }
            }
            return true;
        });
    }

    // The index counts positions in the copy. Removing a value moves the later ones down: after
    // index 2 is removed, the former index 3 answers at 2, so a loop that removes must not advance
    // past it.
    int enumerate(uint32_t index, std::string& name) override {
        if (index >= snapshot_.values.size()) return 1;
        name = snapshot_.values[index].name;
        return 0;
    }

    int remove(const std::string& name) override {
        return change([&](RegSection& section) {
            for (auto it = section.values.begin(); it != section.values.end(); ++it)
                if (sameName(it->name, name)) {
                    section.values.erase(it);
                    return true;
                }
            // False makes change() return 1 before saving, so removing an unknown name fails and
            // leaves the file untouched.
            return false;
        });
    }

private:
    // Rereads the file, applies one change to this key's section and writes it back.
    template <class Change>
    int change(Change apply) {
        RegDocument doc;
        if (store_.load(doc) != 0) return 1;
        RegSection* section = findSection(doc, path_);
        if (!section) {
            store_.setError("the key " + path_ + " has disappeared from " + store_.location());
            return 1;
        }
        if (!apply(*section)) return 1;
        if (store_.save(doc) != 0) return 1;
        // The copy is renewed only after the save succeeded; after a failed one, reads still give
        // the old values. The section can be moved out because doc is not used again.
        takeSnapshot(std::move(*section));
        return 0;
    }

    // Reads look values up by folded name, so reading every value of a large
    // key stays linear.
    void takeSnapshot(RegSection section) {
        snapshot_ = std::move(section);
        positions_.clear();
        // emplace keeps the first entry, so if a file holds two names that fold alike, reads find
        // the earlier one.
        for (size_t i = 0; i < snapshot_.values.size(); ++i)
            positions_.emplace(foldedName(snapshot_.values[i].name), i);
    }

    FileSettingsStore& store_;
    std::string path_;
    RegSection snapshot_;
    std::unordered_map<std::string, size_t> positions_;
};

}  // namespace

std::string settingsSectionPath() { return std::string("HKEY_CURRENT_USER\\") + kSettingsKeyPath; }
std::string filtersSectionPath() { return settingsSectionPath() + "\\" + kFiltersSubkey; }

// The results 1 and 2 must stay distinct: createKeys() may start a new file only after a 1, and
// then only if the file is really missing.
int FileSettingsStore::load(RegDocument& doc) {
    std::vector<uint8_t> bytes;
    if (fileIsMissing(path_)) {
        error_ = "the settings file " + path_ + " does not exist";
        return 1;
    }
    std::string why;
    // Asking for one byte beyond the limit shows an oversized file without reading all of it:
    // 16,777,216 bytes pass, 16,777,217 do not.
    if (!readFileBytes(path_, kSettingsFileLimit + 1, bytes, &why)) {
        error_ = "the settings file: " + why;
        return 1;
    }
    if (bytes.size() > kSettingsFileLimit) {
        error_ = path_ + " is too large to be a settings file";
        return 2;
    }
    RegParseError parseError;
    if (parseRegText(reinterpret_cast<const char*>(bytes.data()), bytes.size(), doc, parseError) != 0) {
        error_ =
            path_ + ":" + std::to_string(parseError.line) + ": " + parseError.message + " (the file is left as it is)";
        return 2;
    }
    return 0;
}

int FileSettingsStore::save(const RegDocument& doc) {
    std::string text = formatRegText(doc);
    std::string error;
    if (!writeFileSafely(path_, text.data(), text.size(), WriteMode::Replace, error)) {
        error_ = "cannot save the settings: " + error;
        return 1;
    }
    return 0;
}

std::string FileSettingsStore::realFile() const { return realPathOf(path_); }

std::unique_ptr<SettingsKey> FileSettingsStore::open(KeyId key) {
    RegDocument doc;
    if (load(doc) != 0) return nullptr;
    std::string path = sectionPath(key);
    RegSection* section = findSection(doc, path);
    if (!section) {
        error_ = "the key " + path + " is missing from " + path_;
        return nullptr;
    }
    // The key gets a copy of the section, since doc ends with this function.
    return std::make_unique<FileSettingsKey>(*this, path, *section);
}

int FileSettingsStore::createKeys() {
    RegDocument doc;
    // A missing file leaves doc empty, so both sections are added below and the save creates the
    // file.
    int loaded = load(doc);
    // Never replace a file we cannot read or parse.
    if (loaded == 2 || (loaded == 1 && !fileIsMissing(path_))) return -1;
    bool created = false;
    for (const std::string& path : {settingsSectionPath(), filtersSectionPath()})
        if (!findSection(doc, path)) {
            doc.sections.push_back({path, {}});
            created = true;
        }
    // With both sections present nothing is saved, and the file keeps its exact bytes.
    if (!created) return 0;
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(path_).parent_path();
    // A bare file name has an empty parent, and there is no directory to create. Directories that
    // already exist are no error.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (ec) {
        error_ = "cannot create the directory " + parent.string() + ": " + ec.message();
        return -1;
    }
    return save(doc) == 0 ? 1 : -1;
}

std::string defaultSettingsFilePath() {
    // A variable that is set but empty counts as unset. With none of the three usable, the path is
    // ./.config/tessaline/settings.reg, relative to the current directory.
    if (const char* explicitPath = std::getenv("TESSALINE_SETTINGS"); explicitPath && *explicitPath)
        return explicitPath;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::string(config) + "/tessaline/settings.reg";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/tessaline/settings.reg";
}

}  // namespace tessel
