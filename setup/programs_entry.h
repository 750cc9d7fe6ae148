// The installation's entry in the current user's list of installed programs
// (Add/Remove Programs): setup writes it, uninst removes it.
#pragma once

#include <windows.h>

#include <string>

#include "contracts/version.h"

namespace tessel {

constexpr const char* kProgramsEntryKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessaline";
// The version the about box shows.
constexpr const char* kTessalineVersion = TESSEL_VERSION;

// Writes (or renews) the entry of an installation in installDir whose
// installed files take installedBytes. False when the key cannot be written.
bool writeProgramsEntry(const std::string& installDir, unsigned long long installedBytes);

// Removes the entry; a missing one is no error.
bool removeProgramsEntry();

}  // namespace tessel
