/*
 * Keeps the globals of a run and moves their values to and from the host record. beginRunState
 * reseeds the shared generator and rebuilds runState from the record, while advance turns
 * previewScale into the record's rates just before it calls the host. advance and endRequests work
 * on hostRecord, so it must be set first.
 */
#include "run_state.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>

#include "shared_random.h"

namespace tessel {

FilterRecord* hostRecord = nullptr;
int hostKind = 0;
int previewScale = 1;
int fitScale = 32;
RunState runState = {};

int advance() {
    FilterRecord* record = hostRecord;
    if (!record || !record->advanceState) return -123;
    int s = previewScale;
    // Rates are 16.16 fixed point: s = 2 gives 131072 (2.0), s = -1 gives 65536 / 3 = 21845 (about
    // a third). Kind 2 gets s in both 16-bit halves.
    int32_t rate = hostKind == 2 ? s * 65537 : s >= 1 ? s * 65536 : 65536 / (2 - s);
    record->inputRate = rate;
    record->maskRate = rate;
    return record->advanceState();
}

void endRequests() {
    if (!hostRecord) return;
    hostRecord->inRect = Rect{};
    hostRecord->outRect = Rect{};
    hostRecord->maskRect = Rect{};
    // The host's result is dropped here.
    advance();
}

int32_t halfDiagonal(int32_t X, int32_t Y) {
    // X and Y are 16-bit image sizes, so the sum fits 64 bits easily; the
    // root is truncated like the language's sqr.
    int64_t sum = int64_t{X} * X + int64_t{Y} * Y;
    if (sum < 1) return 0;
    // For 300 x 400 the root is 500 and the result 250.
    return static_cast<int32_t>(std::sqrt(static_cast<double>(sum))) / 2;
}

void beginRunState(const FilterRecord& record, uint32_t seed) {
    sharedRandom().seed(seed);
    // Must precede the assignments below; it also leaves clock at 0, a final run.
    std::memset(&runState, 0, sizeof runState);
    runState.X = record.imageSize.h;
    runState.Y = record.imageSize.v;
    runState.Z = record.planes;
    runState.M = halfDiagonal(runState.X, runState.Y);
    for (int k = 0; k < 3; ++k) {
        runState.background[k] = record.backColor[k];
        runState.foreground[k] = record.foreColor[k];
    }
    runState.planes = record.planes;
}

int32_t millisecondsSinceMidnight() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    auto sinceEpoch = duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    // std::tm stops at whole seconds, so the milliseconds come from the clock: 01:02:03.004 gives
    // 3723004.
    int32_t ms = static_cast<int32_t>(sinceEpoch % 1000);
    const std::tm* local = std::localtime(&seconds);  // one thread: the static result is fine
    if (!local) return 0;
    return local->tm_hour * 3600000 + local->tm_min * 60000 + local->tm_sec * 1000 + ms;
}

}  // namespace tessel
