// uninst: removes what setup wrote, after one confirmation: the files it
// copied into the install folder (as its list names them), the plug-in
// copies (tessel.8bf of either kind) in the application directories it
// recorded, the sample filters' module files and library entries, and its
// registry values. The user's own library filters stay unless the user
// asks to remove them too; then the whole settings key goes. Exit status 0
// removed, 1 nothing removed (not installed, or the user said no), 2 removed
// with errors (the last message lists them).
#include <windows.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "files/library.h"
#include "files/platform/safe_file.h"
#include "setup/install_paths.h"
#include "setup/programs_entry.h"
#include "setup/setup_registry.h"
#include "setup/start_menu.h"

namespace tessel {
namespace {

constexpr const char* kCaption = "Tessaline Uninstallation";
constexpr const char* kSettingsValuePrefix = "-sl@id#";
constexpr size_t kValueBytes = 255;

bool isSettingsValue(const std::string& name) {
    return name.compare(0, std::strlen(kSettingsValuePrefix), kSettingsValuePrefix) == 0;
}

// "dravikdm" and two or more digits: a module file name that setup gives.
bool isSampleModuleName(const std::string& file) {
    if (file.size() < 10 || lstrcmpiA(file.substr(0, 8).c_str(), "dravikdm") != 0) return false;
    for (size_t i = 8; i < file.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(file[i]))) return false;
    return true;
}

struct LibraryEntry {
    std::string name, file;
};

struct Installation {
    std::string installDir, filtersDir, hostDirs[4];
    std::vector<LibraryEntry> samples, own;
};

Installation readInstallation(const RegistryKey& settings) {
    Installation in;
    settings.readString("TessalineDirectory", kValueBytes, in.installDir);
    settings.readString("BaseModuleDirectory", kValueBytes, in.filtersDir);
    for (int n = 1; n <= 4; ++n)
        settings.readString("ApplicationDirectory" + std::to_string(n), kValueBytes, in.hostDirs[n - 1]);
    RegistryKey filters;
    if (filters.open(kSetupFiltersKey)) {
        for (const std::string& name : filters.valueNames()) {
            if (isSettingsValue(name)) continue;
            LibraryEntry entry{name, ""};
            filters.readString(name, MAX_PATH, entry.file);
            (isSampleModuleName(entry.file) ? in.samples : in.own).push_back(entry);
        }
    }
    return in;
}

// Deletes one file; a file that is not there is no error.
void removeFile(const std::string& path, std::vector<std::string>& problems) {
    if (DeleteFileA(path.c_str())) return;
    DWORD why = GetLastError();
    if (why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND) return;
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    // This program cannot delete itself while it runs: Windows does it at the next start.
    if (lstrcmpiA(self, path.c_str()) == 0 && MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return;
    problems.push_back(path + " could not be removed.");
}

void removeInstalledFiles(const std::string& installDir, std::vector<std::string>& problems) {
    if (installDir.empty()) return;
    std::string listPath = joinWindowsPath(installDir, kInstalledFilesList);
    std::vector<uint8_t> bytes;
    std::vector<std::string> names = distributionFiles();  // without a list: the fixed names only
    names.emplace_back(kCommandLineFileName);
    if (readFileBytes(listPath, 1 << 20, bytes)) names = parseInstalledFiles(std::string(bytes.begin(), bytes.end()));
    for (const std::string& name : names)
        if (isPlainName(name)) removeFile(joinWindowsPath(installDir, name), problems);
    removeFile(listPath, problems);
}

int uninstall() {
    RegistryKey settings;
    if (!settings.open(kSetupSettingsKey)) {
        MessageBoxA(nullptr, "Tessaline is not installed: there is nothing to remove.", kCaption, MB_OK);
        return 1;
    }
    Installation in = readInstallation(settings);
    std::string question = "This removes Tessaline: the files that SETUP copied to " +
                           (in.installDir.empty() ? std::string("the install directory") : in.installDir) +
                           ", the plug-in in the application directories, the sample filters and the "
                           "registry entries of SETUP.\nDo you want to remove Tessaline?";
    if (MessageBoxA(nullptr, question.c_str(), kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) return 1;
    bool removeOwn = false;
    if (!in.own.empty()) {
        std::string ask = "Your library holds " + std::to_string(in.own.size()) +
                          " filter(s) of your own. Do you want to remove them too?\nNo keeps them and their "
                          "module files in " +
                          in.filtersDir + ".";
        removeOwn = MessageBoxA(nullptr, ask.c_str(), kCaption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
    }

    std::vector<std::string> problems;
    removeInstalledFiles(in.installDir, problems);
    for (const std::string& host : in.hostDirs)
        if (!host.empty()) removeFile(joinWindowsPath(host, kPluginFileName), problems);
    RegistryKey filters;
    filters.open(kSetupFiltersKey);
    auto removeEntries = [&](const std::vector<LibraryEntry>& entries) {
        for (const LibraryEntry& e : entries) {
            if (!in.filtersDir.empty() && isPlainName(e.file))
                removeFile(joinWindowsPath(in.filtersDir, e.file), problems);
            filters.removeValue(e.name);
        }
    };
    removeEntries(in.samples);
    if (removeOwn || in.own.empty()) {
        removeEntries(in.own);
        filters.close();
        settings.close();
        if (RegDeleteTreeA(HKEY_CURRENT_USER, kSetupSettingsKey) != ERROR_SUCCESS)
            problems.push_back("The registry key HKEY_CURRENT_USER\\Software\\Dravik\\Tessaline could not be removed.");
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Dravik");  // only when nothing else is left in it
        if (!in.filtersDir.empty()) {
            // The plug-in's library lock is no filter of the user's: it goes with the library.
            DeleteFileA(joinWindowsPath(in.filtersDir, kRegistryLockFile).c_str());
            RemoveDirectoryA(in.filtersDir.c_str());  // only when empty
        }
    } else {
        // The library stays usable for a later installation: its key, its
        // folder value and the user's entries are kept.
        settings.removeValue("TessalineDirectory");
        for (int n = 1; n <= 4; ++n) {
            settings.removeValue("ApplicationDirectory" + std::to_string(n));
            settings.removeValue(pluginKindValue(n));
        }
    }
    if (!removeProgramsEntry())
        problems.push_back("The entry in the list of installed programs could not be removed from the registry.");
    removeStartMenuShortcuts();
    if (!in.installDir.empty() && !RemoveDirectoryA(in.installDir.c_str())) {  // only when empty
        // Run from the install folder, this program is still there until the
        // next start of Windows removes it: the folder goes after it then,
        // when nothing else is left in it.
        char self[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, self, MAX_PATH);
        if (lstrcmpiA(programFolder(self).c_str(), in.installDir.c_str()) == 0 &&
            GetFileAttributesA(self) != INVALID_FILE_ATTRIBUTES)
            MoveFileExA(in.installDir.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    }

    if (problems.empty()) {
        MessageBoxA(nullptr, "Tessaline was removed.", kCaption, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    std::string text = "Tessaline was removed, with errors:\n";
    for (const std::string& p : problems) text += "- " + p + "\n";
    MessageBoxA(nullptr, text.c_str(), kCaption, MB_OK | MB_ICONEXCLAMATION);
    return 2;
}

}  // namespace
}  // namespace tessel

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return tessel::uninstall(); }
