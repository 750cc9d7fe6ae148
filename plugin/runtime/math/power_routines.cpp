// Powers and the floating-point function family: pow, gamma, xmf.
#include <cstdint>
#include <numeric>

#include "runtime/math/math_colour.h"
#include "runtime/math/math_internal.h"
#include "runtime/math/x87_math.h"

namespace tessel {

using namespace math;

namespace {

constexpr long double kLn2 = 0.6931471805599453094172321214581766L;
constexpr long double kInversePi = 0.31830988619288864L;

// base^exponent in 64 bits; false when it does not fit.
bool exactPower(uint64_t base, uint64_t exponent, uint64_t& result) {
    uint64_t value = 1;
    while (exponent != 0) {
        if ((exponent & 1) != 0 && __builtin_mul_overflow(value, base, &value)) return false;
        exponent >>= 1;
        if (exponent != 0 && __builtin_mul_overflow(base, base, &base)) return false;
    }
    result = value;
    return true;
}

// The exact d-th root of v, when v has one.
bool exactRoot(uint32_t v, uint64_t d, uint32_t& root) {
    if (d == 1 || v <= 1) {
        root = v;
        return true;
    }
    uint32_t low = 1, high = 65536;  // d >= 2: the root of a 32-bit value is at most 2^16
    while (low < high) {             // largest r with r^d <= v
        uint32_t mid = low + (high - low + 1) / 2;
        uint64_t power;
        if (exactPower(mid, d, power) && power <= v) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    uint64_t check;
    root = low;
    return exactPower(low, d, check) && check == v;
}

long double powerByInteger(long double base, uint64_t exponent) {
    long double value = 1.0L;
    while (exponent != 0) {
        if ((exponent & 1) != 0) value *= base;
        exponent >>= 1;
        if (exponent != 0) base *= base;
    }
    return value;
}

// The truncated magnitude with the sign of scale; out of range gives -2147483648.
int32_t signedResult(int32_t scale, uint64_t magnitude) {
    if (magnitude > 2147483648u) return INT32_MIN;
    int64_t result = scale < 0 ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return result > INT32_MAX ? INT32_MIN : static_cast<int32_t>(result);
}

// trunc(scale * (num / den)^(n / d)) for num, den >= 0, not both 0, d != 0.
int32_t truncatedScaledPower(int32_t scale, uint32_t num, uint32_t den, int32_t n, int32_t d) {
    int64_t expNum = n, expDen = d;
    if (expDen < 0) {
        expNum = -expNum;
        expDen = -expDen;
    }
    if (expNum < 0) {  // (num/den)^-e = (den/num)^e
        uint32_t swap = num;
        num = den;
        den = swap;
        expNum = -expNum;
    }
    if (expNum == 0) return scale;  // anything to the power 0, 0^0 included, is 1
    if (num == 0) return 0;
    if (den == 0) return INT32_MIN;  // 0 to a negative power: infinite
    int64_t expCommon = std::gcd(expNum, expDen);
    expNum /= expCommon;
    expDen /= expCommon;
    uint32_t baseCommon = std::gcd(num, den);
    num /= baseCommon;
    den /= baseCommon;
    uint64_t absScale = scale < 0 ? uint64_t{0} - static_cast<uint64_t>(int64_t{scale}) : static_cast<uint64_t>(scale);

    // With both fractions in lowest terms the power is rational exactly when
    // num and den are perfect d-th powers. Then integers give the exact
    // truncation, so pow(27, 1, 3) is 3 and not 2.999...; irrational powers
    // are never whole and the floating value truncates safely.
    uint32_t numRoot, denRoot;
    uint64_t top, bottom, scaledTop;
    const uint64_t e = static_cast<uint64_t>(expNum), root = static_cast<uint64_t>(expDen);
    if (exactRoot(num, root, numRoot) && exactRoot(den, root, denRoot) && exactPower(numRoot, e, top) &&
        exactPower(denRoot, e, bottom) && !__builtin_mul_overflow(absScale, top, &scaledTop)) {
        return signedResult(scale, scaledTop / bottom);
    }

    ExtendedPrecisionScope precision;
    long double base = static_cast<long double>(fenced(num)) / static_cast<long double>(den);
    long double power;
    if (root == 1) {
        power = powerByInteger(base, e);
    } else {
        long double exponent = static_cast<long double>(fenced(e)) / static_cast<long double>(root);
        power = x87::exp2(x87::mulLog2(exponent, base));
    }
    long double magnitude = static_cast<long double>(absScale) * power;
    if (!(magnitude < 4294967296.0L)) return fenced(INT32_MIN);
    return fenced(signedResult(scale, static_cast<uint64_t>(magnitude)));
}

uint32_t magnitudeOf(int32_t v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); }

// m * F_f(n / d) of xmf; false when n / d is outside the function's domain.
// The square roots work on the integers (sqrt(n / d) = sqrt(n * d) / |d|), so
// they are exact wherever the result is a whole number.
bool xmfValue(int32_t f, int32_t n, int32_t d, int32_t m, long double& value) {
    long double y = static_cast<long double>(n) / static_cast<long double>(d);
    long double scale = static_cast<long double>(m);
    int64_t absN = n < 0 ? -int64_t{n} : n;
    int64_t absD = d < 0 ? -int64_t{d} : d;
    switch (f) {
    case 0: value = scale * x87::sine(kPi * y); return true;
    case 1: value = scale * x87::cosine(kPi * y); return true;
    case 2: value = scale * x87::tangent(kPi * y); return true;
    case 3:
        if (absN > absD) return false;
        value = scale * (x87::arcTangent2(y, x87::squareRoot((1.0L - y) * (1.0L + y))) * kInversePi);
        return true;
    case 4:
        if (absN > absD) return false;
        value = scale * (x87::arcTangent2(x87::squareRoot((1.0L - y) * (1.0L + y)), y) * kInversePi);
        return true;
    case 5: value = scale * (x87::arcTangent2(y, 1.0L) * kInversePi); return true;
    case 6: {
        int64_t product = int64_t{n} * d;
        if (product < 0) return false;
        value = scale * x87::squareRoot(static_cast<long double>(product)) / static_cast<long double>(absD);
        return true;
    }
    case 7: {
        if (absN > absD) return false;
        long double rest = static_cast<long double>(absD * absD - absN * absN);
        value = scale * x87::squareRoot(rest) / static_cast<long double>(absD);
        return true;
    }
    case 8:
        if (y <= 0.0L) return false;
        value = scale * x87::mulLog2(kLn2, y);
        return true;
    default:  // 9; the logarithm of 0 is treated as outside the domain, like ln
        if (y <= 0.0L) return false;
        value = scale * x87::mulLog2(1.0L, y);
        return true;
    }
}

}  // namespace

int32_t routinePow(VariableBlock& vars, int32_t x, int32_t n, int32_t d) {
    if (x < 0 || d == 0) {
        setCalcerr(vars, kCalcerrDomain);
        return 0;
    }
    return truncatedScaledPower(1, static_cast<uint32_t>(x), 1, n, d);
}

int32_t routineGamma(VariableBlock&, int32_t v, int32_t max, int32_t n, int32_t d) {
    // Faults answer -1 and leave calcerr alone.
    if (d == 0 || max == 0) return -1;
    if (v != 0 && (v < 0) != (max < 0)) return -1;  // v / max < 0
    return truncatedScaledPower(max, magnitudeOf(v), magnitudeOf(max), n, d);
}

int32_t routineXmf(VariableBlock& vars, int32_t f, int32_t n, int32_t d, int32_t m) {
    if (d == 0) {
        setCalcerr(vars, kCalcerrDomain);
        return 0;
    }
    if (f < 0 || f > 9) {
        setCalcerr(vars, kCalcerrRange);
        return 0;
    }
    int32_t result;
    bool inDomain;
    {
        ExtendedPrecisionScope precision;
        long double value = 0.0L;
        inDomain = fenced(xmfValue(fenced(f), fenced(n), fenced(d), fenced(m), value));
        result = inDomain ? fenced(truncateToInt32(value)) : 0;
    }
    if (!inDomain) setCalcerr(vars, kCalcerrDomain);
    return result;
}

}  // namespace tessel
