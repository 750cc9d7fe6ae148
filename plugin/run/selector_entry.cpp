#include "run/selector_entry.h"

#include "run/entry_support.h"
#include "run/host_recognition.h"

namespace tessel {

void dispatchSelector(const ModuleSelectors& module, int16_t selector, FilterRecord* record, intptr_t* data,
                      int16_t* result) {
    module.host->record = record;
    if (selector != kAbout && result) *result = 0;
    switch (selector) {
    case kAbout: module.about(); break;
    case kParameters: *module.parametersRequested = true; break;
    case kPrepare: markPrepared(data); break;
    case kStart:
        module.host->kind = recogniseHost();
        if (record && result) *result = module.start(*record);
        break;
    case kContinue: module.host->kind = recogniseHost(); break;
    default: break;
    }
}

}  // namespace tessel
