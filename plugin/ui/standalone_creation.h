// Create Standalone.. of the code definition dialog: the naming dialog, the
// choice of template and the writing of the standalone plug-in.
#pragma once

#include <windows.h>

#include "ui/ui_session.h"

namespace tessel {

// Runs the whole creation for the session's filter, owned by `owner`.
void CreateStandalone(HWND owner, UiSession& session);

}  // namespace tessel
