#include "run/entry_support.h"

namespace tessel {
namespace {

// Selector 2's mark in the host's data word: any address the module owns.
int32_t preparedMark[4];

}  // namespace

// A handle that names no window (a host that fills platformData with
// something else) would make every dialog fail to open: owned by none, they
// open over the desktop instead.
HWND hostWindow(const FilterRecord& record) {
    const auto* platform = static_cast<const PlatformData*>(record.platformData);
    HWND window = platform ? reinterpret_cast<HWND>(static_cast<intptr_t>(platform->hwnd)) : nullptr;
    return window && IsWindow(window) ? window : nullptr;
}

void markPrepared(intptr_t* data) {
    if (data && *data == 0) *data = reinterpret_cast<intptr_t>(&preparedMark);
}

}  // namespace tessel
