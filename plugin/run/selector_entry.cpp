#include "run/selector_entry.h"

#include "run/entry_support.h"
#include "run/host_recognition.h"
#include "run/worker_threads.h"

namespace tessel {
namespace {

// Lends the call's threads to the module's host link while the call lasts.
class CallWorkers {
public:
    CallWorkers(HostLink& host, WorkerThreads& workers) : host_(host), previous_(host.workers) {
        host.workers = &workers;
    }
    ~CallWorkers() { host_.workers = previous_; }
    CallWorkers(const CallWorkers&) = delete;
    CallWorkers& operator=(const CallWorkers&) = delete;

private:
    HostLink& host_;
    WorkerThreads* previous_;
};

}  // namespace

void dispatchSelector(const ModuleSelectors& module, int16_t selector, FilterRecord* record, intptr_t* data,
                      int16_t* result) {
    // Every run of this call (the preview's renders, the final run) shares
    // these threads; they are joined before the host's call returns, since
    // the host may unload the module then.
    WorkerThreads workers;
    CallWorkers lent(*module.host, workers);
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
