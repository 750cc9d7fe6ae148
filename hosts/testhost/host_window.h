// The paint program's document window: a real top-level window that shows
// the picture and owns the plug-in's dialogs (its handle is the first word
// of platformData).
#pragma once

#include <windows.h>

#include <string>

#include "hosts/memory/image.h"

namespace tessel::testhost {

// Creates and shows the window for `picture` (kept by reference and painted
// as it changes); null on failure.
HWND createHostWindow(const Image& picture, const std::string& caption);

}  // namespace tessel::testhost
