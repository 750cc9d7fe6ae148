// FCOPTION, the compiler options dialog: storage size, slider, check-box and
// selector descriptions, colour and coordinate counts and the background
// picture of the filter in memory. OK stores them when every check passes.
#pragma once

#include <windows.h>

#include "ui/ui_session.h"

namespace tessel {

constexpr char kOptionsDialogTemplate[] = "FCOPTION";
constexpr char kOptionsHelpDocument[] = "fxref32.htm";

// 1 after an OK whose checks all passed, 0 after Cancel.
INT_PTR openOptionsDialog(UiSession& session, HWND owner);

}  // namespace tessel
