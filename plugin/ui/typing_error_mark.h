// The error that a compile while typing selects in the source field. The
// selection shows where the error is; the user's next edit (a character,
// Backspace, Delete, a paste) goes where the caret was before, not over the
// selected character. A click or a caret key takes the selection as it is.
#pragma once

#include <windows.h>

namespace tessel {

// Watches the field's input until it is destroyed.
void watchSourceField(HWND field);

// After a compile that may have selected an error: when the field's
// selection is no longer the user's (userStart, userEnd), it is the error's.
void markTypingError(HWND field, DWORD userStart, DWORD userEnd);

}  // namespace tessel
