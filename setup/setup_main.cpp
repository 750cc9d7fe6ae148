// setup: installs Tessaline from the folder that holds this program. It shows
// the licence agreement and the folder dialog, copies the distribution into
// the install folder and the plug-in of the right kind (32-bit or 64-bit)
// into up to four host plug-in folders,
// records the folders in the registry and installs the sample filters into
// the library. Exit status 0 installed, 1 not installed (the user said no),
// 2 installed with errors (the completion message lists them).
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "files/platform/safe_file.h"
#include "setup/host_bitness.h"
#include "setup/install_paths.h"
#include "setup/programs_entry.h"
#include "setup/setup_dialogs.h"
#include "setup/setup_plugin_kinds.h"
#include "setup/setup_registry.h"
#include "setup/setup_samples.h"
#include "setup/setup_texts.h"
#include "setup/start_menu.h"

namespace tessel {
namespace {

constexpr const char* kOldCopyCaption = "User Interaction Required";
constexpr const char* kOldCopyQuestion =
    "The installation program found an old copy of the program. \nTessaline will use the old settings unless you "
    "uninstall it \nwith the UNINST utility. If you press YES, SETUP will continue \nto install with the old "
    "settings! \nDo you want to continue with SETUP?";
constexpr const char* kReadManual = "Please read the HTML manual for further information: ";
constexpr const char* kLicenseFile = "license.txt";
constexpr size_t kMaxLicenseBytes = 1 << 20;  // far more than any licence; the whole text is shown
constexpr size_t kOldValueBytes = 255;

bool fileExists(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A plug-in copied into a host's folder by hand makes the settings at its
// first start and records its own folder as TessalineDirectory. That folder
// holds the plug-in but not the list of installed files setup leaves in
// every install folder: it is a host folder, not an install folder.
bool isHandCopiedPluginFolder(const std::string& folder) {
    return fileExists(joinWindowsPath(folder, kPluginFileName)) &&
           !fileExists(joinWindowsPath(folder, kInstalledFilesList));
}

// The hand-copied plug-in's folder goes into the first free host folder
// field (unless a field names it already), so that setup renews the copy.
void offerHostFolder(InstallSettings& s, const std::string& folder) {
    for (const std::string& host : s.hostDirs)
        if (lstrcmpiA(host.c_str(), folder.c_str()) == 0) return;
    for (std::string& host : s.hostDirs)
        if (host.empty()) {
            host = folder;
            return;
        }
}

// Step 2: the settings of an earlier installation, each taken only when it
// is a string that fits. The module folder and the library stay as they
// are, whoever made them; the install folder only when setup made it.
void takeOldSettings(const RegistryKey& key, InstallSettings& s) {
    std::string text, pluginFolder;
    if (key.readString("BaseModuleDirectory", kOldValueBytes, text)) s.filtersDir = text;
    if (key.readString("TessalineDirectory", kOldValueBytes, text)) {
        if (isHandCopiedPluginFolder(text))
            pluginFolder = text;
        else
            s.installDir = text;
    }
    for (int n = 1; n <= 4; ++n) {
        if (!key.readString("ApplicationDirectory" + std::to_string(n), kOldValueBytes, text)) continue;
        s.hostDirs[n - 1] = text;
        std::string kind;
        if (key.readString(pluginKindValue(n), kOldValueBytes, kind) && parsePluginKind(kind))
            s.earlierKinds.emplace_back(text, *parsePluginKind(kind));
    }
    if (!pluginFolder.empty()) offerHostFolder(s, pluginFolder);
}

// ---- copies

// The distribution's files in the source folder: the fixed names, and what
// the patterns match there (plain names only).
std::vector<std::string> distributionNames(const std::string& sourceFolder) {
    std::vector<std::string> names = distributionFiles();
    for (const std::string& pattern : distributionPatterns()) {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(joinWindowsPath(sourceFolder, pattern).c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) continue;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && isPlainName(found.cFileName))
                names.emplace_back(found.cFileName);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    return names;
}

// One shell copy of the files into the folder, with the system's progress
// display and without confirmation prompts. True when every file arrived.
bool shellCopy(HWND owner, const std::string& sourceFolder, const std::vector<std::string>& names,
               const std::string& target) {
    std::string from;
    for (const std::string& name : names) {
        from += joinWindowsPath(sourceFolder, name);
        from.push_back('\0');
    }
    from.push_back('\0');
    std::string to = target;
    to.push_back('\0');
    SHFILEOPSTRUCTA op{};
    op.hwnd = owner;
    op.wFunc = FO_COPY;
    op.pFrom = from.c_str();
    op.pTo = to.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR;
    return SHFileOperationA(&op) == 0 && !op.fAnyOperationsAborted;
}

const char* pluginSource(PluginKind kind) { return kind == PluginKind::Bits64 ? kPlugin64FileName : kPluginFileName; }

// The plug-in of the kind into an existing host folder, as tessel.8bf: a
// folder that is missing is not made, nor taken for the name of the copy.
bool copyPlugin(HWND owner, const std::string& sourceFolder, const std::string& host, PluginKind kind) {
    DWORD attributes = GetFileAttributesA(host.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    return shellCopy(owner, sourceFolder, {pluginSource(kind)}, joinWindowsPath(host, kPluginFileName));
}

// The kind a copy from the source really is (a 64-bit build's own
// distribution has a 64-bit tessel.8bf): what the registry records.
PluginKind copiedKind(const std::string& sourceFolder, PluginKind kind) {
    PeMachine machine = peMachineOfFile(joinWindowsPath(sourceFolder, pluginSource(kind)));
    return machine == PeMachine::X64 ? PluginKind::Bits64 : PluginKind::Bits32;
}

// The command line of the system's kind into the install folder, as
// tessel.exe: the 64-bit one on a 64-bit Windows when the distribution has it.
bool copyCommandLine(HWND owner, const std::string& sourceFolder, const std::string& installDir, bool windows64) {
    bool use64 = windows64 && peMachineOfFile(joinWindowsPath(sourceFolder, kCommandLine64FileName)) == PeMachine::X64;
    const char* source = use64 ? kCommandLine64FileName : kCommandLineFileName;
    if (!fileExists(joinWindowsPath(sourceFolder, source))) return false;
    return shellCopy(owner, sourceFolder, {source}, joinWindowsPath(installDir, kCommandLineFileName));
}

unsigned long long fileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// What setup installed takes on the disk: the files its list names in the
// install folder and the plug-in copies in the host folders.
unsigned long long installedBytes(const std::string& installDir, const InstallSettings& s, const bool copied[4]) {
    unsigned long long total = 0;
    std::vector<uint8_t> list;
    if (readFileBytes(joinWindowsPath(installDir, kInstalledFilesList), 1 << 20, list)) {
        for (const std::string& name : parseInstalledFiles(std::string(list.begin(), list.end())))
            total += fileSize(joinWindowsPath(installDir, name));
        total += list.size();
    }
    for (int n = 0; n < 4; ++n)
        if (copied[n]) total += fileSize(joinWindowsPath(s.hostDirs[n], kPluginFileName));
    return total;
}

// Adds the copied names to the install folder's list, for uninst.
bool recordInstalledFiles(const std::string& installDir, const std::vector<std::string>& names, std::string& error) {
    std::string listPath = joinWindowsPath(installDir, kInstalledFilesList);
    std::vector<uint8_t> old;
    std::vector<std::string> all;
    if (readFileBytes(listPath, 1 << 20, old)) all = parseInstalledFiles(std::string(old.begin(), old.end()));
    all.insert(all.end(), names.begin(), names.end());
    all = parseInstalledFiles(encodeInstalledFiles(all));  // drops repeats
    std::string text = encodeInstalledFiles(all);
    return writeFileSafely(listPath, text.data(), text.size(), WriteMode::Replace, error);
}

// ---- the installation

int install() {
    HWND startedFrom = GetForegroundWindow();  // owns the copy's progress display

    // Step 1: the program's folder is where every source file is found.
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string sourceFolder = programFolder(self);
    SetCurrentDirectoryA(sourceFolder.c_str());

    // Step 2: an earlier installation.
    InstallSettings s;
    {
        RegistryKey old;
        if (old.open(kSetupSettingsKey)) {
            if (MessageBoxA(nullptr, kOldCopyQuestion, kOldCopyCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) return 1;
            takeOldSettings(old, s);
        }
    }

    // Step 3: the licence agreement, shown whole.
    std::vector<uint8_t> license;
    std::string error;
    if (!readFileBytes(kLicenseFile, kMaxLicenseBytes + 1, license, &error) || license.size() > kMaxLicenseBytes) {
        std::string text = "Could not read the licence agreement license.txt!\nTessaline will not be installed.";
        MessageBoxA(nullptr, text.c_str(), kSetupErrorCaption, MB_OK | MB_ICONEXCLAMATION);
        return 1;
    }
    license.push_back(0);
    if (!agreeToLicense(reinterpret_cast<const char*>(license.data()))) return 1;

    // Step 4: the folders, then the plug-in kind of each host folder (Back
    // there returns to the folders).
    std::vector<std::string> problems, notes;  // what failed; what was kept of the user's
    bool windows64 = windowsRuns64Bit();
    bool have64 = peMachineOfFile(joinWindowsPath(sourceFolder, kPlugin64FileName)) == PeMachine::X64;
    do {
        if (!chooseFolders(s)) return 1;
    } while (!choosePluginKinds(s, windows64, have64, notes));

    // Step 5: one level each; an existing folder is fine.
    CreateDirectoryA(s.installDir.c_str(), nullptr);
    CreateDirectoryA(s.filtersDir.c_str(), nullptr);

    // Steps 6 and 7: the distribution, then the plug-in for each host.
    std::vector<std::string> names = distributionNames(sourceFolder);
    bool copied[4] = {};
    bool distributionCopied = shellCopy(startedFrom, sourceFolder, names, s.installDir);
    if (distributionCopied) {
        if (copyCommandLine(startedFrom, sourceFolder, s.installDir, windows64))
            names.push_back(kCommandLineFileName);
        else
            problems.push_back(std::string(kCommandLineFileName) + " could not be copied to " + s.installDir + ".");
        if (!recordInstalledFiles(s.installDir, names, error))
            problems.push_back("The list of installed files for UNINST could not be written: " + error);
        for (int n = 0; n < 4; ++n) {
            if (s.hostDirs[n].empty()) continue;
            copied[n] = copyPlugin(startedFrom, sourceFolder, s.hostDirs[n], s.hostKinds[n]);
            if (!copied[n])
                problems.push_back(std::string("tessel.8bf (") + pluginKindName(s.hostKinds[n]) +
                                   ") could not be copied to " + s.hostDirs[n] + ".");
        }
    } else {
        problems.push_back("The distribution files could not be copied to " + s.installDir +
                           "; the plug-in was not copied to the application directories.");
    }

    // Step 8: the folders, where the plug-in reads them, and the kind that
    // went into each host folder, for a later installation (a folder that
    // got no copy has no kind to record).
    {
        RegistryKey settings;
        bool written = settings.create(kSetupSettingsKey, kSettingsKeyClass) &&
                       settings.writeString("TessalineDirectory", s.installDir) &&
                       settings.writeString("BaseModuleDirectory", s.filtersDir);
        for (int n = 1; n <= 4 && written; ++n) {
            if (s.hostDirs[n - 1].empty()) continue;
            written = settings.writeString("ApplicationDirectory" + std::to_string(n), s.hostDirs[n - 1]);
            if (written && copied[n - 1])
                written = settings.writeString(pluginKindValue(n),
                                               pluginKindText(copiedKind(sourceFolder, s.hostKinds[n - 1])));
            else if (written)
                settings.removeValue(pluginKindValue(n));
        }
        if (!written) problems.push_back("The settings could not be written to the registry.");
    }

    // Steps 9 and 10: the library key, and the samples in it.
    RegistryKey filters;
    if (!filters.create(kSetupFiltersKey, kFiltersKeyClass))
        problems.push_back("The library key could not be created in the registry; no sample filter was installed.");
    else if (s.samples)
        installSamples(s.filtersDir, filters, problems, notes);
    filters.close();

    // The list of installed programs and the Start menu lead to the
    // uninstaller, so they come only with the copied distribution. A
    // missing shortcut leaves the installation whole: the message names it.
    if (distributionCopied) {
        if (!writeProgramsEntry(s.installDir, installedBytes(s.installDir, s, copied)))
            problems.push_back("The entry in the list of installed programs could not be written to the registry.");
        for (const std::string& name : makeStartMenuShortcuts(s.installDir))
            notes.push_back("The Start menu shortcut \"" + name + "\" could not be made in " + startMenuFolder() + ".");
    }

    // Step 11: an honest completion message.
    std::string text =
        problems.empty() ? "Installation was completed OK! \n" : "Installation was completed with errors:\n";
    for (const std::string& p : problems) text += "- " + p + "\n";
    for (const std::string& n : notes) text += "- " + n + "\n";
    text += kReadManual + joinWindowsPath(s.installDir, kManualFileName);
    MessageBoxA(nullptr, text.c_str(), kSetupCaption,
                MB_OK | (problems.empty() ? MB_ICONINFORMATION : MB_ICONEXCLAMATION));
    return problems.empty() ? 0 : 2;
}

}  // namespace
}  // namespace tessel

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return tessel::install(); }
