// LINEEDIT: the system edit control whose arrow keys step the paired
// trackbar (control id less 100) through the parent dialog's WM_HSCROLL.
#pragma once

#include <windows.h>

namespace tessel {

constexpr char kLineEditClass[] = "LINEEDIT";
constexpr char kCannotUnregisterText[] = "Cannot unregister!";
constexpr char kCannotUnregisterCaption[] = "HALLO";

// Registers the class for the instance, first unregistering a stale one.
// The class atom, 0 on failure; unregisterFailed tells that a stale class
// could not be removed (the caller reports it when a box may be shown).
ATOM RegisterLineEdit(HINSTANCE instance, bool& unregisterFailed);

// The notification code for a key: 0/2 for Left and Down, 1/3 for Up and
// Right (the larger with the left Shift key down); -1 for other keys.
int lineEditScrollCode(WPARAM key, bool leftShiftDown);

}  // namespace tessel
