// Why the doubles decide exactly. A value rounded to a double is within
// 2^-52 of the extended one (relative, in any rounding mode a host may have
// chosen), and so is the double product of it with m; with |m v| <= 2^31 the
// product lies within 2^-20 of the exact one. The x87 unit rounds the exact
// product to 64 bits, moving it by at most 2^-33, then truncates. So where
// the double product is more than kNearInteger (2^-16) from every integer,
// both truncate to the same integer.
#include "runtime/math/fast_polar_product.h"

#include "runtime/math/sse2_doubles.h"

namespace tessel::math {

namespace {

constexpr double kNearInteger = 0x1p-16;

// The truncated product, or false near an integer or outside the int32 range.
SSE2_DOUBLES inline bool truncateFarFromInteger(double product, int32_t& result) {
    double magnitude = product < 0 ? -product : product;
    if (!(magnitude < 2147483647.0)) return false;
    int32_t whole = static_cast<int32_t>(product);
    double fraction = magnitude - (whole < 0 ? -static_cast<double>(whole) : static_cast<double>(whole));
    if (!(fraction > kNearInteger && fraction < 1.0 - kNearInteger)) return false;
    result = whole;
    return true;
}

}  // namespace

// Outside the anonymous namespace: on i386 GCC gives a file-local function of
// SSE2 code an SSE calling convention its non-SSE2 caller cannot use.
SSE2_DOUBLES bool productsWithDoubles(int32_t m, const CosineSine& angle, int32_t& x, int32_t& y) {
    double length = static_cast<double>(m);
    return truncateFarFromInteger(length * angle.cosine, x) && truncateFarFromInteger(length * angle.sine, y);
}

bool approximatePolarProducts(int32_t m, const CosineSine& angle, int32_t& x, int32_t& y) {
    if (!hasSse2Doubles()) return false;
    return productsWithDoubles(m, angle, x, y);
}

}  // namespace tessel::math
