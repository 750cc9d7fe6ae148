// The Start-menu folder "Tessaline" in the current user's Programs folder,
// with shortcuts to the manual and to the uninstaller: setup makes it,
// uninst removes it.
#pragma once

#include <string>
#include <vector>

namespace tessel {

struct StartMenuShortcut {
    const char* name;    // the shortcut's file name without ".lnk"
    const char* target;  // a file in the install folder
};

const std::vector<StartMenuShortcut>& startMenuShortcuts();

// Programs\Tessaline of the current user; "" when the system names no
// Programs folder.
std::string startMenuFolder();

// Makes the folder and every shortcut into installDir. Returns the names
// of the shortcuts that could not be made.
std::vector<std::string> makeStartMenuShortcuts(const std::string& installDir);

// Removes the shortcuts and the folder when that leaves it empty.
void removeStartMenuShortcuts();

}  // namespace tessel
