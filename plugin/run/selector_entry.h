// The one path from a host's call of ENTRYPOINT to a module's own work,
// shared by tessel.8bf and every standalone filter: what each selector does
// with the record, the data word and the result is the same for both; only
// the about box and the start sequence are the module's own.
#pragma once

#include <cstdint>

#include "run/host_interface.h"
#include "run/host_link.h"

namespace tessel {

struct ModuleSelectors {
    HostLink* host = nullptr;                          // takes the record and the host kind
    bool* parametersRequested = nullptr;               // set by selector 1, read by the start
    void (*about)() = nullptr;                         // selector 0
    int16_t (*start)(FilterRecord& record) = nullptr;  // selector 3: the dialog and the run
};

// Handles one call of ENTRYPOINT: every selector but the about box starts
// with a result of 0; selector 2 marks the data word; selectors 3 and 4 say
// which host this is.
void dispatchSelector(const ModuleSelectors& module, int16_t selector, FilterRecord* record, intptr_t* data,
                      int16_t* result);

}  // namespace tessel
