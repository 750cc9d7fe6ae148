// The host of the current entry call, and the two operations through which
// every buffer request reaches it.
#pragma once

#include <cstdint>

#include "contracts/run_context.h"
#include "run/host_interface.h"
#include "run/host_kind.h"

namespace tessel {

class WorkerThreads;

struct HostLink {
    FilterRecord* record = nullptr;  // the record of the current entry call
    HostKind kind = HostKind::None;
    // The threads of the current entry call, which every run of the call
    // shares; null: each run starts threads of its own.
    WorkerThreads* workers = nullptr;
};

// inputRate/maskRate from the context's preview scale, then advanceState;
// the buffers the host delivered become the context's band. -123 without a
// host or callback.
int advance(const HostLink& host, RunContext& context);
// Empties inRect, outRect and maskRect and tells the host.
void endRequests(const HostLink& host, RunContext& context);

// Copies the record's input and mask buffers and rectangles into the run
// state, where the routines read them.
void captureBand(const FilterRecord& record, RunState& run);

// The start selector's preparation: seeds the random generator and fills
// the run state from the record (image size, planes, M, colours).
void beginRunState(RunContext& context, const FilterRecord& record, uint32_t seed);

}  // namespace tessel
