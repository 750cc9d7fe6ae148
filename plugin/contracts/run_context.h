// RunContext: everything filter code and the routines read and write while a
// filter runs, in one record. Generated code addresses its VariableBlock
// through ESI and every routine receives that block; because the block is
// the record's first member, a routine reaches the rest of the record from
// it (contextOf), and nothing a run touches is a global.
//
// The plug-in keeps one RunContext for as long as the host keeps the module
// loaded, so one application of a filter sees what the previous one left in
// the storage area, the extended array, the angle base and the random
// generator.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "contracts/filter_definition.h"
#include "contracts/run_state.h"
#include "contracts/shared_random.h"
#include "contracts/variable_block.h"

namespace tessel {

// The words of put and get, made anew by every init.
struct StorageArea {
    int32_t* data = nullptr;
    int32_t size = 0;
};

// The extended array of xarray, kept between runs until released.
struct ExtendedArray {
    uint8_t* data = nullptr;
    int32_t dims[3] = {};
    int32_t elementSize = 0;
};

// Pi as the routines take it throughout; slightly short of the true value,
// which is why tan of a quarter turn comes out just below 1.
constexpr long double kPi = 3.1415926535L;
constexpr int32_t kDefaultAngleBase = 512;
constexpr int32_t kAuthoringPreviewLimitMs = 15000;

namespace math {
struct TurnTable;
}

// The angle units of the trigonometry and the one-entry cache of the HLS
// conversions; resetMathState gives them their initial values.
struct MathState {
    int32_t angleBase;
    long double angleScale;  // radians per angle unit
    int32_t cachedRgb[3];
    int32_t cachedHls[3];
    // The trigonometry's table last found, checked against the base and the
    // scale before each use; null until one is found.
    const math::TurnTable* turnTable;
};

// What the host's thread and the workers of a band on every core share:
// stop is raised by the host's thread (cancel, the preview's limit); every
// loop check that would ask the host counts a probe instead.
struct WorkerSignals {
    std::atomic<int32_t> stop{0};
    std::atomic<int32_t> probes{0};
};

struct RunContext {
    VariableBlock vars;  // first member: contextOf depends on it
    RunState run;
    FilterState* filter = nullptr;  // the filter being run: controls, colours, coordinates
    StorageArea storage;
    ExtendedArray extended;
    MathState math;
    SharedRandom random;       // also draws the slider defaults
    int32_t previewScale = 1;  // s >= 1 shows 1:s, s <= 0 shows (2 - s):1; 1 outside the preview
    // The preview sets this to ask whether a command or slider message waits
    // in the main dialog's queue; null elsewhere.
    bool (*inputPending)() = nullptr;
    uint8_t (*hostAbort)() = nullptr;  // the host's abortProc for the loop check; may be null
    // Set in a worker thread's context: its loop check never calls the host
    // but counts a probe, and ends the section once the host's thread says stop.
    WorkerSignals* workerSignals = nullptr;
    // How long a preview render may run before the loop check stops it
    // (a standalone filter allows less than the authoring plug-in).
    int32_t previewLimitMs = kAuthoringPreviewLimitMs;
    // The routines as a standalone filter runs them: calcerr is never set,
    // chk knows check boxes 1 and 2 only, rnd stays within a..b, the mask
    // read outside its rectangle gives the nearest edge's value, and
    // inpreview is 1 throughout a preview.
    bool standaloneRules = false;

    RunContext();
    ~RunContext();
    // Back to the state of a freshly loaded module: empty storage and
    // extended array, angle base 512, empty colour cache, the generator in
    // its initial state, scale 1, no filter and no callbacks.
    void reset();
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;
};
static_assert(std::is_standard_layout_v<RunContext>, "contextOf needs a standard-layout record");

// The record whose VariableBlock generated code is running with.
inline RunContext& contextOf(VariableBlock& vars) { return *reinterpret_cast<RunContext*>(&vars); }

// A routine's fault, in "calcerr" (a standalone filter's routines leave it alone).
inline void setCalcerr(VariableBlock& vars, CalcerrCode code) {
    if (!contextOf(vars).standaloneRules) vars.slots[kSlotCalcerr] = code;
}

// Angle base 512 and an empty colour cache.
void resetMathState(MathState& math);

// Releases the extended array (module unload, tests).
void releaseExtendedArray(ExtendedArray& array);

// Releases the old storage area and makes a zero-filled one of `size` words;
// false when there is no memory for it (the area is then empty).
bool createStorageArea(StorageArea& storage, uint32_t size);

}  // namespace tessel
