#include "run/run_driver.h"

#include <cstdio>
#include <cstring>

#include "contracts/int_wrap.h"
#include "run/parallel_band.h"
#include "run/vector_support.h"
#include "runtime/control_routines.h"
#include "runtime/math/math_colour.h"
#include "runtime/pixel_routines.h"
#include "runtime/routine_table.h"

namespace tessel {
namespace {

constexpr uint64_t bit(int slot) { return uint64_t{1} << slot; }

// The variables a pixel's fill sets only when the section names them.
constexpr uint64_t kOptionalSlots = ~(bit(kSlotR) | bit(kSlotG) | bit(kSlotB) | bit(kSlotA) | bit(kSlotr) |
                                      bit(kSlotg) | bit(kSlotb) | bit(kSlota) | bit(kSlotx) | bit(kSloty));

int16_t clip(int32_t v, int32_t lo, int32_t hi) { return static_cast<int16_t>(v <= lo ? lo : v >= hi ? hi : v); }

}  // namespace

bool bandMissing(const FilterRecord& rec) {
    const Rect& out = rec.outRect;
    return out.bottom > out.top && out.right > out.left && (!rec.inData || !rec.outData);
}

void RunSession::preparePlan(const uint8_t* code) {
    FilterDefinition& def = filter_.definition;
    RunnableCode runnable = runnableCode(def);
    // Stored code without the code of this build (a 64-bit build that was
    // not given the filter's x86-64 code) is not run as if it were empty.
    haveCode_ = def.codeLength <= 0 || runnable.length > 0;
    caller_ = sectionCaller(runnable.recompiled);
    for (Section section : kSections) {
        int32_t offset = runnable.entryOffsets[entryIndex(section)];
        bool present = offset >= 0 && offset < runnable.length && code[offset] != 0xC3;
        plan_.entries[sectionNumber(section)] = present ? code + offset : nullptr;
        uint64_t uses = 0;
        for (int slot = 0; slot < kPredefinedSlots; ++slot)
            if (def.variableUse[sectionNumber(section)][slot]) uses |= bit(slot);
        plan_.uses[sectionNumber(section)] = uses;
    }
    plan_.mainRow = nullptr;
#ifdef TESSEL_RECOMPILED_CODE
    int32_t row = def.x64Code.mainRowEntry;
    // The vector row where the processor has its instructions.
    const int32_t vectorRow = def.x64Code.vectorRowEntry;
    if (row >= 0 && vectorRow >= 0 && def.x64Code.vectorLanes <= allowedVectorLanes()) row = vectorRow;
    if (runnable.recompiled && plan_.entries[sectionNumber(Section::Main)] && row >= 0 && row < runnable.length)
        plan_.mainRow = code + row;
#endif
}

int RunSession::runMainRow(uint8_t* in, uint8_t* out, int32_t row, int32_t left, int32_t pixels) {
    run_.kind = Section::Main;
    run_.inPixel = in;
    run_.outPixel = out;
    run_.maskPixel = nullptr;
    run_.cx = left - run_.originX;
    run_.cy = row - run_.originY;
    run_.rowPixels = pixels;
    caller_.call(plan_.mainRow, &context_.vars, caller_.table, &fault_detail::guard.savedEsp);
    if (sectionFault.happened) {
        reportFault(Section::Main);
        return kRunFaulted;
    }
    return 0;
}

void RunSession::reportFault(Section kind) {
    char text[200];
    std::snprintf(text, sizeof text, "The filter stopped: %s in the %s section at code offset %d.", sectionFault.what,
                  sectionName(kind), sectionFault.codeOffset);
    messages_.showError(text);
}

void RunSession::setPlanes() {
    FilterRecord& rec = *host_.record;
    rec.inLoPlane = rec.outLoPlane = 0;
    rec.inHiPlane = rec.outHiPlane = static_cast<int16_t>(run_.planes - 1);
}

// After the final run, or when it stops early: nothing more is asked for.
void RunSession::clearRects() {
    host_.record->inRect = Rect{};
    host_.record->outRect = Rect{};
    host_.record->maskRect = Rect{};
}

// One band loop of apply; 0 when the area is done.
int RunSession::runBands(Section kind) {
    for (;;) {
        int result = runBand(true, kind);
        if (result != 0) return result;
        run_.bandTop += run_.bandRows;
        if (run_.bandTop >= run_.areaBottom) {
            run_.bandTop = run_.originY;
            return 0;
        }
        setBandRects(run_.bandLeft, run_.bandTop);
        if (!advanceBand()) return kRunFaulted;
    }
}

// A refused band would leave the buffers of the band before in the record,
// which the run would read and write as if they were this band's.
bool RunSession::advanceBand() {
    int result = advance(host_, context_);
    if (result == 0 && !bandMissing(*host_.record)) return true;
    reportNoPicture(result);
    return false;
}

void RunSession::reportNoPicture(int result) {
    char text[160];
    std::snprintf(text, sizeof text, kNoPictureFormat, result);
    messages_.showError(text);
}

RunSession::RunSession(const HostLink& host, RunContext& context, FilterState& filter, RunMessageSink& messages)
    : host_(host),
      context_(context),
      run_(context.run),
      filter_(filter),
      messages_(messages),
      access_(runnableCode(filter.definition).buffer),
      guard_(access_.entry(0), runnableCode(filter.definition).buffer.size()),
      previousFilter_(context.filter),
      workers_(host.workers ? host.workers : &ownWorkers_) {
    context_.filter = &filter;
    sectionFault = SectionFault{};
    preparePlan(access_.entry(0));
    permit_ = currentPermit(filter.definition);
}

RunSession::~RunSession() { context_.filter = previousFilter_; }

void RunSession::setBandRects(int32_t left, int32_t top) {
    FilterRecord& rec = *host_.record;
    int32_t right = left + run_.bandWidth;
    int32_t bottom = top + run_.bandRows;
    const Rect& sel = rec.filterRect;
    Rect out{clip(top, sel.top, sel.bottom), clip(left, sel.left, sel.right), clip(bottom, sel.top, sel.bottom),
             clip(right, sel.left, sel.right)};
    rec.outRect = out;
    rec.maskRect = out;
    rec.inRect = Rect{clip(top, 0, rec.imageSize.v), clip(left, 0, rec.imageSize.h), clip(bottom, 0, rec.imageSize.v),
                      clip(right, 0, rec.imageSize.h)};
    run_.bandLeft = left;
    run_.bandTop = top;
}

// The channels of the pixel at p, as read and as the default result.
inline void fillChannels(int32_t* v, const uint8_t* p, bool alpha) {
    int32_t r = p[0], g = p[1], b = p[2];
    int32_t a = alpha ? p[3] : 255;
    v[kSlotr] = v[kSlotR] = r;
    v[kSlotg] = v[kSlotG] = g;
    v[kSlotb] = v[kSlotB] = b;
    v[kSlota] = v[kSlotA] = a;
}

inline void storePixel(const int32_t* v, uint8_t* out, bool alpha) {
    out[0] = clampByte(v[kSlotR]);
    out[1] = clampByte(v[kSlotG]);
    out[2] = clampByte(v[kSlotB]);
    if (alpha) out[3] = clampByte(v[kSlotA]);
}

// The variables beyond the channels and the position, for a section that
// names any of them (most name none).
static void fillOptionalVariables(RunContext& context, uint64_t uses, Section kind, int32_t x, int32_t y);

void fillSectionVariables(RunContext& context, uint64_t uses, Section kind) {
    RunState& run = context.run;
    int32_t* v = context.vars.slots;
    if (kind == Section::Pass1 || kind == Section::Main) fillChannels(v, run.inPixel, run.planes >= 4);
    // At scale 1 (every final run) the coordinates are the position itself.
    const bool unscaled = context.previewScale == 1;
    int32_t x = unscaled ? run.cx : scaledCoordinate(context, run.cx);
    int32_t y = unscaled ? run.cy : scaledCoordinate(context, run.cy);
    v[kSlotx] = x;
    v[kSloty] = y;
    if (uses & kOptionalSlots) fillOptionalVariables(context, uses, kind, x, y);
}

// The generated code may assign any of the optional variables, so each is
// filled again for every pixel.
static void fillOptionalVariables(RunContext& context, uint64_t uses, Section kind, int32_t x, int32_t y) {
    RunState& run = context.run;
    VariableBlock& vars = context.vars;
    int32_t* v = vars.slots;
    const bool readsPixel = kind == Section::Pass1 || kind == Section::Main;
    if (readsPixel && (uses & (bit(kSloti) | bit(kSlotu) | bit(kSlotv)))) {
        int32_t r = v[kSlotr], g = v[kSlotg], b = v[kSlotb];
        if (uses & bit(kSloti)) v[kSloti] = (76 * r + 150 * g + 29 * b) / 256;
        if (uses & bit(kSlotu)) v[kSlotu] = (-19 * r - 37 * g + 56 * b) / 256;
        if (uses & bit(kSlotv)) v[kSlotv] = (78 * r - 65 * g - 13 * b) / 256;
    }
    if (uses & (bit(kSlotd) | bit(kSlotm))) {
        int32_t dx = x - run.X / 2;
        int32_t dy = y - run.Y / 2;
        if (uses & bit(kSlotd)) v[kSlotd] = routineC2d(vars, dx, dy);
        if (uses & bit(kSlotm)) {
            uint32_t sum = static_cast<uint32_t>(dx) * static_cast<uint32_t>(dx) +
                           static_cast<uint32_t>(dy) * static_cast<uint32_t>(dy);
            v[kSlotm] = routineSqr(vars, static_cast<int32_t>(sum));
        }
    }
    constexpr uint64_t kRunStateSlots = bit(kSlotX) | bit(kSlotY) | bit(kSlotZ) | bit(kSlotM) | bit(kSlotBgr) |
                                        bit(kSlotBgg) | bit(kSlotBgb) | bit(kSlotFgr) | bit(kSlotFgg) | bit(kSlotFgb) |
                                        bit(kSlotCcx) | bit(kSlotCcy);
    if (uses & kRunStateSlots) {
        if (uses & bit(kSlotX)) v[kSlotX] = run.X;
        if (uses & bit(kSlotY)) v[kSlotY] = run.Y;
        if (uses & bit(kSlotZ)) v[kSlotZ] = run.Z;
        if (uses & bit(kSlotM)) v[kSlotM] = run.M;
        for (int k = 0; k < 3; ++k) {
            if (uses & bit(kSlotBgr + k)) v[kSlotBgr + k] = run.background[k];
            if (uses & bit(kSlotFgr + k)) v[kSlotFgr + k] = run.foreground[k];
        }
        if (uses & bit(kSlotCcx)) v[kSlotCcx] = run.ccx;
        if (uses & bit(kSlotCcy)) v[kSlotCcy] = run.ccy;
    }
    if (readsPixel && (uses & bit(kSlotMsk))) v[kSlotMsk] = run.maskPixel ? *run.maskPixel : 255;
    if (uses & bit(kSlotInpreview)) {
        int s = context.previewScale;
        v[kSlotInpreview] = run.clock == 0 ? 0 : context.standaloneRules ? 1 : s >= 1 ? s : s - 1;
    }
    if (uses & bit(kSlotCalcerr)) v[kSlotCalcerr] = 0;
}

void writeOutputPixel(RunContext& context) {
    storePixel(context.vars.slots, context.run.outPixel, context.run.planes >= 4);
}

void RunSession::fillVariables(Section kind) { fillSectionVariables(context_, plan_.uses[sectionNumber(kind)], kind); }

void RunSession::writePixel() { writeOutputPixel(context_); }

int32_t RunSession::runProgram(Section kind) {
    run_.kind = kind;
    if (kind == Section::Init) {
        std::memset(&context_.vars, 0, sizeof context_.vars);
        if (!createStorageArea(context_.storage, storageSize(filter_.definition.runOptions)))
            messages_.showError(kStorageFailedText);
    }
    const uint8_t* entry = plan_.entries[sectionNumber(kind)];
    if (!entry) return 0;
    fillVariables(kind);
    int32_t result = caller_.call(entry, &context_.vars, caller_.table, &fault_detail::guard.savedEsp);
    if (sectionFault.happened) {
        reportFault(kind);
        return 0;
    }
    if (kind == Section::Main) writePixel();
    return result;
}

namespace {

// The pixels [left, right) of one row, until the section faults or the loop
// check stops a preview: the column it stopped at, or right. A simple row
// (scale 1, no mask, no optional variable) leaves the tests for those out.
template <bool kWrites, bool kAlpha, bool kSimple>
int32_t pixelLoop(const RowTarget& target, Section kind, const uint8_t* entry, uint8_t* in, uint8_t* out, uint8_t* mask,
                  int32_t left, int32_t right, int32_t cy, int32_t y) {
    RunContext& context = target.context;
    RunState& run = context.run;
    VariableBlock& vars = context.vars;
    const int32_t planes = kAlpha ? run.planes : 3;
    const uint64_t uses = target.uses;
    const bool optional = !kSimple && (uses & kOptionalSlots) != 0;
    const bool unscaled = kSimple || context.previewScale == 1;
    const SectionCall call = target.caller.call;
    const void* const* table = target.caller.table;
    uintptr_t* savedEsp = target.savedEsp;
    const bool& faulted = *target.faulted;
    int32_t cx = left - run.originX;
    for (int32_t column = left; column < right; ++column, ++cx, in += planes, out += planes) {
        if (!kSimple && mask && *mask++ == 0) continue;
        run.inPixel = in;
        run.outPixel = out;
        if (!kSimple) run.maskPixel = mask ? mask - 1 : nullptr;
        // The position is stored for each pixel that runs, so that after the
        // row the run state names the last pixel that ran, masked rows or not.
        run.cx = cx;
        run.cy = cy;
        fillChannels(vars.slots, in, kAlpha);
        const int32_t x = unscaled ? cx : scaledCoordinate(context, cx);
        vars.slots[kSlotx] = x;
        vars.slots[kSloty] = y;
        if (optional) fillOptionalVariables(context, uses, kind, x, y);
        call(entry, &vars, table, savedEsp);
        if (faulted) return column;
        if (kWrites) storePixel(vars.slots, out, kAlpha);
        if (run.clock == -1) return column;
    }
    return right;
}

}  // namespace

int32_t runRowPixels(const RowTarget& target, Section kind, const uint8_t* entry, uint8_t* in, uint8_t* out,
                     uint8_t* mask, int32_t row, int32_t left, int32_t right) {
    RunContext& context = target.context;
    RunState& run = context.run;
    const bool unscaled = context.previewScale == 1;
    const int32_t cy = row - run.originY;
    const int32_t y = unscaled ? cy : scaledCoordinate(context, cy);
    run.maskPixel = nullptr;
    const bool simple = unscaled && !mask && (target.uses & kOptionalSlots) == 0;
    const bool alpha = run.planes >= 4;
#ifndef TESSEL_NATIVE_X64
    // A simple row of the stored code runs in the glue's row loop, which does
    // per pixel what the C++ loop below does without a call of its own around
    // each section.
    const bool storedCode = target.caller.call == &tessel_call_section;
    if (storedCode && simple && (run.planes == 3 || run.planes == 4)) {
        TesselRowCall call{entry,        &context, target.caller.table,   target.savedEsp, in, out, left - run.originX,
                           right - left, y,        kind == Section::Main, alpha,           0};
        tessel_run_row(&call);
        // A fault returns straight from the section: cx names its pixel.
        if (*target.faulted) return run.cx + run.originX;
        return call.done < call.count ? left + call.done : right;
    }
#endif
    // Eight forms of the loop, so that none tests per pixel what holds for the row.
    using Loop = int32_t (*)(const RowTarget&, Section, const uint8_t*, uint8_t*, uint8_t*, uint8_t*, int32_t, int32_t,
                             int32_t, int32_t);
    constexpr Loop kLoops[2][2][2] = {{{&pixelLoop<false, false, false>, &pixelLoop<false, false, true>},
                                       {&pixelLoop<false, true, false>, &pixelLoop<false, true, true>}},
                                      {{&pixelLoop<true, false, false>, &pixelLoop<true, false, true>},
                                       {&pixelLoop<true, true, false>, &pixelLoop<true, true, true>}}};
    Loop loop = kLoops[kind == Section::Main][alpha][simple];
    return loop(target, kind, entry, in, out, mask, left, right, cy, y);
}

// One row of pass1 or main pixels, [left, right) of image row `row`:
// everything that holds for the whole row is worked out once, so that a
// pixel costs its fill, the section call and the write. 0, or kRunFaulted;
// a preview the loop check stopped (clock -1) returns 0 at once.
int RunSession::runRow(Section kind, uint8_t* in, uint8_t* out, uint8_t* mask, int32_t row, int32_t left,
                       int32_t right) {
    RunState& run = run_;
    const uint8_t* entry = plan_.entries[sectionNumber(kind)];
    const int32_t firstCount = run.pixelCount - left;
    run.pixelCount = firstCount + right;
    if (!entry) return 0;
    const RowTarget target{context_, plan_.uses[sectionNumber(kind)], caller_, &fault_detail::guard.savedEsp,
                           &sectionFault.happened};
    int32_t stopped = runRowPixels(target, kind, entry, in, out, mask, row, left, right);
    if (stopped == right) return 0;
    run.pixelCount = firstCount + stopped + 1;
    if (!sectionFault.happened) return 0;
    reportFault(kind);
    return kRunFaulted;
}

int RunSession::runBand(bool withHostCallbacks, Section kind) {
    const FilterRecord& rec = *host_.record;
    const Rect out = rec.outRect;
    const int32_t planes = run_.planes;
    if (out.bottom <= out.top || out.right <= out.left) return 0;  // a band outside the selection
    if (bandMissing(rec)) {
        reportNoPicture(0);
        return kRunFaulted;
    }
    uint8_t* inRow = static_cast<uint8_t*>(rec.inData) + (out.top - rec.inRect.top) * rec.inRowBytes +
                     (out.left - rec.inRect.left) * planes;
    uint8_t* outRow = static_cast<uint8_t*>(rec.outData);
    uint8_t* maskRow = rec.maskData
                           ? static_cast<uint8_t*>(rec.maskData) + (out.top - rec.maskRect.top) * rec.maskRowBytes +
                                 (out.left - rec.maskRect.left)
                           : nullptr;
    run_.kind = kind;
    // At scale 1 without a mask, x86-64 row code runs whole rows of the main section.
    const bool byRows = kind == Section::Main && plan_.mainRow && !maskRow && context_.previewScale == 1;
    if (int threads = threadsForBand(kind, out.bottom - out.top, out.right - out.left); threads > 1) {
        int shared = runBandOnAllCores(withHostCallbacks, kind, threads, BandStart{inRow, outRow, maskRow}, byRows);
        if (shared != kBandNotShared) return shared;
    }
    for (int32_t row = out.top; row < out.bottom; ++row) {
        if (byRows) {
            if (runMainRow(inRow, outRow, row, out.left, out.right - out.left) != 0) return kRunFaulted;
        } else if (runRow(kind, inRow, outRow, maskRow, row, out.left, out.right) != 0) {
            return kRunFaulted;
        }
        if (run_.clock == -1) return 0;
        inRow += rec.inRowBytes;
        outRow += rec.outRowBytes;
        if (maskRow) maskRow += rec.maskRowBytes;
        if (withHostCallbacks) {
            if (rec.abortProc && (rec.abortProc() & 0xFF) != 0) return userCanceledErr;
            if (rec.progressProc) rec.progressProc(run_.pixelCount, run_.pixelTotal);
        }
    }
    return 0;
}

void RunSession::startInit() {
    const CoordinatePair& point = filter_.customCoordinates[filter_.currentCoordinate];
    if (point.x >= 0 && point.y >= 0) {
        run_.ccx = point.x;
        run_.ccy = point.y;
    } else {
        run_.ccx = run_.X / 2;
        run_.ccy = run_.Y / 2;
    }
    runProgram(Section::Init);
}

int16_t RunSession::apply() {
    FilterRecord& rec = *host_.record;
    const FilterState& filter = filter_;
    RunMessageSink& messages = messages_;
    if (!ready()) {
        messages.showError(kCodeNotRunnableText);
        clearRects();
        return kRunFaulted;
    }
    context_.previewScale = 1;
    const int32_t width = rec.imageSize.h;
    const int32_t height = rec.imageSize.v;
    if (filter.definition.runOptions & kOptionFonlysel) {
        run_.originX = rec.filterRect.left;
        run_.originY = rec.filterRect.top;
        run_.areaRight = rec.filterRect.right;
        run_.areaBottom = rec.filterRect.bottom;
    } else {
        run_.originX = 0;
        run_.originY = 0;
        run_.areaRight = width;
        run_.areaBottom = height;
    }
    run_.X = run_.areaRight - run_.originX;
    run_.Y = run_.areaBottom - run_.originY;
    run_.M = halfDiagonal(run_.X, run_.Y);

    const bool hasPass1 = plan_.entries[sectionNumber(Section::Pass1)] != nullptr;
    run_.pixelCount = 0;
    run_.pixelTotal = width * height * (hasPass1 ? 2 : 1);

    run_.bandWidth = width;
    // A budget too small for one row still gets one row per band, so the
    // loop always advances.
    int32_t perRow = (2 * run_.planes + 2) * (width + 4);
    int32_t rows = perRow > 0 ? rec.maxSpace / perRow : height;
    if (rows > height) rows = height;
    if (rows < 1) rows = 1;
    run_.bandRows = rows;
    if (rows < height) messages.showWarning(kBandWarningText, kBandWarningTitle);

    // Three channels are read and written per pixel: an RGB record of fewer
    // planes has no picture the filter could run over.
    if (rec.imageMode != plugInModeRGBColor || rec.planes < 3) return filterBadMode;

    int result = 0;
    setBandRects(run_.originX, run_.originY);
    setPlanes();
    if (!advanceBand()) {
        clearRects();
        return kRunFaulted;
    }
    startInit();
    if (sectionFault.happened) result = kRunFaulted;

    if (result == 0 && hasPass1) {
        result = runBands(Section::Pass1);
        if (result == 0) endRequests(host_, context_);
    }
    if (result == 0) {
        setBandRects(run_.originX, run_.originY);
        setPlanes();
        if (!advanceBand()) result = kRunFaulted;
    }
    if (result == 0) {
        runProgram(Section::Init1);
        if (sectionFault.happened) result = kRunFaulted;
    }
    if (result == 0) result = runBands(Section::Main);
    clearRects();
    return static_cast<int16_t>(result);
}

int16_t applyFilter(const HostLink& host, RunContext& context, FilterState& filter, RunMessageSink& messages) {
    RunSession session(host, context, filter, messages);
    return session.apply();
}

}  // namespace tessel
