// The library of named filters: an index of values in the "Filters" key, each
// naming a module file in the module directory, and beside each filter the
// control values and colours last chosen for it.
#pragma once

#include <string>
#include <vector>

#include "contracts/filter_definition.h"
#include "files/code_check.h"
#include "files/library_context.h"
#include "files/platform/library_lock.h"

namespace tessel {

// Every value whose name starts with the first seven characters is a
// settings value, never a filter.
constexpr const char* kSettingsValuePrefix = "-sl@id#er-";
constexpr size_t kSettingsPrefixMatch = 7;
constexpr const char* kModuleNameFormat = "Tmod%04u.tsm";
constexpr const char* kWriteFailedMessage = "Could not open file for writing!";
constexpr const char* kSettingsWriteFailedMessage = "Could not write the settings!";
constexpr const char* kLibraryBusyMessage =
    "The filter library is being changed by another program!\nNothing was written; please try again.";

// True when the text is empty or only tab, LF, VT, FF, CR and spaces.
bool isBlank(const char* text);

// A module file name an index value may hold: a plain name within the module
// directory (no separators, no "." or "..", no drive).
bool isPlainFileName(const std::string& name);

// Appends every filter name of the index, in the store's order.
void ListFilters(LibraryContext& context, std::vector<std::string>& list);

// Makes the entry `name` the in-memory definition; with withSettings also
// its stored values, or the defaults. A module whose code is not what its
// text compiles to gets the compiled code, and the prompts say so, naming
// the filter (the file stays as it is).
// 0 loaded and ready; 1 no such entry (or no library key); 2 the module is
// missing or unusable. The definition is reset in every case but the first.
int LoadFilter(LibraryContext& context, FilterState& state, const std::string& name, bool withSettings);

// Stores the definition and state.settings as entry `name`. 0 stored; 1 the
// library key is missing; 2 a write failed (reported through the prompts,
// the reason in context.lastError; what was stored before stays intact).
// The module is written to a file of its own, under a number past
// "ModuleCount" and past every module file in use, before the index lists
// it; the settings value and the index value then change together (one
// replacement of a settings file; in the registry under a journal that the
// next writer uses to undo a store cut off between them, see
// store_journal.h), and only then does the entry's old module file go, unless another entry
// names it too.
int StoreFilter(LibraryContext& context, const FilterState& state, const std::string& name);

// Removes the entry and its module file, unless another entry names that
// file too; its settings value stays.
// 0 removed; 1 there was no such entry; 2 the settings cannot be written
// (the reason in context.lastError).
int DeleteFilter(LibraryContext& context, const std::string& name);

// The lock file of the library (see library_lock.h): beside the real
// settings file, so that every way of naming that file meets one lock; for
// the registry, kRegistryLockFile in the module directory.
std::string libraryLockPath(const LibraryContext& context);
constexpr char kRegistryLockFile[] = "library.lock";

// Removes what interrupted writes left behind of the settings file and the
// module files, and undoes a registry store cut off before it finished.
// Only while holding the library's exclusive lock.
void removeLibraryLeftovers(const LibraryContext& context);

// Takes the library's exclusive lock for one change when the context asks
// for it (writeLockWaitMs); false when it could not be had in time, which
// the prompts have said (the reason in context.lastError).
bool lockForWriting(LibraryContext& context, LibraryLock& lock);

// The path of a library entry's module file, or empty without a usable entry.
std::string modulePathOf(LibraryContext& context, const std::string& name);

// A library module's code that is not what its text compiles to is
// compiled again; code from outside is refused.
enum class CodeTrust { Library, Outside };

// Reads a module file into the state as LoadFilter does after finding it,
// without resetting first; its code runs only when it matches its source
// (see code_check.h), and code tells what became of it.
// 0 ready; 1 the file cannot be opened; 2 not usable (unknown version, bad
// limits, refused code: the text read stays); 3 not a module file at all.
int readModuleFile(const std::string& path, FilterState& state, CodeTrust trust, LoadedCode& code);

}  // namespace tessel
