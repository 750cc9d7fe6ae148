/*
 * Keeps two stores for generated code, both reached through the run context behind the
 * VariableBlock: a flat array of 32-bit words, and a three-dimensional array with elements of one,
 * two or four bytes. The flat one is read, written, sorted or filled with a gamma curve; the other
 * must be allocated through routineXarray before its elements can be used. Bad arguments touch no
 * element: they set the calc error and return 0 or 1, depending on the routine.
 */
#include "runtime/storage_routines.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

#include "contracts/byte_order.h"
#include "contracts/int_wrap.h"
#include "contracts/run_context.h"

namespace tessel {
namespace {

// These numbers are the op argument itself, so they must stay as they are. Values not listed, such
// as 8 and 9, do nothing and return 0 without an error.
enum XarrayOp {
    kXarrayRelease = 1,
    kXarrayStore = 2,
    kXarrayRead = 3,
    kXarrayAdd = 4,
    kXarrayMultiply = 5,
    kXarrayMax = 6,
    kXarrayMin = 7,
    kXarrayBytes = 10,
    kXarrayShorts = 11,
    kXarrayWords = 12,
};

// Allocates a x b x c elements; the size is checked in 64 bits so that no
// product wraps into a short block.
int32_t allocateExtendedArray(VariableBlock& vars, int32_t elementSize, int32_t a, int32_t b, int32_t c) {
    ExtendedArray& extendedArray = contextOf(vars).extended;
    // The old array is given up before the new size is checked, so a refused request does not
    // bring it back.
    releaseExtendedArray(extendedArray);
    // Each step stays below 2^62 because the running product is capped first.
    constexpr uint64_t kCap = uint64_t{1} << 31;
    uint64_t bytes = 0;
    bool fits = a >= 0 && b >= 0 && c >= 0;
    if (fits) {
        bytes = uint64_t(a) * uint64_t(b);
        fits = bytes <= kCap;
    }
    if (fits) {
        bytes *= uint64_t(c);
        fits = bytes <= kCap;
    }
    if (fits) {
        // The 32-bit limit in every build, so that a 64-bit build refuses the same sizes.
        bytes *= uint64_t(elementSize);
        // For example, 1024 x 1024 x 512 fits as bytes (2^29) but is refused as words (2^31).
        fits = bytes < static_cast<uint64_t>(INT32_MAX);
    }
    // The block starts zeroed. The extra byte keeps the request above zero when a dimension is 0;
    // such an array counts as allocated, yet every index into it is out of range.
    uint8_t* data = fits ? new (std::nothrow) uint8_t[static_cast<size_t>(bytes) + 1]() : nullptr;
    if (!data) {
        setCalcerr(vars, kCalcerrRange);
        return 1;
    }
    extendedArray.data = data;
    extendedArray.dims[0] = a;
    extendedArray.dims[1] = b;
    extendedArray.dims[2] = c;
    extendedArray.elementSize = elementSize;
    return 0;
}

// Bytes read back unsigned and shorts signed: FF gives 255, FF FF gives -1. The index must already
// be checked.
int32_t readElement(const ExtendedArray& extendedArray, size_t index) {
    const uint8_t* p = extendedArray.data + index * static_cast<size_t>(extendedArray.elementSize);
    switch (extendedArray.elementSize) {
    case 1: return *p;
    case 2: return static_cast<int16_t>(loadLe16(p));
    default: return static_cast<int32_t>(loadLe32(p));
    }
}

// Stores v saturated to the element type.
void writeElement(ExtendedArray& extendedArray, size_t index, int32_t v) {
    uint8_t* p = extendedArray.data + index * static_cast<size_t>(extendedArray.elementSize);
    switch (extendedArray.elementSize) {
    // 300 is stored as 255 and -5 as 0.
    case 1: p[0] = static_cast<uint8_t>(clampInt(v, 0, 255)); break;
    case 2: storeLe16(p, static_cast<uint16_t>(clampInt(v, -32768, 32767))); break;
    default: storeLe32(p, static_cast<uint32_t>(v));
    }
}

}  // namespace

int32_t routineGet(VariableBlock& vars, int32_t i) {
    StorageArea& storageArea = contextOf(vars).storage;
    // With a size of 0 every index fails here, so data is never followed.
    if (i < 0 || i >= storageArea.size) {
        setCalcerr(vars, kCalcerrRange);
        return 0;
    }
    return storageArea.data[i];
}

int32_t routinePut(VariableBlock& vars, int32_t v, int32_t i) {
    StorageArea& storageArea = contextOf(vars).storage;
    if (i < 0 || i >= storageArea.size) {
        setCalcerr(vars, kCalcerrRange);
        return 0;
    }
    storageArea.data[i] = v;
    return v;
}

int32_t routineSort(VariableBlock& vars, int32_t start, int32_t n) {
    StorageArea& storageArea = contextOf(vars).storage;
    // The sum is taken in 64 bits: start 2147483647 with n 1 would wrap negative in 32 bits and
    // pass.
    if (start < 0 || n <= 0 || int64_t{start} + n > storageArea.size) {
        setCalcerr(vars, kCalcerrRange);
        return 1;
    }
    std::sort(storageArea.data + start, storageArea.data + start + n);
    return 0;
}

int32_t routineCalcGamma(VariableBlock& vars, int32_t g, int32_t start, int32_t n) {
    const RunContext& context = contextOf(vars);
    const StorageArea& storageArea = context.storage;
    if (context.run.kind != Section::Init && context.run.kind != Section::Init1) {
        setCalcerr(vars, kCalcerrRange);
        return 1;
    }
    // n = 1 would divide by zero below.
    if (n <= 1 || g <= 0) {
        setCalcerr(vars, kCalcerrDomain);
        return 1;
    }
    // A g of 200 gives the exponent 0.5: with n = 256, k = 64 yields 127.75, stored as 127.
    double exponent = 100.0 / g;
    // Negative indices are skipped: begin at the first k that reaches 0.
    int64_t first = start < 0 ? -int64_t{start} : 0;
    for (int64_t k = first; k < n; ++k) {
        int64_t idx = start + k;
        // Indices only rise, so the rest lies past the end too; a curve cut short still returns 0.
        if (idx >= storageArea.size) break;
        double curve = 255.0 * std::pow(static_cast<double>(k) / static_cast<double>(n - 1), exponent);
        storageArea.data[idx] = static_cast<int32_t>(curve);
    }
    return 0;
}

int32_t routineXarray(VariableBlock& vars, int32_t op, int32_t a, int32_t b, int32_t c, int32_t v) {
    ExtendedArray& extendedArray = contextOf(vars).extended;
    switch (op) {
    case kXarrayBytes: return allocateExtendedArray(vars, 1, a, b, c);
    case kXarrayShorts: return allocateExtendedArray(vars, 2, a, b, c);
    case kXarrayWords: return allocateExtendedArray(vars, 4, a, b, c);
    case kXarrayRelease: releaseExtendedArray(extendedArray); return 0;
    case kXarrayStore:
    case kXarrayRead:
    case kXarrayAdd:
    case kXarrayMultiply:
    case kXarrayMax:
    case kXarrayMin: break;
    default: return 0;
    }
    if (!extendedArray.data) {
        setCalcerr(vars, kCalcerrDomain);
        return 0;
    }
    const int32_t* dims = extendedArray.dims;
    if (a < 0 || a >= dims[0] || b < 0 || b >= dims[1] || c < 0 || c >= dims[2]) {
        setCalcerr(vars, kCalcerrRange);
        return 0;
    }
    // c runs fastest: in a 4 x 5 x 6 array, (1, 2, 3) is element (1 * 5 + 2) * 6 + 3 = 45.
    size_t index = (size_t(a) * size_t(dims[1]) + size_t(b)) * size_t(dims[2]) + size_t(c);
    int32_t element = readElement(extendedArray, index);
    int32_t result = 0;
    switch (op) {
    case kXarrayRead: return element;
    case kXarrayStore: result = v; break;
    case kXarrayAdd: result = wrapAdd(v, element); break;
    case kXarrayMultiply: result = wrapMul(v, element); break;
    case kXarrayMax: result = std::max(v, element); break;
    case kXarrayMin: result = std::min(v, element); break;
    }
    writeElement(extendedArray, index, result);
    // The result is returned before saturation: adding 100 to a byte of 200 returns 300, while a
    // later read gives 255.
    return result;
}

int32_t routineDebug(VariableBlock&, int32_t, int32_t) { return 0; }

}  // namespace tessel
