// Screenshots: a window as it is on the screen (frame and all), read back
// from its window device context.
#pragma once

#include <windows.h>

#include <string>

#include "hosts/memory/image.h"

namespace tessel::testhost {

bool captureWindow(HWND window, Image& image, std::string& error);

}  // namespace tessel::testhost
