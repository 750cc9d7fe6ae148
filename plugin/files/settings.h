// The plug-in's settings below the settings key: single values, the start-up
// step that finds the module and help directories, and the last state of the
// main dialog (chosen filter, control values, custom colours).
#pragma once

#include <cstddef>
#include <string>

#include "contracts/filter_definition.h"
#include "files/library_context.h"

namespace tessel {

constexpr const char* kNotInstalledMessage = "Tessaline was not installed! \nPlease run the SETUP utility!";
constexpr const char* kModuleSubdirectory = "TSModuls";

// The part of the main dialog the last state is read into and written from:
// the text of the filter list. The control values and colours are the
// FilterSettings of the state.
struct MainDialogFields {
    std::string filterListText;
    // The loaded filter whose values the settings are, empty when none is.
    // Its stored settings get them: the list may already show another name
    // (a new selection, a name being typed), whose own settings must survive.
    std::string settingsOwner;
};

// A value of the settings key, read into buffer (NUL-terminated when it holds
// a text). 0 read; 1 the key or the value cannot be read or does not fit.
int ReadSetting(LibraryContext& context, const char* name, char* buffer, size_t size);

// Writes text as a string value (with its NUL). 0 written, 1 failed.
int WriteSetting(LibraryContext& context, const char* name, const char* text);

// Determines moduleDirectory, helpDirectory and moduleCount once. Settings
// that are missing are created first (not by a read-only context); while
// they can be neither opened nor created, each call shows the not-installed
// message and start-up stays undone.
void StartUp(LibraryContext& context);

// Restores the last state into the dialog's fields and state.settings.
void ReadLastState(LibraryContext& context, FilterSettings& settings, MainDialogFields& dialog);

// Saves the last state, and the settings value of dialog.settingsOwner (none
// when it is empty).
void WriteLastState(LibraryContext& context, const FilterSettings& settings, const MainDialogFields& dialog);

// "Compile while typing" of the compiler options: whether the code dialog
// compiles the source after a pause in typing. A missing or mistyped value
// means on; only a DWORD 0 turns it off.
constexpr const char* kCompileWhileTypingValue = "CompileWhileTyping";
bool ReadCompileWhileTyping(LibraryContext& context);
// Stores the choice as a DWORD 1 or 0. 0 written, 1 failed.
int WriteCompileWhileTyping(LibraryContext& context, bool on);

// A value read with the registry's rule: it fails when it holds more than maxSize bytes.
int readLimitedValue(SettingsKey& key, const std::string& name, size_t maxSize, uint32_t& type,
                     std::vector<uint8_t>& data);

// The text of a string value: its bytes up to the first NUL.
std::string valueText(const std::vector<uint8_t>& data);

}  // namespace tessel
