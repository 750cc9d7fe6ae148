/*
 * Computes single output pixels of the benchmark's formulas, reading the current band through
 * pixelAt. Callers reach the functions only through the table at the end. The namespace comes from
 * a build macro, so two compilations of the same source link into one program without clashing.
 */
#include "bench/reference_pixels.h"

#include "contracts/int_wrap.h"
#include "runtime/math/math_colour.h"

#ifndef TESSEL_REFERENCE_BUILD
#error "TESSEL_REFERENCE_BUILD names the namespace of this build (o2 or native)"
#endif

namespace tessel::bench::TESSEL_REFERENCE_BUILD {
namespace {

// The band's input pixel at image position (column, row), edges replicated.
const uint8_t* pixelAt(const RunContext& c, int32_t column, int32_t row) {
    // right and bottom are exclusive: with columns 0 to 127 in the band, -3 reads column 0 and 130
    // reads 127. The rectangle must not be empty, or the clamped position would lie outside it.
    const BandBuffer& in = c.run.input;
    column = column < in.rect.left ? in.rect.left : column >= in.rect.right ? in.rect.right - 1 : column;
    row = row < in.rect.top ? in.rect.top : row >= in.rect.bottom ? in.rect.bottom - 1 : row;
    return in.data + (row - in.rect.top) * in.rowBytes + (column - in.rect.left) * 3;
}

void copyPixel(RunContext& c, int32_t x, int32_t y, uint8_t* out) {
    const uint8_t* p = pixelAt(c, x, y);
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
}

void arithmetic(RunContext& c, int32_t x, int32_t y, uint8_t* out) {
    const uint8_t* p = pixelAt(c, x, y);
    const int32_t* ctl = c.filter->settings.ControlValues;
    out[0] = clampByte((p[0] * ctl[0] + p[1] * ctl[1]) / 256);
    // The XOR changes only the low eight bits, so a sum above 255 stays above it: 250 + 30 = 280
    // still needs the clamp.
    out[1] = clampByte((p[1] + ctl[2]) ^ (x & 255));
    out[2] = clampByte(p[2] * 3 / 4 + y % 64);
}

// rad(d, m, z) as the filter reads it: around the image centre.
int32_t radial(RunContext& c, int32_t d, int32_t m, int z) {
    // The position may fall outside the band; pixelAt then takes the nearest edge pixel.
    int32_t column = c.run.X / 2 + routineR2x(c.vars, d, m);
    int32_t row = c.run.Y / 2 + routineR2y(c.vars, d, m);
    return pixelAt(c, column, row)[z];
}

void distortion(RunContext& c, int32_t x, int32_t y, uint8_t* out) {
    // Measured from the same centre that radial adds back, with the same rounding for odd sizes.
    int32_t dx = x - c.run.X / 2, dy = y - c.run.Y / 2;
    int32_t d = routineC2d(c.vars, dx, dy);
    int32_t m = routineSqr(c.vars, dx * dx + dy * dy);
    out[0] = clampByte(radial(c, d + 16, m, 0));
    // The shifts run from -8 to 7 and repeat every 16 pixels.
    out[1] = pixelAt(c, x + (y % 16) - 8, y + (x % 16) - 8)[1];
    out[2] = clampByte(radial(c, d - 16, m, 2));
}

void blur(RunContext& c, int32_t x, int32_t y, uint8_t* out) {
    static const int32_t kWeights[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
    int32_t sum[3] = {};
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            const uint8_t* p = pixelAt(c, x + i, y + j);
            for (int z = 0; z < 3; ++z) sum[z] += kWeights[j + 1][i + 1] * p[z];
        }
    // The weights add up to 16, so an even area keeps its value: 16 * 200 / 16 = 200.
    for (int z = 0; z < 3; ++z) out[z] = clampByte(sum[z] / 16);
}

void loop(RunContext& c, int32_t x, int32_t y, uint8_t* out) {
    const uint8_t* p = pixelAt(c, x, y);
    int32_t s = 0;
    // The factors 1 to 20 add up to 210, which makes s / 210 a weighted mean of r ^ k; r = 0 gives
    // 2660 / 210 = 12.
    for (int32_t k = 0; k < 20; ++k) s += (p[0] ^ k) * (k + 1);
    out[0] = clampByte(s / 210);
    out[1] = p[1];
    out[2] = p[2];
}

}  // namespace

const ReferenceFilter kReferencePixels[] = {copyPixel, arithmetic, distortion, blur, loop};

}  // namespace tessel::bench::TESSEL_REFERENCE_BUILD
