// FCREATOR of the standalone: the filter's sliders, two check boxes and
// custom colours over the live preview, with About, Help, OK and Cancel.
#pragma once

#include <windows.h>

#include "standalone/standalone_module.h"

namespace tessel {

// Runs the dialog modally, owned by `owner`, and releases the host's buffers
// after it. With show false it initialises and ends at once with 1.
// 1 OK (the settings were written), 0 Cancel, -1 not created.
INT_PTR openStandaloneDialog(StandaloneModule& module, HWND owner, bool show);

// The about box: name, copyright, and a line for the authoring plug-in.
void showStandaloneAbout(const StandaloneModule& module, HWND owner);

}  // namespace tessel
