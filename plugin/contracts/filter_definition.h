// The in-memory filter: source, compiled code, control descriptors and texts,
// with the run-time control values and status items that go with it.
#pragma once

#include <cstdint>

#include "contracts/code_buffer.h"
#include "contracts/parallel_permit.h"
#include "contracts/section.h"
#include "contracts/shared_random.h"
#include "contracts/x64_code.h"

namespace tessel {

constexpr int kSourceTextSize = 16384;           // NUL included
constexpr int kVariableUseRows = kSectionCount;  // by sectionNumber: init, pass1, main, init1
constexpr int kPredefinedSlots = 35;
constexpr int kControlSlotCount = 16;
constexpr int kSliderCount = 8;
constexpr int kColourCount = 8;
constexpr int kCoordinateCount = 6;
constexpr int32_t kNoDefault = 0x7FFFFFFF;

// Control slot numbers shared by controls, ControlValues, defaultValues and defaultSpans.
constexpr int kSelectorSlot = 10;
constexpr int checkBoxSlot(int n) { return 16 - n; }  // check box 1..3 -> slot 15..13

// runOptions bits.
constexpr uint32_t kStorageSizeMask = 0xFFFF;
constexpr uint32_t kOptionFonlysel = 1u << 16;
constexpr uint32_t kOptionOutsidesel = 1u << 17;
constexpr uint32_t kMinStorageSize = 256;

struct ControlSlot {
    char label[32];
    int32_t enabled;
    int32_t lo;
    int32_t hi;
};
static_assert(sizeof(ControlSlot) == 44);

struct FilterDefinition {
    char sourceText[kSourceTextSize] = {};
    int32_t codeLength = 0;
    int32_t entryOffsets[kSectionCount] = {};
    CodeBuffer codeBuffer;
    uint8_t variableUse[kVariableUseRows][kPredefinedSlots] = {};
    uint32_t runOptions = kMinStorageSize;
    ControlSlot controls[kControlSlotCount] = {};
    int32_t colourCount = 6;
    int32_t coordinateCount = 1;
    char selectorText[512] = {};
    int32_t defaultValues[kControlSlotCount] = {};
    int32_t defaultSpans[kControlSlotCount] = {};
    char backgroundPath[256] = {};
    char filterName[24] = {};
    char groupName[24] = {};
    char description[48] = {};
    char copyrightText[128] = {};
    char helpFile[256] = {};
    ParallelPermit parallel;  // in memory only: which sections may use every core
#ifdef TESSEL_RECOMPILED_CODE
    // What this build runs: the code compiled for it from sourceText along
    // with codeBuffer (which stays the 32-bit code that files store).
    X64Code x64Code;
#endif
};

struct FilterSettings {
    int32_t ControlValues[kControlSlotCount] = {};
    uint32_t colours[kColourCount] = {};  // 0x00BBGGRR
};
static_assert(sizeof(FilterSettings) == 96);

struct CoordinatePair {
    int32_t x = -1;
    int32_t y = -1;
};

// Everything that accompanies the one in-memory definition.
struct FilterState {
    FilterDefinition definition;
    FilterSettings settings;
    CoordinatePair customCoordinates[kCoordinateCount];
    int currentCoordinate = 0;
    bool definitionReady = false;
    // What the last compile left: whether it succeeded, and its scan position
    // as an offset into sourceText for the error caret (-1 before any
    // compile; 0 once a new text arrives, so that no stale caret is placed).
    bool compiledOk = false;
    int32_t scanOffset = -1;
    char currentFilterName[128] = {};
};

// The code this build runs: in a 64-bit build the x86-64 code compiled
// along with the stored code (length 0 when there is none); in a 32-bit
// build its i386 code when it has it, else the stored 32-bit code itself.
struct RunnableCode {
    CodeBuffer& buffer;
    const int32_t* entryOffsets;
    int32_t length;
    bool recompiled;  // the generator's code for this build, not the stored code
};
// TESSEL_CODE=document (for tests): a 32-bit build runs the stored code.
bool storedCodeForced();
inline RunnableCode runnableCode(FilterDefinition& def) {
#ifdef TESSEL_NATIVE_X64
    return {def.x64Code.buffer, def.x64Code.entryOffsets, def.x64Code.length, true};
#else
    if (def.x64Code.length > 0 && !storedCodeForced())
        return {def.x64Code.buffer, def.x64Code.entryOffsets, def.x64Code.length, true};
    return {def.codeBuffer, def.entryOffsets, def.codeLength, false};
#endif
}

// The storage size as every user reads it: never below 256 words.
inline uint32_t storageSize(uint32_t runOptions) {
    uint32_t n = runOptions & kStorageSizeMask;
    return n < kMinStorageSize ? kMinStorageSize : n;
}

// Gives the control part of the record its new-filter values; source, code,
// runOptions, counts, slots 8-12 and the descriptive texts stay as they are.
void resetDefinition(FilterDefinition& def, CoordinatePair (&coordinates)[kCoordinateCount]);

// Sets slider values from defaultValues and defaultSpans, drawing from the
// module's random generator (the run context's) where a span is given.
void applyDefaults(const FilterDefinition& def, FilterSettings& settings, SharedRandom& random);

}  // namespace tessel
