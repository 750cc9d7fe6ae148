#include "control_routines.h"

#include "run_state.h"
#include "runtime_context.h"
#include "wrapping.h"

namespace tessel {
namespace {

constexpr int32_t kLoopChecksPerProbe = 10000;
constexpr int32_t kPreviewLimitMs = 15000;
constexpr int32_t kDayMs = 86400000;

void setCalcerr(VariableBlock& vars, int32_t code) { vars.slots[kSlotCalcerr] = code; }

int32_t slider(int32_t i) { return i >= 0 && i < kSliderCount ? runFilter->settings.ControlValues[i] : 0; }

}  // namespace

int32_t routineCtl(VariableBlock& vars, int32_t i) {
    if (i < 0 || i >= kSliderCount) {
        setCalcerr(vars, 1);
        return 0;
    }
    return slider(i);
}

int32_t routineVal(VariableBlock& vars, int32_t i, int32_t a, int32_t b) {
    if (i < 0 || i >= kSliderCount) {
        setCalcerr(vars, 1);
        return 0;
    }
    const ControlSlot& slot = runFilter->definition.controls[i];
    int32_t span = wrapSub(slot.hi, slot.lo);
    if (span == 0) {
        setCalcerr(vars, 2);
        return 0;
    }
    return wrapAdd(a, wrapDiv(wrapMul(wrapSub(slider(i), slot.lo), wrapSub(b, a)), span));
}

int32_t routineMap(VariableBlock& vars, int32_t i, int32_t n) {
    int32_t lo = slider(wrapMul(i, 2));
    int32_t hi = slider(wrapAdd(wrapMul(i, 2), 1));
    if (lo < hi) {
        if (n <= lo) return 255;
        if (n >= hi) {
            setCalcerr(vars, 1);
            return 0;
        }
        return wrapSub(255, wrapDiv(wrapMul(wrapSub(n, lo), 255), wrapSub(hi, lo)));
    }
    if (lo == hi) return n;
    if (n <= hi) {
        setCalcerr(vars, 1);
        return 0;
    }
    if (n >= lo) return 255;
    return wrapDiv(wrapMul(wrapSub(n, hi), 255), wrapSub(lo, hi));
}

int32_t routineChk(VariableBlock&, int32_t i) {
    if (i < 0 || i > 2) return 0;
    return runFilter->settings.ControlValues[checkBoxSlot(i + 1)] != 0 ? 1 : 0;
}

int32_t routineSel(VariableBlock&, int32_t) { return runFilter->settings.ControlValues[kSelectorSlot]; }

int32_t routineCdp(VariableBlock&, int32_t p, int32_t c) {
    int32_t count = runFilter->definition.coordinateCount;
    if (count > kCoordinateCount) count = kCoordinateCount;
    if (p < 0 || p >= count) return -1;
    const CoordinatePair& point = runFilter->customCoordinates[p];
    if (c == 0) return point.x;
    if (c == 1) return point.y;
    return -1;
}

int32_t routineClr(VariableBlock& vars, int32_t i, int32_t c) {
    if (c < 0 || c > 2) {
        setCalcerr(vars, 1);
        return 0;
    }
    if (i == -2) return runState.background[c];
    if (i == -1) return runState.foreground[c];
    int32_t count = runFilter->definition.colourCount;
    if (count > kColourCount) count = kColourCount;
    if (i < 0 || i >= count) {
        setCalcerr(vars, 1);
        return 0;
    }
    return static_cast<int32_t>((runFilter->settings.colours[i] >> (8 * c)) & 0xFF);
}

int32_t loopCheck() {
    if (++runState.loopCounter <= kLoopChecksPerProbe) return 0;
    runState.loopCounter = 0;
    if (runState.clock == 0 || runState.clock == -1) {
        AbortProc abort = hostRecord ? hostRecord->abortProc : nullptr;
        return abort ? (abort() & 0xFF) : 0;
    }
    int32_t elapsed = millisecondsSinceMidnight() - runState.clock;
    if (elapsed < 0) elapsed += kDayMs;
    if (elapsed > kPreviewLimitMs || (previewInputPending && previewInputPending())) {
        runState.clock = -1;
        return 1;
    }
    return 0;
}

}  // namespace tessel
