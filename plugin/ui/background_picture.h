// The dialog's background picture: a placeable Windows metafile that a
// filter may name, played over the whole client area, with the controls
// drawn transparently over it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "ui/ui_session.h"

namespace tessel {

// Reads the background file the filter names into s.background (see
// background_file.h); empty when there is none, the file is refused or it
// is too short for the placeable header. A refused file is told once
// through s.prompts, until another file is refused.
void loadBackground(UiSession& s);

// WM_PAINT of the dialog while a picture is loaded.
void paintBackground(HWND dialog, const std::vector<uint8_t>& picture);

// The brush a control's colour message returns over the picture: the
// trackbars light grey, everything else transparent.
INT_PTR controlColour(HDC dc, HWND control);

}  // namespace tessel
