/*
 * Runs a compiled filter over the host's image band by band, calling generated section code for
 * each unmasked pixel. A RunSession installs the filter and fills the plan; setBandRects and
 * advance fetch a band, runBand walks its pixels, and runProgram fills the variable slots, calls
 * the section and, for main, writes the pixel. applyFilter drives this in the order init, pass1,
 * init1, main. The steps share plan, runState, variableBlock and hostRecord, so a session must
 * exist before a section runs.
 */
#include "run_driver.h"

#include <cstdio>
#include <cstring>

#include "control_routines.h"
#include "math_colour.h"
#include "pixel_routines.h"
#include "run_state.h"
#include "runtime_context.h"

namespace tessel {
namespace {

// The session's view of the filter, prepared once per run so that the
// per-pixel path only tests bits.
struct SessionPlan {
    RunMessageSink* messages;
    const uint8_t* code;        // start of the executable code buffer
    const uint8_t* entries[4];  // per SectionKind; null when the section is empty
    uint64_t uses[4];           // per SectionKind: bit k = variableUse flag of slot k
};

SessionPlan plan = {};

// Both tables are indexed by SectionKind, so their order must follow that enum.
constexpr int kEntryOfKind[4] = {kEntryInit, kEntryPass1, kEntryMain, kEntryInit1};
constexpr const char* kSectionNames[4] = {"init", "pass1", "main", "init1"};

// A shift by 64 or more is undefined, so the predefined slots have to fit in one 64-bit word.
constexpr uint64_t bit(int slot) { return uint64_t{1} << slot; }

int16_t clip(int32_t v, int32_t lo, int32_t hi) {
    return static_cast<int16_t>(v <= lo ? lo : v >= hi ? hi : v);
}

uint8_t clampByte(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Offsets outside the code buffer and sections that start with a return instruction become null
// entries, which runProgram skips.
void preparePlan(FilterState& filter, const uint8_t* code, RunMessageSink& messages) {
    const FilterDefinition& def = filter.definition;
    plan.messages = &messages;
    plan.code = code;
    for (int kind = 0; kind < 4; ++kind) {
        int32_t offset = def.entryOffsets[kEntryOfKind[kind]];
        bool present = offset >= 0 && offset < def.codeLength && code[offset] != 0xC3;
        plan.entries[kind] = present ? code + offset : nullptr;
        uint64_t uses = 0;
        for (int slot = 0; slot < kPredefinedSlots; ++slot)
            if (def.variableUse[kind][slot]) uses |= bit(slot);
        plan.uses[kind] = uses;
    }
}

void reportFault(int kind) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "The filter stopped: %s in the %s section at code offset %d.",
                  sectionFault.what, kSectionNames[kind], sectionFault.codeOffset);
    plan.messages->showError(text);
}

void setPlanes() {
    FilterRecord& rec = *hostRecord;
    rec.inLoPlane = rec.outLoPlane = 0;
    rec.inHiPlane = rec.outHiPlane = static_cast<int16_t>(runState.planes - 1);
}

// After the final run, or when it stops early: nothing more is asked for.
void clearRects() {
    hostRecord->inRect = Rect{};
    hostRecord->outRect = Rect{};
    hostRecord->maskRect = Rect{};
}

// One band loop of applyFilter; 0 when the area is done.
int runBands(int kind) {
    // The caller has already fetched the first band, so the loop fetches only after finishing one.
    // With an area from 0 to 100 and 40 rows per band, bandTop goes 0, 40, 80, and 120 ends the
    // loop and resets it to the origin.
    for (;;) {
        int result = runBand(true, kind);
        if (result != 0) return result;
        runState.bandTop += runState.bandRows;
        if (runState.bandTop >= runState.areaBottom) {
            runState.bandTop = runState.originY;
            return 0;
        }
        setBandRects(runState.bandLeft, runState.bandTop);
        advance();
    }
}

}  // namespace

// guard_ takes its address from access_, so access_ has to be initialised first. sectionFault is
// cleared because a fault left from an earlier run would end this one at once.
RunSession::RunSession(FilterState& filter, RunMessageSink& messages)
    : access_(filter.definition.codeBuffer), guard_(access_.entry(0)), previousFilter_(runFilter) {
    runFilter = &filter;
    sectionFault = SectionFault{};
    preparePlan(filter, access_.entry(0), messages);
}

RunSession::~RunSession() { runFilter = previousFilter_; }

// Output and mask are clipped to the selection, input only to the image, so inRect may begin above
// or left of outRect. A band wholly outside collapses: rows 0 to 8 against a selection starting at
// row 20 give top and bottom 20. bandTop keeps the unclipped value, from which runBands steps on.
void setBandRects(int32_t left, int32_t top) {
    FilterRecord& rec = *hostRecord;
    int32_t right = left + runState.bandWidth;
    int32_t bottom = top + runState.bandRows;
    const Rect& sel = rec.filterRect;
    Rect out{clip(top, sel.top, sel.bottom), clip(left, sel.left, sel.right), clip(bottom, sel.top, sel.bottom),
             clip(right, sel.left, sel.right)};
    rec.outRect = out;
    rec.maskRect = out;
    rec.inRect = Rect{clip(top, 0, rec.imageSize.v), clip(left, 0, rec.imageSize.h), clip(bottom, 0, rec.imageSize.v),
                      clip(right, 0, rec.imageSize.h)};
    runState.bandLeft = left;
    runState.bandTop = top;
}

// Derived slots are filled only when plan.uses marks them; a slot not filled keeps its earlier
// value. Both cases of each colour letter start from the input pixel, so a main section that never
// sets G writes the source green.
void fillVariables(int kind) {
    int32_t* v = variableBlock.slots;
    uint64_t uses = plan.uses[kind];
    bool readsPixel = kind == kKindPass1 || kind == kKindMain;
    if (readsPixel) {
        const uint8_t* p = runState.inPixel;
        int32_t r = p[0], g = p[1], b = p[2];
        int32_t a = runState.planes >= 4 ? p[3] : 255;
        v[kSlotr] = v[kSlotR] = r;
        v[kSlotg] = v[kSlotG] = g;
        v[kSlotb] = v[kSlotB] = b;
        v[kSlota] = v[kSlotA] = a;
        // These weights add up to 255, so white gives 255 * 255 / 256 = 254. The weights of the
        // next two lines sum to 0, so any grey gives 0 there.
        if (uses & bit(kSloti)) v[kSloti] = (76 * r + 150 * g + 29 * b) / 256;
        if (uses & bit(kSlotu)) v[kSlotu] = (-19 * r - 37 * g + 56 * b) / 256;
        if (uses & bit(kSlotv)) v[kSlotv] = (78 * r - 65 * g - 13 * b) / 256;
    }
    int32_t x = scaledCoordinate(runState.cx);
    int32_t y = scaledCoordinate(runState.cy);
    v[kSlotx] = x;
    v[kSloty] = y;
    if (uses & (bit(kSlotd) | bit(kSlotm))) {
        int32_t dx = x - runState.X / 2;
        int32_t dy = y - runState.Y / 2;
        if (uses & bit(kSlotd)) v[kSlotd] = routineC2d(variableBlock, dx, dy);
        if (uses & bit(kSlotm)) {
            // Unsigned arithmetic lets a large sum wrap, where signed overflow would be undefined.
            uint32_t sum = static_cast<uint32_t>(dx) * static_cast<uint32_t>(dx) +
                           static_cast<uint32_t>(dy) * static_cast<uint32_t>(dy);
            v[kSlotm] = routineSqr(variableBlock, static_cast<int32_t>(sum));
        }
    }
    constexpr uint64_t kRunStateSlots = bit(kSlotX) | bit(kSlotY) | bit(kSlotZ) | bit(kSlotM) | bit(kSlotBgr) |
                                        bit(kSlotBgg) | bit(kSlotBgb) | bit(kSlotFgr) | bit(kSlotFgg) |
                                        bit(kSlotFgb) | bit(kSlotCcx) | bit(kSlotCcy);
    if (uses & kRunStateSlots) {
        if (uses & bit(kSlotX)) v[kSlotX] = runState.X;
        if (uses & bit(kSlotY)) v[kSlotY] = runState.Y;
        if (uses & bit(kSlotZ)) v[kSlotZ] = runState.Z;
        if (uses & bit(kSlotM)) v[kSlotM] = runState.M;
        for (int k = 0; k < 3; ++k) {
            if (uses & bit(kSlotBgr + k)) v[kSlotBgr + k] = runState.background[k];
            if (uses & bit(kSlotFgr + k)) v[kSlotFgr + k] = runState.foreground[k];
        }
        if (uses & bit(kSlotCcx)) v[kSlotCcx] = runState.ccx;
        if (uses & bit(kSlotCcy)) v[kSlotCcy] = runState.ccy;
    }
    if (readsPixel && (uses & bit(kSlotMsk))) v[kSlotMsk] = runState.maskPixel ? *runState.maskPixel : 255;
    if (uses & bit(kSlotInpreview)) {
        // Zero marks the final run; in a preview, scale 2 gives 2 and scale 0 gives -1.
        int s = previewScale;
        v[kSlotInpreview] = runState.clock == 0 ? 0 : s >= 1 ? s : s - 1;
    }
    if (uses & bit(kSlotCalcerr)) v[kSlotCalcerr] = 0;
}

void writePixel() {
    const int32_t* v = variableBlock.slots;
    uint8_t* out = runState.outPixel;
    out[0] = clampByte(v[kSlotR]);
    out[1] = clampByte(v[kSlotG]);
    out[2] = clampByte(v[kSlotB]);
    if (runState.planes >= 4) out[3] = clampByte(v[kSlotA]);
}

// Init resets the variable block and the storage even when its section is empty, so it has to run
// before the other kinds. A fault returns 0, as an empty section does, so callers must check
// sectionFault to tell them apart.
int32_t runProgram(int kind) {
    runState.kind = kind;
    if (kind == kKindInit) {
        std::memset(&variableBlock, 0, sizeof variableBlock);
        createStorageArea(storageSize(runFilter->definition.runOptions), *plan.messages);
    }
    const uint8_t* entry = plan.entries[kind];
    if (!entry) return 0;
    fillVariables(kind);
    int32_t result = callSection(entry);
    if (sectionFault.happened) {
        reportFault(kind);
        return 0;
    }
    if (kind == kKindMain) writePixel();
    return result;
}

// Returns 0 when the band is done, empty or stopped by a clock of -1, kRunFaulted after a fault,
// and userCanceledErr when the host aborts.
int runBand(bool withHostCallbacks, int kind) {
    const FilterRecord& rec = *hostRecord;
    const Rect out = rec.outRect;
    const int32_t planes = runState.planes;
    if (out.bottom <= out.top || out.right <= out.left) return 0;  // a band outside the selection
    // inData begins at inRect and outData at outRect. With inRect.top 0, outRect.top 10 and equal
    // left edges, reading starts 10 rows into the input.
    uint8_t* inRow = static_cast<uint8_t*>(rec.inData) + (out.top - rec.inRect.top) * rec.inRowBytes +
                     (out.left - rec.inRect.left) * planes;
    uint8_t* outRow = static_cast<uint8_t*>(rec.outData);
    uint8_t* maskRow = rec.maskData ? static_cast<uint8_t*>(rec.maskData) + (out.top - rec.maskRect.top) * rec.maskRowBytes +
                                          (out.left - rec.maskRect.left)
                                    : nullptr;
    for (int32_t row = out.top; row < out.bottom; ++row) {
        uint8_t* in = inRow;
        uint8_t* outPixel = outRow;
        uint8_t* mask = maskRow;
        for (int32_t column = out.left; column < out.right; ++column) {
            // Counted before the mask test, so skipped pixels also move the progress. A mask byte
            // of 0 leaves the output pixel as the host supplied it.
            ++runState.pixelCount;
            if (!mask || *mask != 0) {
                runState.inPixel = in;
                runState.outPixel = outPixel;
                runState.maskPixel = mask;
                runState.cx = column - runState.originX;
                runState.cy = row - runState.originY;
                runProgram(kind);
                if (sectionFault.happened) return kRunFaulted;
                // Tested after the call, so main has already written the pixel in hand.
                if (runState.clock == -1) return 0;
            }
            in += planes;
            outPixel += planes;
            if (mask) ++mask;
        }
        inRow += rec.inRowBytes;
        outRow += rec.outRowBytes;
        if (maskRow) maskRow += rec.maskRowBytes;
        if (withHostCallbacks) {
            if (rec.abortProc && (rec.abortProc() & 0xFF) != 0) return userCanceledErr;
            if (rec.progressProc) rec.progressProc(runState.pixelCount, runState.pixelTotal);
        }
    }
    return 0;
}

// Sets ccx and ccy before init runs, so that init can read them. If either stored coordinate is
// negative, both fall back to the middle of the area.
void startInit() {
    const CoordinatePair& point = runFilter->customCoordinates[runFilter->currentCoordinate];
    if (point.x >= 0 && point.y >= 0) {
        runState.ccx = point.x;
        runState.ccy = point.y;
    } else {
        runState.ccx = runState.X / 2;
        runState.ccy = runState.Y / 2;
    }
    runProgram(kKindInit);
}

int16_t applyFilter(FilterState& filter, RunMessageSink& messages) {
    RunSession session(filter, messages);
    FilterRecord& rec = *hostRecord;
    if (!session.ready()) {
        messages.showError(kCodeNotRunnableText);
        clearRects();
        return kRunFaulted;
    }
    previewScale = 1;
    const int32_t width = rec.imageSize.h;
    const int32_t height = rec.imageSize.v;
    // With this option, coordinates and size are those of the selection; otherwise they span the
    // whole image, while setBandRects still limits the output to the selection.
    if (filter.definition.runOptions & kOptionFonlysel) {
        runState.originX = rec.filterRect.left;
        runState.originY = rec.filterRect.top;
        runState.areaRight = rec.filterRect.right;
        runState.areaBottom = rec.filterRect.bottom;
    } else {
        runState.originX = 0;
        runState.originY = 0;
        runState.areaRight = width;
        runState.areaBottom = height;
    }
    runState.X = runState.areaRight - runState.originX;
    runState.Y = runState.areaBottom - runState.originY;
    runState.M = halfDiagonal(runState.X, runState.Y);

    const bool hasPass1 = plan.entries[kKindPass1] != nullptr;
    runState.pixelCount = 0;
    runState.pixelTotal = width * height * (hasPass1 ? 2 : 1);

    // Bands are as wide as the image even for a smaller area, since setBandRects clips them. For 3
    // planes and width 100 a row is budgeted at (2 * 3 + 2) * 104 = 832 bytes, so a maxSpace of
    // 83200 gives 100 rows.
    runState.bandWidth = width;
    // A budget too small for one row still gets one row per band, so the
    // loop always advances.
    int32_t perRow = (2 * runState.planes + 2) * (width + 4);
    int32_t rows = perRow > 0 ? rec.maxSpace / perRow : height;
    if (rows > height) rows = height;
    if (rows < 1) rows = 1;
    runState.bandRows = rows;
    if (rows < height) messages.showWarning(kBandWarningText, kBandWarningTitle);

    if (rec.imageMode != plugInModeRGBColor) return filterBadMode;

    int result = 0;
    // Rectangles and planes must be set before advance, which requests them from the host.
    setBandRects(runState.originX, runState.originY);
    setPlanes();
    advance();
    startInit();
    if (sectionFault.happened) result = kRunFaulted;

    if (result == 0 && hasPass1) {
        result = runBands(kKindPass1);
        if (result == 0) endRequests();
    }
    if (result == 0) {
        // Goes back to the first band for main; without a pass1 this repeats the request made
        // before init.
        setBandRects(runState.originX, runState.originY);
        setPlanes();
        advance();
        runProgram(kKindInit1);
        if (sectionFault.happened) result = kRunFaulted;
    }
    if (result == 0) result = runBands(kKindMain);
    clearRects();
    return static_cast<int16_t>(result);
}

}  // namespace tessel
