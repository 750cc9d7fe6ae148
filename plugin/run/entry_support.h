// What the entries of tessel.8bf and of a standalone filter share: the
// selector numbers, the host window of a record and selector 2's mark.
#pragma once

#include <windows.h>

#include <cstdint>

#include "run/host_interface.h"

namespace tessel {

enum Selector : int16_t { kAbout = 0, kParameters = 1, kPrepare = 2, kStart = 3, kContinue = 4, kFinish = 5 };

// The first word of platformData when it names a window, or none.
HWND hostWindow(const FilterRecord& record);

// Selector 2: a non-zero mark in the host's data word when it is still 0.
void markPrepared(intptr_t* data);

}  // namespace tessel
