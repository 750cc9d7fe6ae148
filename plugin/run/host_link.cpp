/*
 * A request sets the rates in the host's record, calls advanceState and copies the resulting
 * buffer pointers and rectangles into the run state. beginRunState clears that state, bands
 * included, so it has to come before the first advance of a run.
 */
#include "run/host_link.h"

#include <cstring>

namespace tessel {
namespace {

BandRect bandRect(const Rect& r) { return BandRect{r.left, r.top, r.right, r.bottom}; }

}  // namespace

int advance(const HostLink& host, RunContext& context) {
    FilterRecord* record = host.record;
    if (!record || !record->advanceState) return -123;
    int s = context.previewScale;
    // Scale 2 gives 131072, 1 gives 65536, 0 gives 32768 and -2 gives 16384; for PhotoPaint, 2
    // gives 131074.
    int32_t rate = host.kind == HostKind::PhotoPaint ? s * 65537 : s >= 1 ? s * 65536 : 65536 / (2 - s);
    record->inputRate = rate;
    record->maskRate = rate;
    int result = record->advanceState();
    captureBand(*record, context.run);
    return result;
}

void endRequests(const HostLink& host, RunContext& context) {
    if (!host.record) return;
    // Three empty rectangles ask for no data; the advance below still makes the call that tells
    // the host.
    host.record->inRect = Rect{};
    host.record->outRect = Rect{};
    host.record->maskRect = Rect{};
    advance(host, context);
}

void captureBand(const FilterRecord& record, RunState& run) {
    run.input = BandBuffer{static_cast<const uint8_t*>(record.inData), record.inRowBytes, bandRect(record.inRect)};
    run.mask = BandBuffer{static_cast<const uint8_t*>(record.maskData), record.maskRowBytes, bandRect(record.maskRect)};
}

void beginRunState(RunContext& context, const FilterRecord& record, uint32_t seed) {
    context.random.seed(seed);
    RunState& run = context.run;
    std::memset(&run, 0, sizeof run);
    run.X = record.imageSize.h;
    run.Y = record.imageSize.v;
    run.Z = record.planes;
    run.M = halfDiagonal(run.X, run.Y);
    for (int k = 0; k < 3; ++k) {
        run.background[k] = record.backColor[k];
        run.foreground[k] = record.foreColor[k];
    }
    run.planes = record.planes;
    context.hostAbort = record.abortProc;
}

}  // namespace tessel
