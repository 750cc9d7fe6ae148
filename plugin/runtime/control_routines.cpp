/*
 * Answers filter code's reads of slider, check box, selector, coordinate and colour values, and
 * decides when a running loop must stop. The routines reach their data through the RunContext
 * behind the VariableBlock, and the slider reads share one bounds-checked helper. Bad selectors
 * give a fixed fallback value, in some routines with calcerr set as well. The loop check keeps its
 * counter and clock in the run state between calls.
 */
#include "runtime/control_routines.h"

#include "contracts/int_wrap.h"
#include "contracts/run_context.h"

namespace tessel {
namespace {

constexpr int32_t kDayMs = 86400000;

const FilterState& filterOf(VariableBlock& vars) { return *contextOf(vars).filter; }

int32_t slider(VariableBlock& vars, int32_t i) {
    return i >= 0 && i < kSliderCount ? filterOf(vars).settings.ControlValues[i] : 0;
}

}  // namespace

int32_t routineCtl(VariableBlock& vars, int32_t i) {
    if (i < 0 || i >= kSliderCount) {
        setCalcerr(vars, kCalcerrRange);
        return 0;
    }
    return slider(vars, i);
}

int32_t routineVal(VariableBlock& vars, int32_t i, int32_t a, int32_t b) {
    if (i < 0 || i >= kSliderCount) {
        setCalcerr(vars, kCalcerrRange);
        return 0;
    }
    const ControlSlot& slot = filterOf(vars).definition.controls[i];
    // The divisor below, so equal bounds must be caught first.
    int32_t span = wrapSub(slot.hi, slot.lo);
    if (span == 0) {
        setCalcerr(vars, kCalcerrDomain);
        return 0;
    }
    // Multiplies before dividing to keep the fraction: bounds 0 and 255, slider 128, a = 0 and b =
    // 100 give 12800 / 255 = 50.
    return wrapAdd(a, wrapDiv(wrapMul(wrapSub(slider(vars, i), slot.lo), wrapSub(b, a)), span));
}

int32_t routineMap(VariableBlock& vars, int32_t i, int32_t n) {
    // Pair i is sliders 2i and 2i + 1. For i = 4 with eight sliders both read as 0, so the equal
    // case below returns n unchanged.
    int32_t lo = slider(vars, wrapMul(i, 2));
    int32_t hi = slider(vars, wrapAdd(wrapMul(i, 2), 1));
    if (lo < hi) {
        if (n <= lo) return 255;
        if (n >= hi) {
            setCalcerr(vars, kCalcerrRange);
            return 0;
        }
        // Falling ramp: lo 10, hi 20, n 15 gives 255 - 1275 / 10 = 128.
        return wrapSub(255, wrapDiv(wrapMul(wrapSub(n, lo), 255), wrapSub(hi, lo)));
    }
    if (lo == hi) return n;
    if (n <= hi) {
        setCalcerr(vars, kCalcerrRange);
        return 0;
    }
    if (n >= lo) return 255;
    // Rising ramp for swapped sliders: lo 20, hi 10, n 15 gives 127.
    return wrapDiv(wrapMul(wrapSub(n, hi), 255), wrapSub(lo, hi));
}

int32_t routineChk(VariableBlock& vars, int32_t i) {
    int last = contextOf(vars).standaloneRules ? 1 : 2;  // a standalone shows check boxes 1 and 2
    if (i < 0 || i > last) return 0;
    return filterOf(vars).settings.ControlValues[checkBoxSlot(i + 1)] != 0 ? 1 : 0;
}

int32_t routineSel(VariableBlock& vars, int32_t) { return filterOf(vars).settings.ControlValues[kSelectorSlot]; }

int32_t routineCdp(VariableBlock& vars, int32_t p, int32_t c) {
    const FilterState& filter = filterOf(vars);
    int32_t count = filter.definition.coordinateCount;
    // Keeps p inside the array even if the definition claims more points.
    if (count > kCoordinateCount) count = kCoordinateCount;
    if (p < 0 || p >= count) return -1;
    const CoordinatePair& point = filter.customCoordinates[p];
    if (c == 0) return point.x;
    if (c == 1) return point.y;
    return -1;
}

int32_t routineClr(VariableBlock& vars, int32_t i, int32_t c) {
    // Checked before the special colours, since c indexes their arrays too.
    if (c < 0 || c > 2) {
        setCalcerr(vars, kCalcerrRange);
        return 0;
    }
    const RunContext& context = contextOf(vars);
    if (i == -2) return context.run.background[c];
    if (i == -1) return context.run.foreground[c];
    int32_t count = context.filter->definition.colourCount;
    if (count > kColourCount) count = kColourCount;
    if (i < 0 || i >= count) {
        setCalcerr(vars, kCalcerrRange);
        return 0;
    }
    // Channel 0 is the lowest byte: 0x332211 with c = 1 gives 0x22.
    return static_cast<int32_t>((context.filter->settings.colours[i] >> (8 * c)) & 0xFF);
}

int32_t loopCheck(VariableBlock& vars) {
    RunContext& context = contextOf(vars);
    RunState& run = context.run;
    if (++run.loopCounter <= kLoopChecksPerProbe) return 0;
    run.loopCounter = 0;
    // With worker signals set, both paths return here, so the host callbacks below are not called.
    if (WorkerSignals* signals = context.workerSignals) {
        signals->probes.fetch_add(1, std::memory_order_relaxed);
        if (signals->stop.load(std::memory_order_relaxed) == 0) return 0;
        // A stopped preview reads -1 on this worker too, so that row code ends its row.
        if (run.clock != 0) run.clock = -1;
        return 1;
    }
    if (run.clock == 0 || run.clock == -1) return context.hostAbort ? (context.hostAbort() & 0xFF) : 0;
    int32_t elapsed = millisecondsSinceMidnight() - run.clock;
    // Past midnight the difference turns negative: start 86399000 and now 500 give 1500 ms.
    if (elapsed < 0) elapsed += kDayMs;
    if (elapsed > context.previewLimitMs || (context.inputPending && context.inputPending())) {
        run.clock = -1;
        return 1;
    }
    return 0;
}

}  // namespace tessel
