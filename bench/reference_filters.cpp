#include "bench/reference_filters.h"

#include "contracts/int_wrap.h"
#include "run/run_driver.h"
#include "runtime/math/math_colour.h"

namespace tessel::bench {
namespace {

// The band's input pixel at image position (column, row), edges replicated.
const uint8_t* pixelAt(const RunContext& c, int32_t column, int32_t row) {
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
    out[1] = clampByte((p[1] + ctl[2]) ^ (x & 255));
    out[2] = clampByte(p[2] * 3 / 4 + y % 64);
}

// rad(d, m, z) as the filter reads it: around the image centre.
int32_t radial(RunContext& c, int32_t d, int32_t m, int z) {
    int32_t column = c.run.X / 2 + routineR2x(c.vars, d, m);
    int32_t row = c.run.Y / 2 + routineR2y(c.vars, d, m);
    return pixelAt(c, column, row)[z];
}

void distortion(RunContext& c, int32_t x, int32_t y, uint8_t* out) {
    int32_t dx = x - c.run.X / 2, dy = y - c.run.Y / 2;
    int32_t d = routineC2d(c.vars, dx, dy);
    int32_t m = routineSqr(c.vars, dx * dx + dy * dy);
    out[0] = clampByte(radial(c, d + 16, m, 0));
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
    for (int z = 0; z < 3; ++z) out[z] = clampByte(sum[z] / 16);
}

void loop(RunContext& c, int32_t x, int32_t y, uint8_t* out) {
    const uint8_t* p = pixelAt(c, x, y);
    int32_t s = 0;
    for (int32_t k = 0; k < 20; ++k) s += (p[0] ^ k) * (k + 1);
    out[0] = clampByte(s / 210);
    out[1] = p[1];
    out[2] = p[2];
}

}  // namespace

const BenchFilter kBenchFilters[] = {
    {"copy", "R = r; G = g; B = b;", copyPixel},
    {"arithmetic with ctl",
     "R = (r * ctl(0) + g * ctl(1)) / 256; G = (g + ctl(2)) ^ (x & 255); B = b * 3 / 4 + y % 64;", arithmetic},
    {"distortion with src and rad",
     "R = rad(d + 16, m, 0); G = src(x + (y % 16) - 8, y + (x % 16) - 8, 1); B = rad(d - 16, m, 2);", distortion},
    {"3 x 3 convolution",
     "R = cnv_r(1, 2, 1, 2, 4, 2, 1, 2, 1, 16); G = cnv_g(1, 2, 1, 2, 4, 2, 1, 2, 1, 16); "
     "B = cnv_b(1, 2, 1, 2, 4, 2, 1, 2, 1, 16);",
     blur},
    {"loop of 20 iterations", "s = 0; for (k = 0; k < 20; k++) s = s + (r ^ k) * (k + 1); R = s / 210;", loop},
};
const int kBenchFilterCount = sizeof kBenchFilters / sizeof kBenchFilters[0];

void setBenchSliders(FilterSettings& settings) {
    settings.ControlValues[0] = 100;
    settings.ControlValues[1] = 156;
    settings.ControlValues[2] = 30;
}

void runReference(RunSession& session, const HostLink& host, RunContext& c, ReferenceFilter reference) {
    FilterRecord& rec = *host.record;
    const int32_t width = rec.imageSize.h, height = rec.imageSize.v;
    c.run.X = width;
    c.run.Y = height;
    c.run.bandWidth = width;
    int32_t rows = rec.maxSpace / ((2 * 3 + 2) * (width + 4));
    c.run.bandRows = rows < 1 ? 1 : rows > height ? height : rows;
    for (int32_t top = 0; top < height; top += c.run.bandRows) {
        session.setBandRects(0, top);
        advance(host, c);
        if (!reference) continue;  // the host's band transfer alone
        const Rect out = rec.outRect;
        uint8_t* outRow = static_cast<uint8_t*>(rec.outData);
        for (int32_t y = out.top; y < out.bottom; ++y, outRow += rec.outRowBytes) {
            uint8_t* o = outRow;
            for (int32_t x = out.left; x < out.right; ++x, o += 3) reference(c, x, y, o);
        }
    }
    rec.inRect = rec.outRect = rec.maskRect = Rect{};
}

}  // namespace tessel::bench
