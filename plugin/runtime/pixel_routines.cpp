#include "pixel_routines.h"

#include "math_colour.h"
#include "wrapping.h"
#include "run_state.h"

namespace tessel {
namespace {

constexpr int kPlaneMask = 4;  // z of src and rad that reads the selection mask

void setCalcerr(VariableBlock& vars, int32_t code) { vars.slots[kSlotCalcerr] = code; }

int64_t clampLong(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Address of the input pixel at image position (x, y) relative to the area,
// with the preview's scaling and the edges of inRect replicated.
const uint8_t* sourceAt(int64_t x, int64_t y) {
    const FilterRecord& rec = *hostRecord;
    int s = previewScale;
    if (s >= 2) {
        x /= s;
        y /= s;
    } else if (s <= 0) {
        x *= 2 - s;
        y *= 2 - s;
    }
    int64_t column = clampLong(x + runState.originX, rec.inRect.left, rec.inRect.right - 1);
    int64_t row = clampLong(y + runState.originY, rec.inRect.top, rec.inRect.bottom - 1);
    return static_cast<const uint8_t*>(rec.inData) + (row - rec.inRect.top) * rec.inRowBytes +
           (column - rec.inRect.left) * runState.planes;
}

// The input pixel at (dx, dy) from the current one; at scale 1 in the final
// run a clamped offset from inPixel.
const uint8_t* relativeAt(int32_t dx, int32_t dy) {
    if (previewScale == 1) {
        const FilterRecord& rec = *hostRecord;
        int64_t column = clampLong(int64_t{runState.cx} + runState.originX + dx, rec.inRect.left, rec.inRect.right - 1);
        int64_t row = clampLong(int64_t{runState.cy} + runState.originY + dy, rec.inRect.top, rec.inRect.bottom - 1);
        return static_cast<const uint8_t*>(rec.inData) + (row - rec.inRect.top) * rec.inRowBytes +
               (column - rec.inRect.left) * runState.planes;
    }
    return sourceAt(int64_t{scaledCoordinate(runState.cx)} + dx, int64_t{scaledCoordinate(runState.cy)} + dy);
}

int32_t maskAt(int64_t x, int64_t y) {
    const FilterRecord& rec = *hostRecord;
    int64_t column = x + runState.originX;
    int64_t row = y + runState.originY;
    if (column < rec.maskRect.left || column >= rec.maskRect.right || row < rec.maskRect.top ||
        row >= rec.maskRect.bottom)
        return 0;
    if (!rec.maskData) return 255;
    return static_cast<const uint8_t*>(rec.maskData)[(row - rec.maskRect.top) * rec.maskRowBytes +
                                                     (column - rec.maskRect.left)];
}

// Byte z (0-3) of a pixel; the fourth plane reads 255 on a three-plane image.
int32_t channel(const uint8_t* pixel, int32_t z) {
    if (z == 3 && runState.planes < 4) return 255;
    return pixel[z];
}

int32_t readSource(VariableBlock& vars, int64_t x, int64_t y, int32_t z) {
    if (z >= 0 && z <= 3) return channel(sourceAt(x, y), z);
    if (z == kPlaneMask) return maskAt(x, y);
    setCalcerr(vars, 1);
    return 0;
}

int32_t convolve(VariableBlock& vars, int z, const int32_t (&m)[9], int32_t d) {
    if (d == 0) {
        setCalcerr(vars, 1);
        return 0;
    }
    const FilterRecord& rec = *hostRecord;
    // The image column of the current pixel; in the preview its buffer column.
    int32_t column = runState.clock == 0 ? runState.cx + runState.originX : runState.cx;
    int32_t row = runState.clock == 0 ? runState.cy + runState.originY : runState.cy;
    int32_t left = column > rec.inRect.left ? -runState.planes : 0;
    int32_t right = column < rec.inRect.right - 1 ? runState.planes : 0;
    int32_t up = row > rec.inRect.top ? -rec.inRowBytes : 0;
    int32_t down = row < rec.inRect.bottom - 1 ? rec.inRowBytes : 0;
    const int32_t columnSteps[3] = {left, 0, right};
    const int32_t rowSteps[3] = {up, 0, down};
    const uint8_t* centre = runState.inPixel + z;
    uint32_t sum = 0;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            sum += static_cast<uint32_t>(m[j * 3 + i]) * centre[rowSteps[j] + columnSteps[i]];
    return wrapDiv(static_cast<int32_t>(sum), d);
}

}  // namespace

int32_t scaledCoordinate(int32_t c) {
    int s = previewScale;
    if (s >= 2) return wrapMul(c, s);
    if (s == 1) return c;
    return c / (2 - s);
}

int32_t routineSrc(VariableBlock& vars, int32_t x, int32_t y, int32_t z) { return readSource(vars, x, y, z); }

int32_t routineRad(VariableBlock& vars, int32_t d, int32_t m, int32_t z) {
    if (z < 0 || z > kPlaneMask) {
        setCalcerr(vars, 1);
        return 0;
    }
    // r2x and r2y are the truncated products m cos(d k) and m sin(d k).
    int64_t column = runState.X / 2 + int64_t{routineR2x(vars, d, m)};
    int64_t row = runState.Y / 2 + int64_t{routineR2y(vars, d, m)};
    return readSource(vars, column, row, z);
}

int32_t routineXsrc(VariableBlock& vars, int32_t x, int32_t y, int32_t s, int32_t z) {
    if (z < 0 || z > 3) {
        setCalcerr(vars, 1);
        return 0;
    }
    if (s <= 0) {
        setCalcerr(vars, 2);
        return 0;
    }
    // 64-bit weights: s may be large, and the weighted sum divided by s is a byte again.
    int64_t xi = x / s, fx = x % s, yi = y / s, fy = y % s;
    auto p = [z](int64_t a, int64_t b) { return int64_t{channel(sourceAt(a, b), z)}; };
    auto rowValue = [&](int64_t b) {
        if (fx == 0) return p(xi, b);
        return (p(xi, b) * (s - fx) + p(xi + 1, b) * fx) / s;
    };
    int64_t top = rowValue(yi);
    if (fy == 0) return static_cast<int32_t>(top);
    int64_t bottom = rowValue(yi + 1);
    return static_cast<int32_t>((bottom * fy + top * (s - fy)) / s);
}

int32_t routineDr(VariableBlock&, int32_t dx, int32_t dy) { return relativeAt(dx, dy)[0]; }
int32_t routineDg(VariableBlock&, int32_t dx, int32_t dy) { return relativeAt(dx, dy)[1]; }
int32_t routineDb(VariableBlock&, int32_t dx, int32_t dy) { return relativeAt(dx, dy)[2]; }

int32_t routineDa(VariableBlock&, int32_t dx, int32_t dy) {
    if (runState.planes < 4) return 255;
    return relativeAt(dx, dy)[3];
}

int32_t routineDs(VariableBlock& vars, int32_t dx, int32_t dy, int32_t z) {
    if (z < 0 || z >= runState.planes) {
        setCalcerr(vars, 1);
        return 0;
    }
    return relativeAt(dx, dy)[z];
}

int32_t routineCnv_r(VariableBlock& vars, int32_t m11, int32_t m12, int32_t m13, int32_t m21, int32_t m22,
                     int32_t m23, int32_t m31, int32_t m32, int32_t m33, int32_t d) {
    return convolve(vars, 0, {m11, m12, m13, m21, m22, m23, m31, m32, m33}, d);
}

int32_t routineCnv_g(VariableBlock& vars, int32_t m11, int32_t m12, int32_t m13, int32_t m21, int32_t m22,
                     int32_t m23, int32_t m31, int32_t m32, int32_t m33, int32_t d) {
    return convolve(vars, 1, {m11, m12, m13, m21, m22, m23, m31, m32, m33}, d);
}

int32_t routineCnv_b(VariableBlock& vars, int32_t m11, int32_t m12, int32_t m13, int32_t m21, int32_t m22,
                     int32_t m23, int32_t m31, int32_t m32, int32_t m33, int32_t d) {
    return convolve(vars, 2, {m11, m12, m13, m21, m22, m23, m31, m32, m33}, d);
}

int32_t routineChv(VariableBlock& vars, int32_t c) {
    if (c >= 0 && c <= 2) return vars.slots[kSlotr + c];
    if (c == 3 && runState.planes >= 4) return vars.slots[kSlota];
    setCalcerr(vars, 1);
    return 0;
}

int32_t routineSetCHV(VariableBlock& vars, int32_t c, int32_t v) {
    if (c < 0 || c > 3) {
        setCalcerr(vars, 1);
        return 0;
    }
    if (c < 3 || runState.planes >= 4) vars.slots[kSlotR + c] = v;
    return v;
}

}  // namespace tessel
