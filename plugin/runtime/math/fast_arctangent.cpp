// Why the approximation decides exactly. The x87 routine rounds y / x to 64
// bits, takes fpatan (within one unit in the last place) and divides by the
// scale: its value lies within 2^-61 (relative) of the exact quotient
// atan(y / x) / angleScale. The double steps below stay within 2^-44 of it:
// every operation is one rounding (2^-53, or 2^-52 in a directed rounding
// mode a host may have chosen), the difference r - c is exact (Sterbenz: c
// lies within a factor of two of r) and the alternating series stops where
// its next term is below 2^-60 of the sum. So when both ends of the value
// widened by kSlack (2^-36, more than a hundred times both errors together)
// truncate alike, the x87 value truncates to the same integer.
#include "runtime/math/fast_arctangent.h"

// On i386 the doubles would live in the x87 unit, whose precision the host
// chooses; these functions use SSE2 instead, where the processor has it.
#if defined(__i386__) && !defined(__SSE2_MATH__)
#define SSE2_DOUBLES __attribute__((target("sse2,fpmath=sse")))
#define SSE2_NEEDS_A_CHECK 1
#else
#define SSE2_DOUBLES
#define SSE2_NEEDS_A_CHECK 0
#endif

namespace tessel::math {

namespace {

constexpr double kSlack = 0x1p-36;
constexpr double kHalfPi = 0x1.921fb54442d18p+0;

// atan(j / 16) for j = 0..16, correctly rounded.
constexpr double kArctangentOfSixteenths[17] = {
    0x0.0p+0,
    0x1.ff55bb72cfdeap-5,
    0x1.fd5ba9aac2f6ep-4,
    0x1.7b97b4bce5b02p-3,
    0x1.f5b75f92c80ddp-3,
    0x1.362773707ebccp-2,
    0x1.6f61941e4def1p-2,
    0x1.a64eec3cc23fdp-2,
    0x1.dac670561bb4fp-2,
    0x1.0657e94db30d0p-1,
    0x1.1e00babdefeb4p-1,
    0x1.345f01cce37bbp-1,
    0x1.4978fa3269ee1p-1,
    0x1.5d58987169b18p-1,
    0x1.700a7c5784634p-1,
    0x1.819d0b7158a4dp-1,
    0x1.921fb54442d18p-1,
};

// atan(r) for 0 <= r <= 1: atan(c) for the nearest sixteenth c plus the
// series of atan(u), u = (r - c) / (1 + r c), |u| <= 1/32.
SSE2_DOUBLES double arctangentUpToOne(double r) {
    int j = static_cast<int>(r * 16.0 + 0.5);
    double c = j * 0.0625;
    double u = (r - c) / (1.0 + r * c);
    double u2 = u * u;
    double series = 1.0 + u2 * (-1.0 / 3 + u2 * (1.0 / 5 + u2 * (-1.0 / 7 + u2 * (1.0 / 9 + u2 * (-1.0 / 11)))));
    return kArctangentOfSixteenths[j] + u * series;
}

SSE2_DOUBLES bool approximateWithDoubles(int32_t x, int32_t y, long double angleScale, int32_t& angle) {
    // Started first, the reciprocal's division runs alongside the others.
    double unitsPerRadian = 1.0 / static_cast<double>(angleScale);
    double ax = x < 0 ? -static_cast<double>(x) : static_cast<double>(x);
    double ay = y < 0 ? -static_cast<double>(y) : static_cast<double>(y);
    double radians = ay <= ax ? arctangentUpToOne(ay / ax) : kHalfPi - arctangentUpToOne(ax / ay);
    double units = radians * unitsPerRadian;
    double low = units * (1.0 - kSlack);
    double high = units * (1.0 + kSlack);
    if (!(high < 2147483647.0)) return false;
    int32_t whole = static_cast<int32_t>(low);
    if (!(high < static_cast<double>(whole) + 1.0)) return false;
    angle = (x < 0) != (y < 0) ? -whole : whole;
    return true;
}

}  // namespace

bool approximateArctangentAngle(int32_t x, int32_t y, long double angleScale, int32_t& angle) {
#if SSE2_NEEDS_A_CHECK
    static const bool hasSse2 = __builtin_cpu_supports("sse2");
    if (!hasSse2) return false;  // a processor without SSE2 takes the slow routine
#endif
    return approximateWithDoubles(x, y, angleScale, angle);
}

}  // namespace tessel::math
