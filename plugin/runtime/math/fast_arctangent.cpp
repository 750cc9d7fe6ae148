// Why the approximation decides exactly. The x87 routine rounds y / x to 64
// bits, takes fpatan (within one unit in the last place) and divides by the
// scale: its value lies within 2^-61 (relative) of the exact quotient
// atan(y / x) / angleScale. The double steps below stay within 2^-44 of it:
// every operation is one rounding (2^-53, or 2^-52 in a directed rounding
// mode a host may have chosen), the difference h = r - c is exact (Sterbenz:
// c lies within a factor of two of r, or is zero), the table's coefficients
// are within a few roundings of the exact ones and the polynomial stops
// where the next term is below 2^-52 of the sum. So when both ends of the
// value widened by kSlack (2^-36, more than a hundred times both errors
// together) truncate alike, the x87 value truncates to the same integer.
#include "runtime/math/fast_arctangent.h"

#include <array>
#include <cstddef>

#include "runtime/math/sse2_doubles.h"
#include "runtime/math/x87_math.h"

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
// series of atan(u), u = (r - c) / (1 + r c), |u| <= 1/32. At compile time
// only: it gives the table below its values.
constexpr double arctangentBySixteenths(double r) {
    int j = static_cast<int>(r * 16.0 + 0.5);
    double c = j * 0.0625;
    double u = (r - c) / (1.0 + r * c);
    double u2 = u * u;
    double series = 1.0 + u2 * (-1.0 / 3 + u2 * (1.0 / 5 + u2 * (-1.0 / 7 + u2 * (1.0 / 9 + u2 * (-1.0 / 11)))));
    return kArctangentOfSixteenths[j] + u * series;
}

// Around each c = j / kSteps, atan(c + h) = sum of a_k h^k: a_0 = atan(c) and
// a_k = (-1)^(k+1) Im(w^k) / k with w = 1 / (c - i) = (c + i) / (1 + c^2),
// the series of atan(c + h) - atan(c) = Im log(1 + h w). With |h| <= 1/128
// and |w| <= 1 the first term left out is below 2^-59.
constexpr int kSteps = 64;
constexpr int kDegree = 7;

struct ArctangentPiece {
    double a[kDegree + 1];
};

constexpr std::array<ArctangentPiece, kSteps + 1> makePieces() {
    std::array<ArctangentPiece, kSteps + 1> pieces{};
    for (int j = 0; j <= kSteps; ++j) {
        double c = static_cast<double>(j) / kSteps;
        double norm = 1.0 + c * c;
        double wRe = c / norm, wIm = 1.0 / norm;
        double powerRe = 1.0, powerIm = 0.0;  // w^k
        pieces[j].a[0] = arctangentBySixteenths(c);
        for (int k = 1; k <= kDegree; ++k) {
            double re = powerRe * wRe - powerIm * wIm;
            powerIm = powerRe * wIm + powerIm * wRe;
            powerRe = re;
            pieces[j].a[k] = (k % 2 == 1 ? powerIm : -powerIm) / k;
        }
    }
    return pieces;
}

constexpr std::array<ArctangentPiece, kSteps + 1> kPieces = makePieces();

// atan(r) for 0 <= r <= 1 from the piece of the nearest c: |h| <= 1/128, and
// the polynomial in pairs (Estrin's scheme) keeps its chain of roundings short.
SSE2_DOUBLES inline double arctangentUpToOne(double r) {
    int j = static_cast<int>(r * kSteps + 0.5);
    const double* a = kPieces[static_cast<size_t>(j)].a;
    double h = r - j * (1.0 / kSteps);
    double h2 = h * h;
    double h4 = h2 * h2;
    double low = (a[0] + a[1] * h) + (a[2] + a[3] * h) * h2;
    double high = (a[4] + a[5] * h) + (a[6] + a[7] * h) * h2;
    return low + high * h4;
}

}  // namespace

// Outside the anonymous namespace: on i386 GCC gives a file-local function of
// SSE2 code an SSE calling convention its non-SSE2 caller cannot use.
SSE2_DOUBLES bool approximateWithDoubles(int32_t x, int32_t y, const double& unitsPerRadian, int32_t& angle) {
    double ax = x < 0 ? -static_cast<double>(x) : static_cast<double>(x);
    double ay = y < 0 ? -static_cast<double>(y) : static_cast<double>(y);
    const bool steep = ay > ax;
    double arc = arctangentUpToOne((steep ? ax : ay) / (steep ? ay : ax));
    double radians = steep ? kHalfPi - arc : arc;
    double units = radians * unitsPerRadian;
    double low = units * (1.0 - kSlack);
    double high = units * (1.0 + kSlack);
    if (!(high < 2147483647.0)) return false;
    // 0 <= low <= high: both ends truncate alike when their integer parts agree.
    int32_t whole = static_cast<int32_t>(low);
    if (static_cast<int32_t>(high) != whole) return false;
    angle = (x < 0) != (y < 0) ? -whole : whole;
    return true;
}

SSE2_DOUBLES double approximateArctangent(double r) { return arctangentUpToOne(r); }

double unitsPerRadianOf(long double angleScale) {
    ExtendedPrecisionScope precision;
    return fenced(static_cast<double>(1.0L / fenced(angleScale)));
}

bool approximateArctangentAngle(int32_t x, int32_t y, double unitsPerRadian, int32_t& angle) {
    if (!hasSse2Doubles()) return false;
    return approximateWithDoubles(x, y, unitsPerRadian, angle);
}

}  // namespace tessel::math
