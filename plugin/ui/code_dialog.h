// FCREATOR1, the code definition dialog: the source of the filter in memory,
// Compile with its message list, error box and status picture, Import and
// Export, the compiler options and standalone creation.
#pragma once

#include <windows.h>

#include <string>

#include "ui/ui_session.h"

namespace tessel {

constexpr char kCodeDialogTemplate[] = "FCREATOR1";
constexpr char kCodeHelpDocument[] = "fxref4.htm";
// The most Compile copies from the source field into sourceText.
constexpr int kCompiledSourceChars = 16382;
constexpr char kSourceTooLongToCompileMessage[] =
    "The source is longer than 16382 characters!\nPlease shorten it before compiling.";

// Runs the dialog modally for the session's filter, `name` appended to the
// caption. 1 after OK (the defaults are applied), 0 after Cancel.
INT_PTR openCodeDialog(UiSession& session, HWND owner, const std::string& name);

}  // namespace tessel
