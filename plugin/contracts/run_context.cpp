/*
 * Manages the heap memory that a run context keeps between runs. The destructor and reset free
 * both arrays with delete[], so whoever fills them must use new[]; null is fine.
 */
#include "contracts/run_context.h"

#include <new>

namespace tessel {

// MathState has no member defaults, so without this call its fields would start indeterminate.
RunContext::RunContext() : vars{}, run{} { resetMathState(math); }

RunContext::~RunContext() {
    delete[] storage.data;
    releaseExtendedArray(extended);
}

void RunContext::reset() {
    vars = VariableBlock{};
    run = RunState{};
    filter = nullptr;
    delete[] storage.data;
    storage = StorageArea{};
    releaseExtendedArray(extended);
    resetMathState(math);
    random = SharedRandom{};
    previewScale = 1;
    inputPending = nullptr;
    hostAbort = nullptr;
    workerSignals = nullptr;
    previewLimitMs = kAuthoringPreviewLimitMs;
    standaloneRules = false;
}

void resetMathState(MathState& math) {
    math.angleBase = kDefaultAngleBase;
    math.angleScale = kPi / kDefaultAngleBase;
    for (int k = 0; k < 3; ++k) math.cachedRgb[k] = math.cachedHls[k] = -1;
    math.turnTable = nullptr;
}

void releaseExtendedArray(ExtendedArray& array) {
    delete[] array.data;
    array = ExtendedArray{};
}

bool createStorageArea(StorageArea& storage, uint32_t size) {
    delete[] storage.data;
    // The old words are gone even if this fails; nothrow yields null, and the size follows it to
    // 0.
    storage.data = new (std::nothrow) int32_t[size]();
    storage.size = storage.data ? static_cast<int32_t>(size) : 0;
    return storage.data != nullptr;
}

}  // namespace tessel
