// Two small services of the main dialog: a custom colour chosen with the
// host's own colour picker (or the system's, when the host has none), and
// the about box.
#pragma once

#include <windows.h>

#include <cstdint>

#include "contracts/version.h"
#include "run/host_interface.h"

namespace tessel {

constexpr char kAboutTitle[] = "Tessaline About....";
constexpr char kAboutText[] =
    "Tessaline\nWrite, compile and run your own image filters.\n\nVersion: " TESSEL_VERSION "\nBuild: " TESSEL_BUILD;
constexpr char kPickerPrompt[] = " Tessaline: Select Color";

// Asks the host's colorServices for a colour, starting from colour
// (0x00BBGGRR). Without colorServices the colour stays as it is. The
// host's result code is not looked at: a host that leaves the components
// alone on cancel leaves the colour alone.
uint32_t chooseColour(const FilterRecord& record, uint32_t colour);

// The system's colour dialog, owned by owner and opened on colour
// (0x00BBGGRR), for hosts without colorServices: the chosen colour, or
// colour when the user cancels.
uint32_t chooseSystemColour(HWND owner, uint32_t colour);

void showAbout(HWND owner);

}  // namespace tessel
