// Powers and the floating-point function family: pow, gamma, xmf.
#include <cstdint>

#include "math_colour.h"
#include "math_internal.h"
#include "x87_math.h"

namespace tessel {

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

// Sign of (scale * base^e - candidate) for base = num / den, e = n / d and
// candidate >= 1, all positive: compares scale^d * num^n with
// candidate^d * den^n. Returns 2 when the numbers do not fit in 64 bits.
int compareExactly(uint64_t scale, uint64_t num, uint64_t den, uint64_t n, uint64_t d,
                   uint64_t candidate) {
    uint64_t scaleTerm, numTerm, candidateTerm, denTerm, left, right;
    if (!exactPower(scale, d, scaleTerm) || !exactPower(num, n, numTerm) ||
        !exactPower(candidate, d, candidateTerm) || !exactPower(den, n, denTerm) ||
        __builtin_mul_overflow(scaleTerm, numTerm, &left) ||
        __builtin_mul_overflow(candidateTerm, denTerm, &right)) {
        return 2;
    }
    return left < right ? -1 : (left == right ? 0 : 1);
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

// trunc(scale * (num / den)^(n / d)) for num, den >= 0, not both 0, d != 0.
// The floating value is checked against the exact rational power where it
// lands next to an integer, so pow(27, 1, 3) is 3 and not 2.999...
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
    if (expNum == 0) return scale;        // anything to the power 0, 0^0 included, is 1
    if (num == 0) return 0;
    if (den == 0) return INT32_MIN;       // 0 to a negative power: infinite
    uint64_t absScale = scale < 0 ? uint64_t{0} - static_cast<uint64_t>(int64_t{scale})
                                  : static_cast<uint64_t>(scale);

    ExtendedPrecisionScope precision;
    long double base = static_cast<long double>(ExtendedPrecisionScope::pin(num)) /
                       static_cast<long double>(den);
    long double power;
    if (expNum % expDen == 0) {
        power = powerByInteger(base, static_cast<uint64_t>(expNum / expDen));
    } else {
        long double exponent = static_cast<long double>(expNum) / static_cast<long double>(expDen);
        power = x87::exp2(x87::mulLog2(exponent, base));
    }
    long double magnitude = static_cast<long double>(absScale) * power;
    if (!(magnitude < 4294967296.0L)) return ExtendedPrecisionScope::pin(INT32_MIN);

    int64_t whole = static_cast<int64_t>(magnitude);
    uint64_t nearest = static_cast<uint64_t>(magnitude + 0.5L);
    long double distance = magnitude - static_cast<long double>(nearest);
    if (distance < 0) distance = -distance;
    if (nearest >= 1 && distance <= static_cast<long double>(nearest) * 0x1p-56L) {
        int side = compareExactly(absScale, num, den, static_cast<uint64_t>(expNum),
                                  static_cast<uint64_t>(expDen), nearest);
        if (side != 2) whole = static_cast<int64_t>(side < 0 ? nearest - 1 : nearest);
    }
    int64_t result = scale < 0 ? -whole : whole;
    if (result < INT32_MIN || result > INT32_MAX) return ExtendedPrecisionScope::pin(INT32_MIN);
    return ExtendedPrecisionScope::pin(static_cast<int32_t>(result));
}

uint32_t magnitudeOf(int32_t v) {
    return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

// F_f(y) of xmf; false when y is outside the function's domain.
bool xmfFunction(int32_t f, long double y, long double& value) {
    switch (f) {
    case 0: value = x87::sine(kPi * y); return true;
    case 1: value = x87::cosine(kPi * y); return true;
    case 2: value = x87::tangent(kPi * y); return true;
    case 3:
        if (y < -1.0L || y > 1.0L) return false;
        value = x87::arcTangent2(y, x87::squareRoot((1.0L - y) * (1.0L + y))) * kInversePi;
        return true;
    case 4:
        if (y < -1.0L || y > 1.0L) return false;
        value = x87::arcTangent2(x87::squareRoot((1.0L - y) * (1.0L + y)), y) * kInversePi;
        return true;
    case 5: value = x87::arcTangent2(y, 1.0L) * kInversePi; return true;
    case 6:
        if (y < 0.0L) return false;
        value = x87::squareRoot(y);
        return true;
    case 7:
        if (y < -1.0L || y > 1.0L) return false;
        value = x87::squareRoot(1.0L - y * y);
        return true;
    case 8:
        if (y <= 0.0L) return false;
        value = x87::mulLog2(kLn2, y);
        return true;
    default:  // 9; the logarithm of 0 is treated as outside the domain, like ln
        if (y <= 0.0L) return false;
        value = x87::mulLog2(1.0L, y);
        return true;
    }
}

}  // namespace

int32_t routinePow(VariableBlock& vars, int32_t x, int32_t n, int32_t d) {
    if (x < 0 || d == 0) {
        vars.slots[kSlotCalcerr] = kCalcerrDomain;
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
        vars.slots[kSlotCalcerr] = kCalcerrDomain;
        return 0;
    }
    if (f < 0 || f > 9) {
        vars.slots[kSlotCalcerr] = kCalcerrRange;
        return 0;
    }
    int32_t result;
    bool inDomain;
    {
        ExtendedPrecisionScope precision;
        long double y = static_cast<long double>(ExtendedPrecisionScope::pin(n)) /
                        static_cast<long double>(d);
        long double value = 0.0L;
        inDomain = ExtendedPrecisionScope::pin(xmfFunction(f, y, value));
        result = inDomain ? ExtendedPrecisionScope::pin(truncateToInt32(static_cast<long double>(m) * value)) : 0;
    }
    if (!inDomain) vars.slots[kSlotCalcerr] = kCalcerrDomain;
    return result;
}

}  // namespace tessel
