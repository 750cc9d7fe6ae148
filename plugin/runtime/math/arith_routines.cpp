// Integer helpers: abs, add, sub, dif, max, min, mix, scl, sqr, c2m.
#include <cstdint>

#include "contracts/int_wrap.h"
#include "runtime/math/math_colour.h"
#include "runtime/math/math_internal.h"
#include "runtime/math/x87_math.h"

namespace tessel {

using namespace math;

namespace {

int32_t absWrapped(int32_t a) { return a < 0 ? wrapNeg(a) : a; }

// Exact rescale for il <= a <= ih, il < ih. The differences are taken in
// 64 bits, so ranges wider than 2^31 do not overflow; the result lies
// between ol and oh.
int32_t rescale(int32_t a, int32_t il, int32_t ih, int32_t ol, int32_t oh) {
    int64_t offset = int64_t{a} - il;
    int64_t inSpan = int64_t{ih} - il;
    int64_t outSpan = int64_t{oh} - ol;
    if (offset < 32768 && outSpan < 32768) {
        // Small enough for integers; outSpan may be large and negative, so
        // the product is 64-bit too.
        return static_cast<int32_t>(ol + outSpan * offset / inSpan);
    }
    // Both factors are below 2^32, so the product is exact in the 64-bit
    // mantissa and the truncated quotient equals the integer one.
    ExtendedPrecisionScope precision;
    long double scaled =
        static_cast<long double>(fenced(outSpan)) * static_cast<long double>(offset) / static_cast<long double>(inSpan);
    int64_t whole = fenced(static_cast<int64_t>(scaled));
    return static_cast<int32_t>(ol + whole);
}

}  // namespace

int32_t routineAbs(VariableBlock&, int32_t a) { return absWrapped(a); }

int32_t routineAdd(VariableBlock&, int32_t a, int32_t b, int32_t c) {
    int32_t sum = wrapAdd(a, b);
    return sum < c ? sum : c;
}

int32_t routineSub(VariableBlock&, int32_t a, int32_t b, int32_t c) {
    int32_t difference = wrapSub(a, b);
    return difference > c ? difference : c;
}

int32_t routineDif(VariableBlock&, int32_t a, int32_t b) { return absWrapped(wrapSub(a, b)); }

int32_t routineMax(VariableBlock&, int32_t a, int32_t b) { return a > b ? a : b; }

int32_t routineMin(VariableBlock&, int32_t a, int32_t b) { return a < b ? a : b; }

int32_t routineMix(VariableBlock& vars, int32_t a, int32_t b, int32_t n, int32_t d) {
    if (d == 0) {
        setCalcerr(vars, kCalcerrDomain);
        return 0;
    }
    int32_t weighted = wrapAdd(wrapMul(a, n), wrapMul(b, wrapSub(d, n)));
    return wrapDiv(weighted, d);
}

int32_t routineScl(VariableBlock&, int32_t a, int32_t il, int32_t ih, int32_t ol, int32_t oh) {
    if (il == ol && ih == oh) return a;
    if (a < il) return ol;
    if (a > ih) return oh;
    if (ih == il) return a;
    return rescale(a, il, ih, ol, oh);
}

int32_t bitwiseSquareRoot(int32_t a) {
    if (a < 1) return 0;
    // Bit by bit from the top: exact for every int32.
    uint32_t value = static_cast<uint32_t>(a);
    uint32_t root = 0;
    for (uint32_t bit = 1u << 30; bit != 0; bit >>= 2) {
        if (value >= root + bit) {
            value -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
    }
    return static_cast<int32_t>(root);
}

int32_t integerSquareRoot(int32_t a) {
    if (a < 1) return 0;
    // The floating root is within one of the integer one at any precision or
    // rounding a host may have set; the two steps make it exact.
    uint64_t value = static_cast<uint32_t>(a);
    uint64_t root = static_cast<uint32_t>(static_cast<int32_t>(__builtin_sqrt(static_cast<double>(a))));
    while (root * root > value) --root;
    while ((root + 1) * (root + 1) <= value) ++root;
    return static_cast<int32_t>(root);
}

int32_t routineSqr(VariableBlock& vars, int32_t a) {
    if (a < 1) {
        setCalcerr(vars, kCalcerrDomain);
        return 0;
    }
    return integerSquareRoot(a);
}

int32_t routineC2m(VariableBlock& vars, int32_t x, int32_t y) {
    return routineSqr(vars, wrapAdd(wrapMul(x, x), wrapMul(y, y)));
}

}  // namespace tessel
