// FCREATOR, the main selection dialog: the library list, the controls of
// the filter in memory, the preview, and OK to apply the filter.
#pragma once

#include <windows.h>

#include "ui/ui_session.h"

namespace tessel {

constexpr char kMainDialogTemplate[] = "FCREATOR";
constexpr char kHelpDocument[] = "fxref3.htm";
constexpr char kRemoveQuestionFormat[] = "Do you really want to delete the filter \"%s\" ?";

// Runs the dialog modally, owned by the host window, and releases the
// host's buffers after it. With show false it initialises without becoming
// visible and ends at once. 1 when the definition is ready to apply, 0 on
// Cancel (or nothing usable); -1 when the dialog could not be created.
INT_PTR openMainDialog(UiSession& session, HWND owner, bool show);

}  // namespace tessel
