// Where a host lists a plug-in: the name and category properties of its
// PIPL resource 16000, read as a host reads them (a length byte, then the
// text). Like a real host, it lists only a module whose entry point is
// given for its own processor ('wx86' for 32-bit, '8664' for 64-bit).
#pragma once

#include <windows.h>

#include <string>

namespace tessel::testhost {

struct MenuEntry {
    std::string category;  // the submenu
    std::string name;      // the menu entry
    std::string entryPoint;
};

// False when the module has no PIPL 16000, or it lacks a name or an entry
// point for this processor.
bool readMenuEntry(HMODULE module, MenuEntry& entry);

}  // namespace tessel::testhost
