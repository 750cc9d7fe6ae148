/*
 * Records the two stored values of a filter before a store changes them, and puts them back if
 * that store was cut off. writeStoreJournal reads both current values, encodes them with the
 * filter's name and the new module's file name, and writes the bytes as one binary value.
 * rollBackInterruptedStore decodes that value, restores both, deletes the new module file unless
 * an entry names it, and removes the journal last. A failure before that last step leaves the
 * journal in place, so the whole roll-back can run again.
 */
#include "files/store_journal.h"

#include <cstdio>

#include "contracts/byte_order.h"
#include "files/library.h"
#include "files/reg_file_format.h"
#include "files/settings.h"

namespace tessel {
namespace {

constexpr uint8_t kJournalVersion = 1;

// The length goes first, as four little-endian bytes, then the data: "abc" becomes 03 00 00 00 61
// 62 63. Reader::bytes takes it apart again.
void putBytes(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
    uint8_t size[4];
    storeLe32(size, static_cast<uint32_t>(bytes.size()));
    out.insert(out.end(), size, size + 4);
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void putText(std::vector<uint8_t>& out, const std::string& text) {
    putBytes(out, std::vector<uint8_t>(text.begin(), text.end()));
}

// A value as it was: a presence byte, then its name, type and data.
void putValue(std::vector<uint8_t>& out, const std::optional<SettingsValue>& value) {
    out.push_back(value ? 1 : 0);
    if (!value) return;
    putText(out, value->name);
    uint8_t type[4];
    storeLe32(type, value->type);
    out.insert(out.end(), type, type + 4);
    putBytes(out, value->data);
}

// Reads an encoded journal from front to back. Each read first checks how much is left and returns
// false when that is too little, so at_ never passes the end and the subtractions below cannot
// wrap. It keeps a reference to the bytes, which must outlive it.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    bool byte(uint8_t& b) {
        if (at_ >= bytes_.size()) return false;
        b = bytes_[at_++];
        return true;
    }
    bool word(uint32_t& w) {
        if (bytes_.size() - at_ < 4) return false;
        w = loadLe32(bytes_.data() + at_);
        at_ += 4;
        return true;
    }
    bool bytes(std::vector<uint8_t>& out) {
        uint32_t size = 0;
        if (!word(size) || bytes_.size() - at_ < size) return false;
        out.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                   bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + size));
        at_ += size;
        return true;
    }
    bool text(std::string& out) {
        std::vector<uint8_t> raw;
        if (!bytes(raw)) return false;
        out.assign(raw.begin(), raw.end());
        return true;
    }
    bool value(std::optional<SettingsValue>& out) {
        uint8_t present = 0;
        // putValue writes only 0 or 1 here, so a larger byte means damaged data. After a 0 nothing
        // follows, and `out` stays as it was.
        if (!byte(present) || present > 1) return false;
        if (!present) return true;
        SettingsValue v;
        if (!text(v.name) || !word(v.type) || !bytes(v.data)) return false;
        out = std::move(v);
        return true;
    }
    bool atEnd() const { return at_ == bytes_.size(); }

private:
    const std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
};

std::optional<SettingsValue> currentValue(SettingsKey& key, const std::string& name) {
    SettingsValue value{name, 0, {}};
    if (key.read(name, value.type, value.data) != 0) return std::nullopt;
    return value;
}

// Puts a value back as recorded: rewritten, or removed when there was none.
bool restoreValue(SettingsKey& key, const std::string& name, const std::optional<SettingsValue>& old) {
    if (old) return key.write(old->name, old->type, old->data.data(), old->data.size()) == 0;
    uint32_t type = 0;
    std::vector<uint8_t> data;
    // A value that is already absent counts as restored, so a repeated roll-back does not fail on
    // it.
    return key.read(name, type, data) != 0 || key.remove(name) == 0;
}

// Looks for a string value in the key whose text is the file name; values of other types are
// passed over.
bool namedByAnEntry(SettingsKey& key, const std::string& fileName) {
    std::string name;
    for (uint32_t index = 0; key.enumerate(index, name) == 0; ++index) {
        uint32_t type = 0;
        std::vector<uint8_t> data;
        if (key.read(name, type, data) == 0 && type == kTypeString && sameName(valueText(data), fileName)) return true;
    }
    return false;
}

}  // namespace

std::vector<uint8_t> encodeStoreJournal(const StoreJournal& journal) {
    std::vector<uint8_t> out{kJournalVersion};
    putText(out, journal.filterName);
    putText(out, journal.newModuleFile);
    putValue(out, journal.oldSettings);
    putValue(out, journal.oldIndex);
    return out;
}

// Fields are read in the order encodeStoreJournal wrote them, and left-over bytes make it fail.
// After false, `journal` may be partly filled.
bool decodeStoreJournal(const std::vector<uint8_t>& bytes, StoreJournal& journal) {
    Reader in(bytes);
    uint8_t version = 0;
    return in.byte(version) && version == kJournalVersion && in.text(journal.filterName) &&
           in.text(journal.newModuleFile) && in.value(journal.oldSettings) && in.value(journal.oldIndex) && in.atEnd();
}

int writeStoreJournal(SettingsKey& settingsKey, SettingsKey& filtersKey, const std::string& name,
                      const std::string& newModuleFile) {
    StoreJournal journal{name, newModuleFile, currentValue(filtersKey, kSettingsValuePrefix + name),
                         currentValue(filtersKey, name)};
    std::vector<uint8_t> bytes = encodeStoreJournal(journal);
    return settingsKey.write(kStoreJournalValue, kTypeBinary, bytes.data(), bytes.size());
}

int rollBackInterruptedStore(const LibraryContext& context) {
    auto settingsKey = context.store->open(KeyId::Settings);
    if (!settingsKey) return 0;
    uint32_t type = 0;
    std::vector<uint8_t> bytes;
    if (settingsKey->read(kStoreJournalValue, type, bytes) != 0) return 0;
    StoreJournal journal;
    // A journal this build cannot read is dropped rather than followed.
    if (type != kTypeBinary || !decodeStoreJournal(bytes, journal)) return settingsKey->remove(kStoreJournalValue);
    auto filters = context.store->open(KeyId::Filters);
    if (!filters) return 1;
    if (!restoreValue(*filters, kSettingsValuePrefix + journal.filterName, journal.oldSettings) ||
        !restoreValue(*filters, journal.filterName, journal.oldIndex))
        return 1;
    // By now the index value is back, so the search sees the entries as they were before the
    // store. A recorded name that is not a plain file name is not joined to the directory, and
    // nothing is deleted for it.
    if (isPlainFileName(journal.newModuleFile) && !namedByAnEntry(*filters, journal.newModuleFile))
        std::remove(joinPath(context.moduleDirectory, journal.newModuleFile).c_str());
    return settingsKey->remove(kStoreJournalValue);
}

}  // namespace tessel
