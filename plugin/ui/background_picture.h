// The dialog's background picture: a placeable Windows metafile that a
// filter may name, played over the whole client area, with the controls
// drawn transparently over it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace tessel {

// Reads the whole file into picture; empty when there is no path, the file
// does not open or it is too short for the placeable header.
void loadBackground(const char* path, std::vector<uint8_t>& picture);

// WM_PAINT of the dialog while a picture is loaded.
void paintBackground(HWND dialog, const std::vector<uint8_t>& picture);

// The brush a control's colour message returns over the picture: the
// trackbars light grey, everything else transparent.
INT_PTR controlColour(HDC dc, HWND control);

}  // namespace tessel
