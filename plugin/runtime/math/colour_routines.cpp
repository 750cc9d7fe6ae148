// HLS colour conversions: hue, lgt, sat and setHLS. They share one cache
// entry, an RGB triple and the HLS triple that belongs to it, so a hue,
// lgt, sat sequence on one pixel converts once, and hue of the colour that
// setHLS just produced gives back the hue that was set.
#include <cstdint>

#include "contracts/int_wrap.h"
#include "contracts/run_context.h"
#include "runtime/math/math_colour.h"
#include "runtime/math/math_internal.h"

namespace tessel {

using namespace math;

namespace {

struct Triple {
    int32_t a, b, c;
    bool operator==(const Triple&) const = default;
};

// Hue (0..1023), lightness and saturation (0..255) of an RGB triple in 0..255.
Triple hlsOf(const Triple& rgb) {
    int32_t r = rgb.a, g = rgb.b, b = rgb.c;
    int32_t mx = r > g ? r : g;
    if (b > mx) mx = b;
    int32_t mn = r < g ? r : g;
    if (b < mn) mn = b;
    int32_t l = (mx + mn) / 2;
    if (mx == mn) return {0, l, 0};
    int32_t range = mx - mn;
    int32_t s = l <= 128 ? 255 * range / (mx + mn) : 255 * range / (510 - mx - mn);
    int32_t rc = 256 * (mx - r) / range;
    int32_t gc = 256 * (mx - g) / range;
    int32_t bc = 256 * (mx - b) / range;
    int32_t h;
    if (r == mx) {
        h = bc - gc;
    } else if (g == mx) {
        h = rc - bc + 512;
    } else {
        h = gc - rc + 1024;
    }
    if (h < 0) h += 1536;
    return {1024 * h / 1536, l, s};
}

// One channel of the HLS to RGB conversion at hue position t.
int32_t channelValue(int32_t m1, int32_t m2, int32_t t) {
    t &= 1023;
    if (t < 171) return m1 + (m2 - m1) * t * 6 / 1024;
    if (t < 512) return m2;
    if (t < 683) return m1 + (m2 - m1) * (683 - t) * 6 / 1024;
    return m1;
}

Triple rgbOf(const Triple& hls) {
    int32_t h = hls.a, l = hls.b, s = hls.c;
    if (s == 0) return {l, l, l};
    int32_t m2 = l < 128 ? l * (s + 255) / 255 : l + s - l * s / 255;
    int32_t m1 = 2 * l - m2;
    return {channelValue(m1, m2, h + 341), channelValue(m1, m2, h), channelValue(m1, m2, h - 341)};
}

// The cache entry lives in the run context: a hue, lgt, sat sequence on one
// pixel converts once.
Triple cachedTriple(const int32_t (&t)[3]) { return {t[0], t[1], t[2]}; }

void storeCache(MathState& math, const Triple& rgb, const Triple& hls) {
    const int32_t r[3] = {rgb.a, rgb.b, rgb.c}, h[3] = {hls.a, hls.b, hls.c};
    for (int k = 0; k < 3; ++k) {
        math.cachedRgb[k] = r[k];
        math.cachedHls[k] = h[k];
    }
}

Triple cachedHls(VariableBlock& vars, int32_t r, int32_t g, int32_t b) {
    MathState& math = contextOf(vars).math;
    Triple rgb = {clampByte(r), clampByte(g), clampByte(b)};
    if (!(rgb == cachedTriple(math.cachedRgb))) storeCache(math, rgb, hlsOf(rgb));
    return cachedTriple(math.cachedHls);
}

}  // namespace

int32_t routineHue(VariableBlock& vars, int32_t r, int32_t g, int32_t b) { return cachedHls(vars, r, g, b).a; }

int32_t routineLgt(VariableBlock& vars, int32_t r, int32_t g, int32_t b) { return cachedHls(vars, r, g, b).b; }

int32_t routineSat(VariableBlock& vars, int32_t r, int32_t g, int32_t b) { return cachedHls(vars, r, g, b).c; }

int32_t routineSetHLS(VariableBlock& vars, int32_t h, int32_t l, int32_t s) {
    MathState& math = contextOf(vars).math;
    Triple hls = {h & 1023, clampByte(l), clampByte(s)};
    if (!(hls == cachedTriple(math.cachedHls))) storeCache(math, rgbOf(hls), hls);
    vars.slots[kSlotR] = math.cachedRgb[0];
    vars.slots[kSlotG] = math.cachedRgb[1];
    vars.slots[kSlotB] = math.cachedRgb[2];
    return 0;
}

}  // namespace tessel
