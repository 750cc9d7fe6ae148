// The table and approximation paths of sin, cos, r2x, r2y and c2d against the
// x87 routines they replace: every angle of a turn, every c2d pair of a
// square around the centre, and millions of random and boundary arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "contracts/run_context.h"
#include "runtime/math/extended_product.h"
#include "runtime/math/fast_arctangent.h"
#include "runtime/math/fast_polar_product.h"
#include "runtime/math/math_colour.h"
#include "runtime/math/trig_reference.h"
#include "runtime/math/x87_math.h"

namespace tessel {
namespace {

using math::ExtendedValue;

constexpr int32_t kMin = INT32_MIN;
constexpr int32_t kMax = INT32_MAX;

uint16_t controlWord() {
    uint16_t cw;
    asm volatile("fnstcw %0" : "=m"(cw));
    return cw;
}

void loadControlWord(uint16_t cw) { asm volatile("fnclex\n\tfldcw %0" : : "m"(cw)); }

long double extendedOf(const ExtendedValue& v) {
    unsigned biased = static_cast<unsigned>(v.exponent + 16383);
    if ((v.mantissa >> 63) == 0) biased = 0;  // zero or subnormal
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &v.mantissa, 8);
    bytes[8] = static_cast<unsigned char>(biased);
    bytes[9] = static_cast<unsigned char>((biased >> 8) | (v.negative ? 0x80u : 0u));
    long double value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// The product as the x87 routines take it.
int32_t x87Product(int32_t m, long double value) {
    math::ExtendedPrecisionScope precision;
    long double length = static_cast<long double>(math::fenced(m));
    return math::fenced(math::truncateToInt32(length * math::fenced(value)));
}

// Lengths that meet every rounding case: the extremes, powers of two and
// their neighbours, and a few odd ones.
std::vector<int32_t> boundaryLengths() {
    std::vector<int32_t> lengths = {0, 1, -1, 2, -2, 3, -3, 100, -100, 511, 512, 1000, 1 << 20, kMax, kMin, kMin + 1};
    for (int k = 1; k < 31; k += 3) {
        for (int32_t delta : {-1, 0, 1}) {
            lengths.push_back((int32_t{1} << k) + delta);
            lengths.push_back(-(int32_t{1} << k) + delta);
        }
    }
    return lengths;
}

TEST(ExtendedProduct, MatchesTheX87Multiplication) {
    // Exact values, ties and the ends of the range.
    const struct {
        const char* name;
        long double value;
        int32_t m;
    } cases[] = {
        {"one", 1.0L, kMax},
        {"one, smallest length", 1.0L, kMin},
        {"minus one, smallest length", -1.0L, kMin},
        {"just below one", 1.0L - 0x1p-64L, kMin},
        {"just below one, largest", 1.0L - 0x1p-64L, kMax},
        {"half", 0.5L, 3},
        {"minus half", -0.5L, 3},
        {"tie rounds to even below", 1.0L + 0x1p-63L, 3},
        {"tie rounds to even above", 1.0L + 3 * 0x1p-63L, 3},
        {"zero", 0.0L, kMax},
        {"minus zero", -0.0L, kMin},
        {"subnormal", 0x1p-16400L, kMax},
        {"large", 0x1p40L, 3},
        {"carry to the next power", 1.0L - 0x1p-64L, (1 << 30) + 1},
        {"rounding up reaches the next integer", 0x9249249249249249p-64L, 7},
        {"rounding up reaches the next integer, negative", 0x9249249249249249p-64L, -7},
    };
    for (const auto& c : cases) {
        ExtendedValue v;
        ASSERT_TRUE(math::decodeExtended(c.value, v)) << c.name;
        EXPECT_EQ(math::truncatedProduct(c.m, v), x87Product(c.m, c.value)) << c.name;
        EXPECT_EQ(math::exactTruncatedProduct(c.m, v), x87Product(c.m, c.value)) << "careful form, " << c.name;
    }

    // Random mantissas and exponents of values up to 1 in magnitude, lengths
    // of every bit length so that few and many bits are dropped alike.
    std::mt19937_64 random(20270101);
    const std::vector<int32_t> lengths = boundaryLengths();
    for (int k = 0; k < 3000000; ++k) {
        ExtendedValue v;
        v.mantissa = random() | uint64_t{1} << 63;
        if (k % 7 == 0) v.mantissa &= ~uint64_t{0} << (random() % 64);  // short mantissas: more ties
        if (k % 11 == 0) v.mantissa = ~uint64_t{0} - random() % 1024;   // fractions of all ones: carries
        v.exponent = static_cast<int16_t>(-static_cast<int>(random() % 72));
        v.negative = (random() & 1) != 0;
        int32_t m = k % 5 == 0 ? lengths[static_cast<size_t>(random() % lengths.size())]
                               : static_cast<int32_t>(static_cast<uint32_t>(random()) >> (random() % 32));
        if (random() & 1) m = static_cast<int32_t>(0u - static_cast<uint32_t>(m));
        long double value = extendedOf(v);
        ExtendedValue decoded;
        ASSERT_TRUE(math::decodeExtended(value, decoded));
        const int32_t expected = x87Product(m, value);
        ASSERT_EQ(math::truncatedProduct(m, decoded), expected)
            << "m " << m << " mantissa " << v.mantissa << " exponent " << v.exponent << " negative " << v.negative;
        ASSERT_EQ(math::exactTruncatedProduct(m, decoded), expected)
            << "careful form, m " << m << " mantissa " << v.mantissa << " exponent " << v.exponent;
    }
}

// The floating square root with its correction against the bit by bit one:
// around every square (where a root changes), the top of the range and
// random values.
TEST(FastSquareRoot, MatchesTheBitwiseRoot) {
    std::vector<int32_t> values = {kMin, -1, 0, 1, 2, 3, kMax, kMax - 1};
    for (int64_t k = 1; k * k <= kMax; ++k)
        for (int64_t delta : {-1, 0, 1})
            if (k * k + delta <= kMax) values.push_back(static_cast<int32_t>(k * k + delta));
    std::mt19937 random(5);
    for (int k = 0; k < 3000000; ++k) values.push_back(static_cast<int32_t>(random() >> (random() % 32)));
    for (int32_t a : values) ASSERT_EQ(integerSquareRoot(a), bitwiseSquareRoot(a)) << "sqrt " << a;
}

// Values v = k / m for random lengths m, so that m v lands next to the
// integer k or on it, and random v with random m: the doubles must decline
// near an integer or truncate as the x87 unit does.
TEST(FastPolarProduct, DeclinesOrAgreesNextToAnInteger) {
    std::mt19937_64 random(19);
    int answered = 0;
    for (int k = 0; k < 200000; ++k) {
        int32_t m = static_cast<int32_t>(random()) >> (random() % 31);
        if (m == 0) continue;
        long double v;
        if (k % 2 == 0) {
            int64_t whole = static_cast<int64_t>(random() % (static_cast<uint64_t>(std::abs(int64_t{m})) + 1));
            math::ExtendedPrecisionScope precision;
            v = math::fenced(static_cast<long double>(whole) / static_cast<long double>(math::fenced(m)));
        } else {
            v = static_cast<long double>(random()) * 0x1p-64L;
        }
        for (long double value : {v, -v}) {
            const math::CosineSine angle = {static_cast<double>(value), static_cast<double>(-value)};
            int32_t x = 0, y = 0;
            if (!math::approximatePolarProducts(m, angle, x, y)) continue;
            ++answered;
            ASSERT_EQ(x, x87Product(m, value)) << m << " times " << static_cast<double>(value);
            ASSERT_EQ(y, x87Product(m, -value)) << m << " times " << -static_cast<double>(value);
        }
    }
    EXPECT_GT(answered, 100000);  // away from the integers the doubles answer
}

class FastTrig : public testing::Test {
protected:
    void useBase(int32_t base) {
        resetMathState(context.math);
        if (base != kDefaultAngleBase) routineSetAngleBase(vars, base);
    }
    const MathState& math() const { return context.math; }

    RunContext context;
    VariableBlock& vars = context.vars;
};

// Bases with and without a table: powers of two, odd and even ones, the
// largest tabled base and some beyond it.
const int32_t kBases[] = {kDefaultAngleBase, 1, 2, 3, 7, 180, 360, 1000, 1024, 4095, 12345, 32768};
const int32_t kUntabledBases[] = {32769, 100000, 1 << 30, kMax};

TEST_F(FastTrig, EveryAngleOfATurnMatchesTheX87Routines) {
    const std::vector<int32_t> lengths = boundaryLengths();
    for (int32_t base : kBases) {
        useBase(base);
        const int32_t turn = 2 * base;
        // The whole set of lengths for the common bases, a few for the large ones.
        const size_t lengthCount = turn <= 4096 ? lengths.size() : 12;
        for (int32_t a = 0; a < turn; ++a) {
            ASSERT_EQ(routineSin(vars, a), math::reference::sine(math(), a)) << "sin " << a << " base " << base;
            ASSERT_EQ(routineCos(vars, a), math::reference::cosine(math(), a)) << "cos " << a << " base " << base;
            for (size_t k = 0; k < lengthCount; ++k) {
                int32_t m = lengths[k];
                ASSERT_EQ(routineR2x(vars, a, m), math::reference::r2x(math(), a, m))
                    << "r2x " << a << ", " << m << " base " << base;
                ASSERT_EQ(routineR2y(vars, a, m), math::reference::r2y(math(), a, m))
                    << "r2y " << a << ", " << m << " base " << base;
                int32_t across = 0, down = 0;
                polarOffsets(vars, a, m, across, down);
                ASSERT_EQ(across, math::reference::r2x(math(), a, m)) << "pair " << a << ", " << m << " base " << base;
                ASSERT_EQ(down, math::reference::r2y(math(), a, m)) << "pair " << a << ", " << m << " base " << base;
            }
        }
    }
}

TEST_F(FastTrig, RandomAndBoundaryAnglesMatchTheX87Routines) {
    std::vector<int32_t> angles = {0, 1, -1, kMin, kMax, kMin + 1, kMax - 1};
    for (int k = 0; k < 31; ++k) {
        angles.push_back(int32_t{1} << k);
        angles.push_back(-(int32_t{1} << k));
    }
    std::vector<int32_t> bases(std::begin(kBases), std::end(kBases));
    bases.insert(bases.end(), std::begin(kUntabledBases), std::end(kUntabledBases));
    const std::vector<int32_t> lengths = boundaryLengths();
    std::mt19937 random(7);
    for (int32_t base : bases) {
        useBase(base);
        // Multiples of the turn and their neighbours.
        std::vector<int32_t> all = angles;
        for (int64_t multiple :
             {int64_t{1}, int64_t{-1}, int64_t{5}, int64_t{-7}, int64_t{kMax} / (2 * int64_t{base})}) {
            for (int64_t delta : {-1, 0, 1}) {
                int64_t a = multiple * 2 * base + delta;
                if (a >= kMin && a <= kMax) all.push_back(static_cast<int32_t>(a));
            }
        }
        for (int k = 0; k < 200000; ++k) all.push_back(static_cast<int32_t>(random()));
        for (size_t k = 0; k < all.size(); ++k) {
            int32_t a = all[k];
            int32_t m = k % 3 == 0 ? lengths[k % lengths.size()] : static_cast<int32_t>(random());
            ASSERT_EQ(routineSin(vars, a), math::reference::sine(math(), a)) << "sin " << a << " base " << base;
            ASSERT_EQ(routineCos(vars, a), math::reference::cosine(math(), a)) << "cos " << a << " base " << base;
            ASSERT_EQ(routineR2x(vars, a, m), math::reference::r2x(math(), a, m)) << a << ", " << m << " base " << base;
            ASSERT_EQ(routineR2y(vars, a, m), math::reference::r2y(math(), a, m)) << a << ", " << m << " base " << base;
            int32_t across = 0, down = 0;
            polarOffsets(vars, a, m, across, down);
            ASSERT_EQ(across, math::reference::r2x(math(), a, m)) << "pair " << a << ", " << m << " base " << base;
            ASSERT_EQ(down, math::reference::r2y(math(), a, m)) << "pair " << a << ", " << m << " base " << base;
        }
    }
}

// Pairs from the whole int32 range: random ones, ones near the axes and the
// diagonals, and every pair of boundary coordinates.
TEST_F(FastTrig, RandomAndBoundaryPairsMatchTheX87Arctangent) {
    std::vector<int32_t> coordinates = {0, 1, -1, 2, -2, kMin, kMax, kMin + 1, kMax - 1, 4096, -4096, 46341};
    for (int k = 2; k < 31; ++k) {
        coordinates.push_back(int32_t{1} << k);
        coordinates.push_back(-(int32_t{1} << k));
        coordinates.push_back((int32_t{1} << k) - 1);
    }
    std::vector<int32_t> bases(std::begin(kBases), std::end(kBases));
    bases.insert(bases.end(), std::begin(kUntabledBases), std::end(kUntabledBases));
    std::mt19937 random(11);
    for (int32_t base : bases) {
        useBase(base);
        for (int32_t x : coordinates)
            for (int32_t y : coordinates)
                ASSERT_EQ(routineC2d(vars, x, y), math::reference::c2d(math(), x, y))
                    << "c2d " << x << ", " << y << " base " << base;
        for (int k = 0; k < 300000; ++k) {
            int32_t x = static_cast<int32_t>(random());
            int32_t y = static_cast<int32_t>(random());
            switch (k % 4) {
            case 1: x >>= random() % 32; break;                             // every magnitude
            case 2: y = x + static_cast<int32_t>(random() % 5) - 2; break;  // near a diagonal
            case 3: y = static_cast<int32_t>(random() % 5) - 2; break;      // near an axis
            default: break;
            }
            ASSERT_EQ(routineC2d(vars, x, y), math::reference::c2d(math(), x, y))
                << "c2d " << x << ", " << y << " base " << base;
        }
    }
}

// Slopes on and halfway between the sixty-fourths the approximation is built
// around (halfway its pieces reach farthest), in every octant, with bases
// whose large units make the truncation most sensitive.
TEST_F(FastTrig, PieceEdgesMatchTheX87Arctangent) {
    for (int32_t base : {kDefaultAngleBase, 32768, 1 << 30, kMax}) {
        useBase(base);
        for (int64_t unit : {1, 3, 1000, 16777215}) {
            for (int64_t step = 0; step <= 128; ++step) {
                for (int64_t delta : {-1, 0, 1}) {
                    const int32_t along = static_cast<int32_t>(128 * unit);
                    const int32_t across = static_cast<int32_t>(std::max<int64_t>(0, step * unit + delta));
                    for (int32_t sx : {1, -1})
                        for (int32_t sy : {1, -1}) {
                            const int32_t pairs[2][2] = {{sx * along, sy * across}, {sx * across, sy * along}};
                            for (const auto& p : pairs)
                                ASSERT_EQ(routineC2d(vars, p[0], p[1]), math::reference::c2d(math(), p[0], p[1]))
                                    << "c2d " << p[0] << ", " << p[1] << " base " << base;
                        }
                }
            }
        }
    }
}

// The arctangent itself against the x87 unit's, far closer than the slack
// the truncation allows: at the ends of each piece, on its centre, at the
// ends of the range and at random.
TEST(FastArctangent, StaysWithinItsErrorBound) {
    std::vector<double> ratios = {0.0, 0x1p-31, 0x1p-20, 1.0, 1.0 - 0x1p-53, 0.5};
    for (int j = 0; j <= 128; ++j) {
        double r = j / 128.0;
        for (double ulps : {-2.0, -1.0, 0.0, 1.0, 2.0}) ratios.push_back(r + ulps * 0x1p-53);
    }
    std::mt19937_64 random(17);
    for (int k = 0; k < 200000; ++k) ratios.push_back(static_cast<double>(random() >> 11) * 0x1p-53);
    for (double r : ratios) {
        if (r < 0.0 || r > 1.0) continue;
        long double exact;
        {
            math::ExtendedPrecisionScope precision;
            exact = math::fenced(math::x87::arcTangent2(static_cast<long double>(math::fenced(r)), 1.0L));
        }
        long double error = static_cast<long double>(math::approximateArctangent(r)) - exact;
        if (error < 0) error = -error;
        ASSERT_LE(error, exact * 0x1p-49L) << "atan " << r;
    }
}

// The context keeps the table it last used; every way its base or scale
// changes afterwards must bring the right table (or the slow path) back.
TEST_F(FastTrig, TheKeptTableFollowsTheBaseAndScale) {
    const struct {
        const char* name;
        void (*change)(RunContext&);
    } changes[] = {
        {"another tabled base", [](RunContext& c) { routineSetAngleBase(c.vars, 180); }},
        {"an untabled base", [](RunContext& c) { routineSetAngleBase(c.vars, 100000); }},
        {"the scale alone", [](RunContext& c) { c.math.angleScale = c.math.angleScale * 2; }},
        {"a reset", [](RunContext& c) { resetMathState(c.math); }},
    };
    for (const auto& change : changes) {
        useBase(360);
        ASSERT_EQ(routineSin(vars, 90), math::reference::sine(math(), 90));  // keeps the base 360 table
        change.change(context);
        for (int32_t a : {1, 7, 45, 90, 179, 300, 1000}) {
            ASSERT_EQ(routineSin(vars, a), math::reference::sine(math(), a)) << change.name << ", sin " << a;
            ASSERT_EQ(routineR2x(vars, a, 100000), math::reference::r2x(math(), a, 100000))
                << change.name << ", r2x " << a;
            ASSERT_EQ(routineC2d(vars, 1000, a), math::reference::c2d(math(), 1000, a)) << change.name << ", c2d " << a;
        }
    }
}

// Scales chosen so that the x87 quotient lands on or next to an integer: the
// approximation must then decline or still truncate as the x87 unit does.
TEST(FastArctangent, DeclinesNextToAnInteger) {
    std::mt19937 random(13);
    for (int k = 0; k < 20000; ++k) {
        int32_t x = static_cast<int32_t>(random()) >> (random() % 31);
        int32_t y = static_cast<int32_t>(random()) >> (random() % 31);
        if (x == 0) continue;
        for (long double units : {1.0L, 3.0L, 128.0L, 511.0L, 1000000.0L, 1073741823.0L}) {
            math::ExtendedPrecisionScope precision;
            long double slope = static_cast<long double>(math::fenced(y)) / static_cast<long double>(math::fenced(x));
            long double arc = math::fenced(math::x87::arcTangent2(slope, 1.0L));
            if (arc == 0) continue;
            long double scale = math::fenced((arc < 0 ? -arc : arc) / units);  // a scale is positive
            int32_t expected = math::fenced(math::truncateToInt32(arc / scale));
            int32_t angle = 0;
            if (math::approximateArctangentAngle(x, y, math::unitsPerRadianOf(scale), angle)) {
                ASSERT_EQ(angle, expected) << "c2d " << x << ", " << y << " at " << static_cast<double>(units);
            }
        }
    }
}

uint32_t sseControl() {
    uint32_t csr;
    asm volatile("stmxcsr %0" : "=m"(csr));
    return csr;
}
void loadSseControl(uint32_t csr) { asm volatile("ldmxcsr %0" : : "m"(csr)); }

// A host may run us with another x87 precision or rounding, or another SSE
// rounding mode, flush-to-zero included: the answers stay those of the
// x87 routines under their own setting.
TEST_F(FastTrig, HostFloatingPointSettingsKeepTheResults) {
    std::vector<int32_t> xs, ys;
    std::mt19937 random(3);
    for (int k = 0; k < 20000; ++k) {
        xs.push_back(static_cast<int32_t>(random() % 8193) - 4096);
        ys.push_back(static_cast<int32_t>(random()) >> (random() % 32));
    }
    std::vector<int32_t> expected;
    for (size_t k = 0; k < xs.size(); ++k) expected.push_back(math::reference::c2d(math(), xs[k], ys[k]));
    // Where a floating root at low precision rounds up to the next integer.
    const int32_t squareNeighbours[] = {
        4095 * 4095 - 1, 4095 * 4095, 4096 * 4096 - 1, 46339 * 46339 - 1, 46340 * 46340 - 1, 46340 * 46340, kMax};
    const uint16_t initialX87 = controlWord();
    const struct {
        const char* name;
        uint16_t x87;
        uint32_t sse;  // or-ed into the SSE control
    } settings[] = {
        {"53-bit precision", 0x027F, 0},
        {"24-bit precision", 0x007F, 0},
        {"24-bit precision, round up", 0x087F, 0},
        {"toward zero", 0x0F7F, 0},
        {"24-bit precision, round down", 0x047F, 0},
        {"SSE toward zero, flush to zero", 0x037F, 0x6000 | 0x8040},
        {"SSE round down", 0x037F, 0x2000},
        {"SSE round up", 0x037F, 0x4000},
    };
    for (const auto& setting : settings) {
        const uint32_t initialSse = sseControl();
        loadSseControl(initialSse | setting.sse);
        loadControlWord(setting.x87);
        std::vector<int32_t> got;
        for (size_t k = 0; k < xs.size(); ++k) got.push_back(routineC2d(vars, xs[k], ys[k]));
        std::vector<int32_t> roots;
        for (int32_t a : squareNeighbours) roots.push_back(integerSquareRoot(a));
        int32_t sine = routineSin(vars, 300);
        int32_t r2x = routineR2x(vars, 77, 123456789);
        loadControlWord(initialX87);
        loadSseControl(initialSse);
        for (size_t k = 0; k < xs.size(); ++k)
            ASSERT_EQ(got[k], expected[k]) << "c2d " << xs[k] << ", " << ys[k] << " with " << setting.name;
        for (size_t k = 0; k < roots.size(); ++k)
            EXPECT_EQ(roots[k], bitwiseSquareRoot(squareNeighbours[k]))
                << squareNeighbours[k] << " with " << setting.name;
        EXPECT_EQ(sine, math::reference::sine(math(), 300)) << setting.name;
        EXPECT_EQ(r2x, math::reference::r2x(math(), 77, 123456789)) << setting.name;
    }
}

// Worker threads with their own contexts ask for tables of new bases at the
// same time; every one reads complete tables (the tsan preset checks the
// sharing itself).
TEST_F(FastTrig, ThreadsShareTablesBuiltOnFirstUse) {
    const int32_t bases[] = {4097, 4099, 4097, 4099, kDefaultAngleBase, 4101};
    std::vector<int> mismatches(std::size(bases), 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < std::size(bases); ++t) {
        threads.emplace_back([&, t] {
            RunContext own;
            if (bases[t] != kDefaultAngleBase) routineSetAngleBase(own.vars, bases[t]);
            for (int32_t a = 0; a < 2 * bases[t]; ++a) {
                if (routineSin(own.vars, a) != math::reference::sine(own.math, a)) ++mismatches[t];
                if (routineR2y(own.vars, a, 99999) != math::reference::r2y(own.math, a, 99999)) ++mismatches[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (size_t t = 0; t < std::size(bases); ++t) EXPECT_EQ(mismatches[t], 0) << "base " << bases[t];
}

// More bases than the tables have room for: the later ones answer on the slow
// path, with the same results.
TEST_F(FastTrig, BasesBeyondTheTablesRoomStillMatch) {
    for (int32_t base = 20000; base <= 32768; base += 397) {
        useBase(base);
        for (int32_t a : {0, 1, base / 3, base, 2 * base - 1, kMax, kMin}) {
            ASSERT_EQ(routineCos(vars, a), math::reference::cosine(math(), a)) << a << " base " << base;
            ASSERT_EQ(routineR2x(vars, a, kMin), math::reference::r2x(math(), a, kMin)) << a << " base " << base;
        }
    }
}

// Every c2d and c2m pair with both coordinates in [-4096, 4096], with the
// default base, in slices that ctest runs side by side.
constexpr int32_t kSweepRadius = 4096;
constexpr int32_t kSweepSlices = 8;

class PairSweep : public FastTrig, public testing::WithParamInterface<int32_t> {};

TEST_P(PairSweep, EveryPairMatchesTheSlowRoutines) {
    const int32_t width = (2 * kSweepRadius + 1 + kSweepSlices - 1) / kSweepSlices;
    const int32_t first = -kSweepRadius + GetParam() * width;
    const int32_t last = std::min(first + width - 1, kSweepRadius);
    for (int32_t x = first; x <= last; ++x)
        for (int32_t y = -kSweepRadius; y <= kSweepRadius; ++y) {
            ASSERT_EQ(routineC2d(vars, x, y), math::reference::c2d(math(), x, y)) << "c2d " << x << ", " << y;
            ASSERT_EQ(routineC2m(vars, x, y), bitwiseSquareRoot(x * x + y * y)) << "c2m " << x << ", " << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Slice, PairSweep, testing::Range(0, kSweepSlices));

}  // namespace
}  // namespace tessel
