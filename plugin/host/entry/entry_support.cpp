#include "entry_support.h"

namespace tessel {
namespace {

// Selector 2's mark in the host's data word: any address the module owns.
int32_t preparedMark[4];

}  // namespace

HWND hostWindow(const FilterRecord& record) {
    const auto* platform = static_cast<const PlatformData*>(record.platformData);
    return platform ? reinterpret_cast<HWND>(static_cast<intptr_t>(platform->hwnd)) : nullptr;
}

void markPrepared(intptr_t* data) {
    if (data && *data == 0) *data = reinterpret_cast<intptr_t>(&preparedMark);
}

}  // namespace tessel
