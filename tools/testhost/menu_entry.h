// Where a host lists a plug-in: the name and category properties of its
// PIPL resource 16000, read as a host reads them (a length byte, then the text).
#pragma once

#include <windows.h>

#include <string>

namespace tessel::testhost {

struct MenuEntry {
    std::string category;  // the submenu
    std::string name;      // the menu entry
};

// False when the module has no PIPL 16000 or it lacks a name.
bool readMenuEntry(HMODULE module, MenuEntry& entry);

}  // namespace tessel::testhost
