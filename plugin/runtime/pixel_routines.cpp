#include "runtime/pixel_routines.h"

#include <cstddef>

#include "contracts/int_wrap.h"
#include "contracts/run_context.h"
#include "runtime/math/math_colour.h"

namespace tessel {
namespace {

constexpr int kPlaneMask = 4;  // z of src and rad that reads the selection mask

int64_t clampLong(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// v brought into [lo, hi] as clampLong does, in the width of the band's edges.
int32_t clampInto(int64_t v, int32_t lo, int32_t hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return static_cast<int32_t>(v);
}

// The input pixel at image position (column, row), the band's edges replicated.
// Once clamped, the offsets lie within the band's buffer: pointer-width
// arithmetic, no 64-bit multiplication on i386.
const uint8_t* inputAt(const RunState& run, int64_t column, int64_t row) {
    const BandBuffer& in = run.input;
    ptrdiff_t across = ptrdiff_t{clampInto(column, in.rect.left, in.rect.right - 1)} - in.rect.left;
    ptrdiff_t down = ptrdiff_t{clampInto(row, in.rect.top, in.rect.bottom - 1)} - in.rect.top;
    return in.data + down * in.rowBytes + across * run.planes;
}

// Address of the input pixel at image position (x, y) relative to the area,
// with the preview's scaling and the edges of inRect replicated.
const uint8_t* sourceAt(const RunContext& c, int64_t x, int64_t y) {
    int s = c.previewScale;
    if (s >= 2) {
        x /= s;
        y /= s;
    } else if (s <= 0) {
        x *= 2 - s;
        y *= 2 - s;
    }
    return inputAt(c.run, x + c.run.originX, y + c.run.originY);
}

// The input pixel at (dx, dy) from the current one; at scale 1 in the final
// run a clamped offset from inPixel.
const uint8_t* relativeAt(const RunContext& c, int32_t dx, int32_t dy) {
    const RunState& run = c.run;
    if (c.previewScale == 1)
        return inputAt(run, int64_t{run.cx} + run.originX + dx, int64_t{run.cy} + run.originY + dy);
    return sourceAt(c, int64_t{scaledCoordinate(c, run.cx)} + dx, int64_t{scaledCoordinate(c, run.cy)} + dy);
}

int32_t maskAt(const RunContext& c, int64_t x, int64_t y) {
    const RunState& run = c.run;
    const BandBuffer& mask = run.mask;
    int64_t column = x + run.originX;
    int64_t row = y + run.originY;
    bool outside =
        column < mask.rect.left || column >= mask.rect.right || row < mask.rect.top || row >= mask.rect.bottom;
    if (outside && !c.standaloneRules) return 0;
    if (!mask.data) return 255;
    if (outside) {  // a standalone reads the nearest point of the rectangle's edge
        if (mask.rect.right <= mask.rect.left || mask.rect.bottom <= mask.rect.top) return 255;
        column = clampLong(column, mask.rect.left, mask.rect.right - 1);
        row = clampLong(row, mask.rect.top, mask.rect.bottom - 1);
    }
    return mask.data[(row - mask.rect.top) * mask.rowBytes + (column - mask.rect.left)];
}

// Byte z (0-3) of a pixel; the fourth plane reads 255 on a three-plane image.
int32_t channel(const RunState& run, const uint8_t* pixel, int32_t z) {
    if (z == 3 && run.planes < 4) return 255;
    return pixel[z];
}

int32_t readSource(VariableBlock& vars, int64_t x, int64_t y, int32_t z) {
    const RunContext& c = contextOf(vars);
    if (z >= 0 && z <= 3) return channel(c.run, sourceAt(c, x, y), z);
    if (z == kPlaneMask) return maskAt(c, x, y);
    setCalcerr(vars, kCalcerrRange);
    return 0;
}

int32_t convolve(VariableBlock& vars, int z, const int32_t (&m)[9], int32_t d) {
    if (d == 0) {
        setCalcerr(vars, kCalcerrRange);
        return 0;
    }
    const RunState& run = contextOf(vars).run;
    const BandRect& in = run.input.rect;
    // The image column of the current pixel; in the preview its buffer column.
    int32_t column = run.clock == 0 ? run.cx + run.originX : run.cx;
    int32_t row = run.clock == 0 ? run.cy + run.originY : run.cy;
    int32_t left = column > in.left ? -run.planes : 0;
    int32_t right = column < in.right - 1 ? run.planes : 0;
    int32_t up = row > in.top ? -run.input.rowBytes : 0;
    int32_t down = row < in.bottom - 1 ? run.input.rowBytes : 0;
    const int32_t columnSteps[3] = {left, 0, right};
    const int32_t rowSteps[3] = {up, 0, down};
    const uint8_t* centre = run.inPixel + z;
    uint32_t sum = 0;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) sum += static_cast<uint32_t>(m[j * 3 + i]) * centre[rowSteps[j] + columnSteps[i]];
    int32_t total = static_cast<int32_t>(sum);
    // The usual normalisers (1, 2, 4, ... 16) divide by shifting: the same
    // truncated quotient as the division, at a fraction of its cost.
    if (d > 0 && (d & (d - 1)) == 0) {
        int32_t bias = (total >> 31) & (d - 1);  // rounds a negative sum toward zero
        return (total + bias) >> __builtin_ctz(static_cast<uint32_t>(d));
    }
    return wrapDiv(total, d);
}

}  // namespace

int32_t scaledCoordinate(const RunContext& c, int32_t coordinate) {
    int s = c.previewScale;
    if (s >= 2) return wrapMul(coordinate, s);
    if (s == 1) return coordinate;
    return coordinate / (2 - s);
}

int32_t routineSrc(VariableBlock& vars, int32_t x, int32_t y, int32_t z) { return readSource(vars, x, y, z); }

int32_t routineRad(VariableBlock& vars, int32_t d, int32_t m, int32_t z) {
    if (z < 0 || z > kPlaneMask) {
        setCalcerr(vars, kCalcerrRange);
        return 0;
    }
    // r2x and r2y are the truncated products m cos(d k) and m sin(d k).
    const RunState& run = contextOf(vars).run;
    int32_t across = 0, down = 0;
    polarOffsets(vars, d, m, across, down);
    int64_t column = run.X / 2 + int64_t{across};
    int64_t row = run.Y / 2 + int64_t{down};
    return readSource(vars, column, row, z);
}

int32_t routineXsrc(VariableBlock& vars, int32_t x, int32_t y, int32_t s, int32_t z) {
    if (z < 0 || z > 3) {
        setCalcerr(vars, kCalcerrRange);
        return 0;
    }
    if (s <= 0) {
        setCalcerr(vars, kCalcerrDomain);
        return 0;
    }
    // 64-bit weights: s may be large, and the weighted sum divided by s is a byte again.
    int64_t xi = x / s, fx = x % s, yi = y / s, fy = y % s;
    const RunContext& c = contextOf(vars);
    auto p = [&c, z](int64_t a, int64_t b) { return int64_t{channel(c.run, sourceAt(c, a, b), z)}; };
    auto rowValue = [&](int64_t b) {
        if (fx == 0) return p(xi, b);
        return (p(xi, b) * (s - fx) + p(xi + 1, b) * fx) / s;
    };
    int64_t top = rowValue(yi);
    if (fy == 0) return static_cast<int32_t>(top);
    int64_t bottom = rowValue(yi + 1);
    return static_cast<int32_t>((bottom * fy + top * (s - fy)) / s);
}

int32_t routineDr(VariableBlock& vars, int32_t dx, int32_t dy) { return relativeAt(contextOf(vars), dx, dy)[0]; }
int32_t routineDg(VariableBlock& vars, int32_t dx, int32_t dy) { return relativeAt(contextOf(vars), dx, dy)[1]; }
int32_t routineDb(VariableBlock& vars, int32_t dx, int32_t dy) { return relativeAt(contextOf(vars), dx, dy)[2]; }

int32_t routineDa(VariableBlock& vars, int32_t dx, int32_t dy) {
    const RunContext& c = contextOf(vars);
    if (c.run.planes < 4) return 255;
    return relativeAt(c, dx, dy)[3];
}

int32_t routineDs(VariableBlock& vars, int32_t dx, int32_t dy, int32_t z) {
    const RunContext& c = contextOf(vars);
    if (z < 0 || z >= c.run.planes) {
        setCalcerr(vars, kCalcerrRange);
        return 0;
    }
    return relativeAt(c, dx, dy)[z];
}

int32_t routineCnv_r(VariableBlock& vars, int32_t m11, int32_t m12, int32_t m13, int32_t m21, int32_t m22, int32_t m23,
                     int32_t m31, int32_t m32, int32_t m33, int32_t d) {
    return convolve(vars, 0, {m11, m12, m13, m21, m22, m23, m31, m32, m33}, d);
}

int32_t routineCnv_g(VariableBlock& vars, int32_t m11, int32_t m12, int32_t m13, int32_t m21, int32_t m22, int32_t m23,
                     int32_t m31, int32_t m32, int32_t m33, int32_t d) {
    return convolve(vars, 1, {m11, m12, m13, m21, m22, m23, m31, m32, m33}, d);
}

int32_t routineCnv_b(VariableBlock& vars, int32_t m11, int32_t m12, int32_t m13, int32_t m21, int32_t m22, int32_t m23,
                     int32_t m31, int32_t m32, int32_t m33, int32_t d) {
    return convolve(vars, 2, {m11, m12, m13, m21, m22, m23, m31, m32, m33}, d);
}

int32_t routineChv(VariableBlock& vars, int32_t c) {
    if (c >= 0 && c <= 2) return vars.slots[kSlotr + c];
    if (c == 3 && contextOf(vars).run.planes >= 4) return vars.slots[kSlota];
    setCalcerr(vars, kCalcerrRange);
    return 0;
}

int32_t routineSetCHV(VariableBlock& vars, int32_t c, int32_t v) {
    if (c < 0 || c > 3) {
        setCalcerr(vars, kCalcerrRange);
        return 0;
    }
    if (c < 3 || contextOf(vars).run.planes >= 4) vars.slots[kSlotR + c] = v;
    return v;
}

}  // namespace tessel
