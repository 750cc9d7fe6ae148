// The journal of a store into a settings store that writes values in turn
// (the registry): before a filter's settings value and index value change,
// one value in the settings key records what they held, so that a store cut
// off between those writes is undone, whole, by the next writer under the
// library's lock. The value exists only while a store is under way; readers
// that do not know it pass it by.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "files/library_context.h"
#include "files/settings_store.h"

namespace tessel {

constexpr const char* kStoreJournalValue = "FilterStoreUnderWay";

struct StoreJournal {
    std::string filterName;
    std::string newModuleFile;                 // the module the store added
    std::optional<SettingsValue> oldSettings;  // the settings value before, if any
    std::optional<SettingsValue> oldIndex;     // the index value before, if any
};

std::vector<uint8_t> encodeStoreJournal(const StoreJournal& journal);
// False when the bytes are no journal this build wrote.
bool decodeStoreJournal(const std::vector<uint8_t>& bytes, StoreJournal& journal);

// Records the entry's values as they are now, before the store changes them.
// 0 written; 1 the write failed.
int writeStoreJournal(SettingsKey& settingsKey, SettingsKey& filtersKey, const std::string& name,
                      const std::string& newModuleFile);

// Undoes a store the journal records: the entry's two values as they were,
// the new module file gone (unless an entry names it), then the journal.
// Only under the library's exclusive lock. 0 nothing to undo or undone;
// 1 a write failed (the journal stays for the next try).
int rollBackInterruptedStore(const LibraryContext& context);

}  // namespace tessel
