/*
 * Keeps the per-user record that Windows lists among installed programs: one function writes its
 * values under a single key, the other deletes that key with everything below it.
 */
#include "setup/programs_entry.h"

#include "setup/install_paths.h"
#include "setup/setup_registry.h"

namespace tessel {

bool writeProgramsEntry(const std::string& installDir, unsigned long long installedBytes) {
    // For example, 1025 bytes become 2 KiB below.
    std::string uninstaller = joinWindowsPath(installDir, "uninst.exe");
    // EstimatedSize counts KiB, rounded up.
    DWORD kib = static_cast<DWORD>((installedBytes + 1023) / 1024);
    RegistryKey entry;
    // The chain stops at the first failed write, leaving earlier values in place. UninstallString
    // is quoted because the folder may contain spaces.
    return entry.create(kProgramsEntryKey, "") && entry.writeString("DisplayName", "Tessaline") &&
           entry.writeString("DisplayVersion", kTessalineVersion) && entry.writeString("Publisher", "Dravik") &&
           entry.writeString("InstallLocation", installDir) &&
           entry.writeString("UninstallString", "\"" + uninstaller + "\"") &&
           entry.writeString("DisplayIcon", uninstaller) && entry.writeDword("EstimatedSize", kib) &&
           entry.writeDword("NoModify", 1) && entry.writeDword("NoRepair", 1);
}

bool removeProgramsEntry() {
    LSTATUS status = RegDeleteTreeA(HKEY_CURRENT_USER, kProgramsEntryKey);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

}  // namespace tessel
