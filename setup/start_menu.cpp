/*
 * Creates and removes the program's Start-menu folder and its shortcuts. Both directions take the
 * folder from startMenuFolder and the names from startMenuShortcuts, so removal looks for the same
 * files that creation makes. Creation goes on after a failure and returns the names that are
 * missing; removal ignores failures.
 */
#include "setup/start_menu.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "setup/install_paths.h"

namespace tessel {
namespace {

std::string shortcutPath(const std::string& folder, const StartMenuShortcut& shortcut) {
    return joinWindowsPath(folder, std::string(shortcut.name) + ".lnk");
}

// One .lnk through the shell's link object, saved by its IPersistFile.
bool saveShortcut(const std::string& path, const std::string& target, const std::string& workingFolder) {
    // Needs COM initialised on this thread, which makeStartMenuShortcuts sees to.
    IShellLinkA* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link))))
        return false;
    bool saved = false;
    IPersistFile* file = nullptr;
    // The file interface is asked for last, so inside this block it is held and must be released.
    if (SUCCEEDED(link->SetPath(target.c_str())) && SUCCEEDED(link->SetWorkingDirectory(workingFolder.c_str())) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        // IPersistFile takes a wide path. With -1 the length includes the zero: the 8 characters
        // of "C:\a.lnk" give 9.
        int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
        std::wstring wide(static_cast<size_t>(length > 0 ? length : 1), L'\0');
        if (length > 0 && MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), length) == length)
            saved = SUCCEEDED(file->Save(wide.c_str(), TRUE));
        file->Release();
    }
    link->Release();
    return saved;
}

}  // namespace

const std::vector<StartMenuShortcut>& startMenuShortcuts() {
    static const std::vector<StartMenuShortcut> shortcuts{{"Tessaline Manual", "fxref3.htm"},
                                                          {"Uninstall Tessaline", "uninst.exe"}};
    return shortcuts;
}

std::string startMenuFolder() {
    char programs[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, programs))) return "";
    return joinWindowsPath(programs, "Tessaline");
}

std::vector<std::string> makeStartMenuShortcuts(const std::string& installDir) {
    std::vector<std::string> missing;
    std::string folder = startMenuFolder();
    // A real failure shows up below, when the shortcuts cannot be saved.
    if (!folder.empty()) CreateDirectoryA(folder.c_str(), nullptr);  // an existing folder is fine
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    for (const StartMenuShortcut& shortcut : startMenuShortcuts())
        if (folder.empty() ||
            !saveShortcut(shortcutPath(folder, shortcut), joinWindowsPath(installDir, shortcut.target), installDir))
            missing.emplace_back(shortcut.name);
    // S_FALSE, for COM already initialised, also needs its CoUninitialize; a failed call, as for a
    // different threading mode, must not get one.
    if (SUCCEEDED(com)) CoUninitialize();
    return missing;
}

void removeStartMenuShortcuts() {
    std::string folder = startMenuFolder();
    if (folder.empty()) return;
    for (const StartMenuShortcut& shortcut : startMenuShortcuts()) DeleteFileA(shortcutPath(folder, shortcut).c_str());
    RemoveDirectoryA(folder.c_str());  // only when empty
}

}  // namespace tessel
