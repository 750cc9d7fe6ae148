// setup: installs Tessaline from the folder that holds this program. It shows
// the licence agreement and the folder dialog, copies the distribution into
// the install folder and the plug-in into up to four host plug-in folders,
// records the folders in the registry and installs the sample filters into
// the library. Exit status 0 installed, 1 not installed (the user said no),
// 2 installed with errors (the completion message lists them).
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

#include "install_paths.h"
#include "safe_file.h"
#include "sample_package.h"
#include "setup_ids.h"
#include "setup_registry.h"

namespace tessel {
namespace {

constexpr const char* kCaption = "Tessaline Installation";
constexpr const char* kErrorCaption = "Tessaline Installation Error";
constexpr const char* kOldCopyCaption = "User Interaction Required";
constexpr const char* kOldCopyQuestion =
    "The installation program found an old copy of the program. \nTessaline will use the old settings unless you "
    "uninstall it \nwith the UNINST utility. If you press YES, SETUP will continue \nto install with the old "
    "settings! \nDo you want to continue with SETUP?";
constexpr const char* kLicenseNoQuestion = "You hit the NO button. Tessaline will not be installed.\nIs this OK?";
constexpr const char* kCancelQuestion = "Do you really want to cancel?";
constexpr const char* kDemoFailedMessage = "Could not install the demo filters!\n";
constexpr const char* kCompletedMessage =
    "Installation was completed OK! \nPlease read the HTML manual for further information.";
constexpr const char* kLicenseFile = "license.txt";
constexpr size_t kMaxLicenseBytes = 1 << 20;  // far more than any licence; the whole text is shown
constexpr int kFolderChars = 259;
constexpr size_t kOldValueBytes = 255;
constexpr const char* kSettingsValuePrefix = "-sl@id#";

struct InstallSettings {
    std::string installDir = "C:\\Tessel";
    std::string filtersDir = "C:\\Tessel\\Filters";
    std::string hostDirs[4];
    bool samples = true;
};

constexpr int kFolderEdits[] = {IDC_INSTALL_DIR, IDC_FILTERS_DIR, IDC_HOST1_DIR, IDC_HOST2_DIR, IDC_HOST3_DIR,
                                IDC_HOST4_DIR};
constexpr const char* kFolderNames[] = {"the install directory", "the filters directory", "directory 1",
                                        "directory 2", "directory 3", "directory 4"};

std::string* folderOf(InstallSettings& s, int index) {
    if (index == 0) return &s.installDir;
    if (index == 1) return &s.filtersDir;
    return &s.hostDirs[index - 2];
}

bool sameText(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

std::string dialogText(HWND dialog, int id) {
    char text[kFolderChars + 1] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// Step 2: the settings of an earlier installation, each taken only when it
// is a string that fits.
void takeOldSettings(const RegistryKey& key, InstallSettings& s) {
    std::string text;
    if (key.readString("BaseModuleDirectory", kOldValueBytes, text)) s.filtersDir = text;
    if (key.readString("TessalineDirectory", kOldValueBytes, text)) s.installDir = text;
    for (int n = 1; n <= 4; ++n)
        if (key.readString("ApplicationDirectory" + std::to_string(n), kOldValueBytes, text)) s.hostDirs[n - 1] = text;
}

// ---- the licence dialog

INT_PTR CALLBACK licenseProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        HWND edit = GetDlgItem(dialog, IDC_LICENSE_TEXT);
        SendMessageA(edit, EM_SETLIMITTEXT, 0, 0);  // the largest text the control can hold
        SetWindowTextA(edit, reinterpret_cast<const char*>(lParam));
        // The reader starts at the top of the text, nothing selected, with YES ready.
        SendMessageA(edit, EM_SETSEL, 0, 0);
        SetFocus(GetDlgItem(dialog, IDOK));
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            EndDialog(dialog, 1);
        } else if (LOWORD(wParam) == IDCANCEL) {
            if (MessageBoxA(dialog, kLicenseNoQuestion, kCaption, MB_YESNO | MB_ICONQUESTION) == IDYES)
                EndDialog(dialog, 0);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

// ---- the folder browser

int CALLBACK browseCallback(HWND browser, UINT message, LPARAM lParam, LPARAM data) {
    if (message == BFFM_INITIALIZED) {
        SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, data);
    } else if (message == BFFM_SELCHANGED) {
        char path[MAX_PATH] = {};
        if (!SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(lParam), path)) path[0] = 0;
        SendMessageA(browser, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(path));
    }
    return 0;
}

// The edit left of a Browse button starts the browser and takes its choice.
void browseInto(HWND dialog, int editId) {
    std::string start = dialogText(dialog, editId);
    char display[MAX_PATH] = {};
    BROWSEINFOA info{};
    info.hwndOwner = dialog;
    info.pszDisplayName = display;
    info.lpszTitle = "Select a folder:";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
    info.lpfn = browseCallback;
    info.lParam = reinterpret_cast<LPARAM>(start.c_str());
    LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
    if (!chosen) return;
    char path[MAX_PATH] = {};
    if (SHGetPathFromIDListA(chosen, path)) SetDlgItemTextA(dialog, editId, path);
    CoTaskMemFree(chosen);
}

// ---- the folder dialog

INT_PTR CALLBACK installProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = reinterpret_cast<InstallSettings*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        s = reinterpret_cast<InstallSettings*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        for (int k = 0; k < 6; ++k) {
            SendDlgItemMessageA(dialog, kFolderEdits[k], EM_LIMITTEXT, kFolderChars, 0);
            SetDlgItemTextA(dialog, kFolderEdits[k], folderOf(*s, k)->c_str());
        }
        CheckDlgButton(dialog, IDC_SAMPLES, s->samples ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (id == IDOK) {
            InstallSettings read = *s;
            for (int k = 0; k < 6; ++k) {
                std::string text = dialogText(dialog, kFolderEdits[k]);
                if ((k < 2 || !text.empty()) && !isUsableFolderText(text)) {
                    std::string why = "Please enter a folder for " + std::string(kFolderNames[k]) +
                                      ": a path without the characters * ? \" < > |.";
                    MessageBoxA(dialog, why.c_str(), kCaption, MB_OK | MB_ICONEXCLAMATION);
                    SetFocus(GetDlgItem(dialog, kFolderEdits[k]));
                    return TRUE;
                }
                *folderOf(read, k) = text;
            }
            read.samples = IsDlgButtonChecked(dialog, IDC_SAMPLES) == BST_CHECKED;
            *s = read;
            EndDialog(dialog, 1);
        } else if (id == IDCANCEL) {
            if (MessageBoxA(dialog, kCancelQuestion, kCaption, MB_YESNO | MB_ICONQUESTION) == IDYES)
                EndDialog(dialog, 0);
        } else if (id == IDC_INSTALL_BROWSE || id == IDC_FILTERS_BROWSE || id == IDC_HOST1_BROWSE ||
                   id == IDC_HOST2_BROWSE || id == IDC_HOST3_BROWSE || id == IDC_HOST4_BROWSE) {
            browseInto(dialog, id - 1);
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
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

// The plug-in into an existing host folder, under its own name: a folder
// that is missing is not made, nor taken for the name of the copy.
bool copyPlugin(HWND owner, const std::string& sourceFolder, const std::string& host) {
    DWORD attributes = GetFileAttributesA(host.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    return shellCopy(owner, sourceFolder, {kPluginFileName}, joinWindowsPath(host, kPluginFileName));
}

// Adds the copied names to the install folder's list, for uninst.
bool recordInstalledFiles(const std::string& installDir, const std::vector<std::string>& names, std::string& error) {
    std::string listPath = joinWindowsPath(installDir, kInstalledFilesList);
    std::vector<uint8_t> old;
    std::vector<std::string> all;
    if (readFileBytes(listPath, 1 << 20, old) == 0) all = parseInstalledFiles(std::string(old.begin(), old.end()));
    all.insert(all.end(), names.begin(), names.end());
    all = parseInstalledFiles(encodeInstalledFiles(all));  // drops repeats
    std::string text = encodeInstalledFiles(all);
    return writeFileSafely(listPath, text.data(), text.size(), WriteMode::Replace, error) == 0;
}

// ---- sample filters

// Another library entry than `name` whose module file is `moduleName`.
std::string otherOwnerOf(const RegistryKey& filters, const std::string& name, const std::string& moduleName) {
    for (const std::string& value : filters.valueNames()) {
        if (value.compare(0, std::strlen(kSettingsValuePrefix), kSettingsValuePrefix) == 0 || sameText(value, name))
            continue;
        std::string file;
        if (filters.readString(value, MAX_PATH, file) && sameText(file, moduleName)) return value;
    }
    return "";
}

// Step 10: the package's records as library entries. Nothing of the user's
// is replaced: an entry of the same name that names another file, or a
// module file another entry uses, keeps the record out.
void installSamples(const InstallSettings& s, const RegistryKey& filters, std::vector<std::string>& problems,
                    std::vector<std::string>& notes) {
    std::FILE* file = std::fopen(kSamplePackageName, "rb");
    if (!file) {
        MessageBoxA(nullptr, kDemoFailedMessage, kErrorCaption, MB_OK | MB_ICONEXCLAMATION);
        problems.push_back("The sample filters were not installed: tsdemos.tsd cannot be opened.");
        return;
    }
    SamplePackageReader reader(file);
    SampleRecord record;
    std::string error;
    for (int k = 1;; ++k) {
        PackageRead got = reader.next(record, error);
        if (got == PackageRead::End) break;
        if (got == PackageRead::Bad) {
            std::string text = "The sample filter package tsdemos.tsd is damaged (" + error +
                               ").\nThe sample filters from there on were not installed.";
            MessageBoxA(nullptr, text.c_str(), kErrorCaption, MB_OK | MB_ICONEXCLAMATION);
            problems.push_back("The sample filter package is damaged (" + error + ").");
            break;
        }
        std::string moduleName = sampleModuleName(k);
        std::string current;
        if (filters.hasValue(record.name) &&
            !(filters.readString(record.name, MAX_PATH, current) && sameText(current, moduleName))) {
            notes.push_back("The sample filter \"" + record.name +
                            "\" was not installed: your own filter of that name was kept.");
            continue;
        }
        std::string owner = otherOwnerOf(filters, record.name, moduleName);
        if (!owner.empty()) {
            notes.push_back("The sample filter \"" + record.name + "\" was not installed: its module file " +
                            moduleName + " belongs to your filter \"" + owner + "\".");
            continue;
        }
        if (!filters.writeString(record.name, moduleName)) {
            problems.push_back("The sample filter \"" + record.name + "\" could not be entered in the registry.");
            continue;
        }
        std::string path = s.filtersDir + "\\" + moduleName;
        if (writeFileSafely(path, record.module.data(), record.module.size(), WriteMode::Replace, error) != 0)
            problems.push_back("The sample filter \"" + record.name + "\" could not be written: " + error);
    }
    std::fclose(file);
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
    if (readFileBytes(kLicenseFile, kMaxLicenseBytes + 1, license, &error) != 0 || license.size() > kMaxLicenseBytes) {
        std::string text = "Could not read the licence agreement license.txt!\nTessaline will not be installed.";
        MessageBoxA(nullptr, text.c_str(), kErrorCaption, MB_OK | MB_ICONEXCLAMATION);
        return 1;
    }
    license.push_back(0);
    if (DialogBoxParamA(GetModuleHandleA(nullptr), "FLICENSE", nullptr, licenseProc, reinterpret_cast<LPARAM>(license.data())) != 1)
        return 1;

    // Step 4: the folders.
    if (DialogBoxParamA(GetModuleHandleA(nullptr), "FINSTALL", nullptr, installProc, reinterpret_cast<LPARAM>(&s)) != 1) return 1;

    // Step 5: one level each; an existing folder is fine.
    CreateDirectoryA(s.installDir.c_str(), nullptr);
    CreateDirectoryA(s.filtersDir.c_str(), nullptr);

    // Steps 6 and 7: the distribution, then the plug-in for each host.
    std::vector<std::string> problems, notes;  // what failed; what was kept of the user's
    std::vector<std::string> names = distributionNames(sourceFolder);
    if (shellCopy(startedFrom, sourceFolder, names, s.installDir)) {
        if (!recordInstalledFiles(s.installDir, names, error))
            problems.push_back("The list of installed files for UNINST could not be written: " + error);
        for (const std::string& host : s.hostDirs)
            if (!host.empty() && !copyPlugin(startedFrom, sourceFolder, host))
                problems.push_back("tessel.8bf could not be copied to " + host + ".");
    } else {
        problems.push_back("The distribution files could not be copied to " + s.installDir +
                           "; the plug-in was not copied to the application directories.");
    }

    // Step 8: the folders, where the plug-in reads them.
    {
        RegistryKey settings;
        bool written = settings.create(kSetupSettingsKey, kSettingsKeyClass) &&
                       settings.writeString("TessalineDirectory", s.installDir) &&
                       settings.writeString("BaseModuleDirectory", s.filtersDir);
        for (int n = 1; n <= 4 && written; ++n)
            if (!s.hostDirs[n - 1].empty())
                written = settings.writeString("ApplicationDirectory" + std::to_string(n), s.hostDirs[n - 1]);
        if (!written) problems.push_back("The settings could not be written to the registry.");
    }

    // Steps 9 and 10: the library key, and the samples in it.
    RegistryKey filters;
    if (!filters.create(kSetupFiltersKey, kFiltersKeyClass))
        problems.push_back("The library key could not be created in the registry; no sample filter was installed.");
    else if (s.samples)
        installSamples(s, filters, problems, notes);
    filters.close();

    // Step 11: an honest completion message.
    if (problems.empty() && notes.empty()) {
        MessageBoxA(nullptr, kCompletedMessage, kCaption, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    std::string text = problems.empty() ? "Installation was completed OK! \n" : "Installation was completed with errors:\n";
    for (const std::string& p : problems) text += "- " + p + "\n";
    for (const std::string& n : notes) text += "- " + n + "\n";
    text += "Please read the HTML manual for further information.";
    MessageBoxA(nullptr, text.c_str(), kCaption, MB_OK | (problems.empty() ? MB_ICONINFORMATION : MB_ICONEXCLAMATION));
    return problems.empty() ? 0 : 2;
}

}  // namespace
}  // namespace tessel

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return tessel::install(); }
