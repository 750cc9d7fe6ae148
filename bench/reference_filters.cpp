/*
 * Holds the benchmark's formulas and drives their C++ versions over an image band by band.
 * runReference sets the band size in the context itself; for each band the session then places the
 * rectangles, advance has the host deliver it, and the per-pixel function fills the output. A
 * filter's index in kBenchFilters also selects its C++ version in either build.
 */
#include "bench/reference_filters.h"

#include "run/run_driver.h"

namespace tessel::bench {

// In the order of kReferencePixels.
const BenchFilter kBenchFilters[] = {
    {"copy", "R = r; G = g; B = b;", true},
    {"arithmetic with ctl",
     "R = (r * ctl(0) + g * ctl(1)) / 256; G = (g + ctl(2)) ^ (x & 255); B = b * 3 / 4 + y % 64;", true},
    {"distortion with src and rad",
     "R = rad(d + 16, m, 0); G = src(x + (y % 16) - 8, y + (x % 16) - 8, 1); B = rad(d - 16, m, 2);", false},
    {"3 x 3 convolution",
     "R = cnv_r(1, 2, 1, 2, 4, 2, 1, 2, 1, 16); G = cnv_g(1, 2, 1, 2, 4, 2, 1, 2, 1, 16); "
     "B = cnv_b(1, 2, 1, 2, 4, 2, 1, 2, 1, 16);",
     false},
    {"loop of 20 iterations", "s = 0; for (k = 0; k < 20; k++) s = s + (r ^ k) * (k + 1); R = s / 210;", true},
};
const int kBenchFilterCount = sizeof kBenchFilters / sizeof kBenchFilters[0];

ReferenceFilter referencePixels(int filter, ReferenceBuild build) {
    return build == ReferenceBuild::Native ? native::kReferencePixels[filter] : o2::kReferencePixels[filter];
}

// The first two values add up to 256, so R = (100 r + 156 g) / 256 is a weighted mean that stays
// within 0 to 255.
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
    // Each row is charged 8 bytes per pixel and 4 pixels of margin. At width 4096 and a maxSpace
    // of 64 MiB that is 67108864 / 32800 = 2046 rows, so 4096 rows take three bands.
    int32_t rows = rec.maxSpace / ((2 * 3 + 2) * (width + 4));
    // At least one row, or the loop below would never move on.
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
