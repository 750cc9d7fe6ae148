/*
 * Table-driven tests that pin the exact integer results of the math and colour routines, including
 * what they answer on wrapping, out-of-range and invalid input. Most tests list calls with an
 * expected result and calcerr, and the fixture runs them in order against one run context made
 * anew for each test. The angle base, the random generator and the colour cache live in that
 * context, so an earlier call can change what a later one answers, and some tests depend on that.
 * Longer loops then compare whole ranges with a value computed independently. The last test
 * changes the x87 control word of the running thread and has to put it back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "contracts/run_context.h"
#include "runtime/math/math_colour.h"

namespace tessel {
namespace {

constexpr int32_t kMin = INT32_MIN;
constexpr int32_t kMax = INT32_MAX;

// One call of a routine, its expected result and the calcerr it must leave
// (0: untouched). The call text names a failing row.
struct Case {
    // The first two members are filled together by CALL, so their order has to match the two
    // initialisers that macro produces.
    const char* call;
    // A plain function pointer is enough because the lambdas capture nothing; whatever a call
    // needs reaches it through the variable block.
    int32_t (*run)(VariableBlock&);
    int32_t result;
    int32_t calcerr;
};

// Expands to two initialisers, the source text of the call and a lambda that makes it. The commas
// between the routine's arguments do no harm because they sit inside its parentheses. Rows that
// call integerSquareRoot never use v, hence maybe_unused.
#define CALL(expr) #expr, []([[maybe_unused]] VariableBlock & v) -> int32_t { return expr; }

class MathRoutines : public ::testing::Test {
protected:
    void SetUp() override {
        // Gives the default angle base of 512 and an empty colour cache, which the expected values
        // of many tests assume.
        resetMathState(context.math);
        std::memset(&vars, 0, sizeof vars);
    }

    // Rows run in table order and only calcerr is cleared between them, so a row that sets the
    // angle base affects the rows below it. EXPECT rather than ASSERT lets the remaining rows run
    // after a failure.
    void check(const Case* cases, size_t count) {
        for (size_t k = 0; k < count; ++k) {
            const Case& c = cases[k];
            // Without this, a fault left by one row would show up in the next row that expects 0.
            vars.slots[kSlotCalcerr] = 0;
            EXPECT_EQ(c.run(vars), c.result) << c.call;
            EXPECT_EQ(vars.slots[kSlotCalcerr], c.calcerr) << c.call;
        }
    }
    // Takes the row count from the array type, so a table can grow without a separate count to
    // keep in step.
    template <size_t N>
    void check(const Case (&cases)[N]) {
        check(cases, N);
    }

    RunContext context;
    // Has to be the block inside a RunContext, not a free-standing one: the trigonometry routines
    // are handed only the block and find their angle state through contextOf. It is declared after
    // context, which must exist before the reference is bound.
    VariableBlock& vars = context.vars;
};

// The third argument of add is an upper limit and that of sub a lower one, applied after the
// 32-bit wrap: kMin - 1 becomes kMax, which is above 0 and stays. mix weighs its first two
// arguments by n and d - n over d, so (0, 100, 1, 4) gives (0 * 1 + 100 * 3) / 4 = 75. A zero
// divisor yields 0 with calcerr 2.
TEST_F(MathRoutines, IntegerArithmeticWrapsAndGuardsDivision) {
    const Case cases[] = {
        {CALL(routineAbs(v, -5)), 5, 0},
        {CALL(routineAbs(v, 7)), 7, 0},
        {CALL(routineAbs(v, kMin)), kMin, 0},
        {CALL(routineAdd(v, 3, 4, 10)), 7, 0},
        {CALL(routineAdd(v, 3, 4, 5)), 5, 0},
        {CALL(routineAdd(v, kMax, 1, 0)), kMin, 0},  // the sum wraps before the minimum
        {CALL(routineSub(v, 10, 3, 0)), 7, 0},
        {CALL(routineSub(v, 3, 10, 0)), 0, 0},
        {CALL(routineSub(v, kMin, 1, 0)), kMax, 0},
        {CALL(routineDif(v, 3, 10)), 7, 0},
        {CALL(routineDif(v, 10, 3)), 7, 0},
        {CALL(routineDif(v, kMin, 0)), kMin, 0},
        {CALL(routineMax(v, -3, 2)), 2, 0},
        {CALL(routineMin(v, -3, 2)), -3, 0},
        {CALL(routineMix(v, 100, 0, 1, 4)), 25, 0},
        {CALL(routineMix(v, 0, 100, 1, 4)), 75, 0},
        {CALL(routineMix(v, -7, 0, 1, 2)), -3, 0},  // truncation toward zero
        {CALL(routineMix(v, 10, 20, 0, 0)), 0, 2},
        {CALL(routineMix(v, kMin, 0, 1, -1)), kMin, 0},           // -2^31 / -1 wraps, no fault
        {CALL(routineMix(v, 65536, 65536, 65536, 1)), 65536, 0},  // products wrap
    };
    check(cases);
}

// Values outside the input range take the nearer output end, but equal ranges and an empty input
// range return the value itself before any clamping. The truncated offset is added to the output
// start, so direction matters: a third of the way from 100000 down to 0 is 100000 - 33333 = 66667,
// while upwards it is 33333.
TEST_F(MathRoutines, ScaleFollowsItsTestOrderAndStaysExact) {
    const Case cases[] = {
        {CALL(routineScl(v, 5, 0, 10, 0, 100)), 50, 0},
        {CALL(routineScl(v, -3, 0, 10, 7, 100)), 7, 0},
        {CALL(routineScl(v, 11, 0, 10, 7, 100)), 100, 0},
        {CALL(routineScl(v, 77, 0, 10, 0, 10)), 77, 0},  // same ranges: no clamping
        {CALL(routineScl(v, 5, 5, 5, 0, 100)), 5, 0},    // empty input range
        {CALL(routineScl(v, 3, 0, 10, 100, 0)), 70, 0},  // falling output range
        {CALL(routineScl(v, 1, 0, 3, 0, -10)), -3, 0},
        {CALL(routineScl(v, 1, 0, 3, 100000, 0)), 66667, 0},
        {CALL(routineScl(v, 1, 0, 3, 0, 100000)), 33333, 0},  // floating path
        {CALL(routineScl(v, 50000, 0, 100000, 0, 1000000)), 500000, 0},
        {CALL(routineScl(v, 2, 0, 3, kMin, kMax)), 715827882, 0},
        // Ranges wider than 2^31 do not overflow.
        {CALL(routineScl(v, 0, kMin, kMax, 0, 10)), 5, 0},
        {CALL(routineScl(v, kMax, kMin, kMax, -100, 100)), 100, 0},
        {CALL(routineScl(v, kMax - 1, kMin, kMax, kMax, kMin)), kMin + 1, 0},
    };
    check(cases);
}

// sqr reports calcerr 2 for arguments below 1, whereas integerSquareRoot answers 0 quietly. For
// c2m, 46341 squared is 2147488281, just above kMax, so the wrapped sum is rejected like any other
// negative one.
TEST_F(MathRoutines, SquareRoots) {
    const Case cases[] = {
        {CALL(routineSqr(v, 0)), 0, 2},     {CALL(routineSqr(v, -4)), 0, 2},
        {CALL(routineSqr(v, 1)), 1, 0},     {CALL(routineSqr(v, 15)), 3, 0},
        {CALL(routineSqr(v, 16)), 4, 0},    {CALL(routineSqr(v, kMax)), 46340, 0},
        {CALL(routineC2m(v, 3, 4)), 5, 0},  {CALL(routineC2m(v, -3, -4)), 5, 0},
        {CALL(routineC2m(v, 0, 0)), 0, 2},  {CALL(routineC2m(v, 46341, 0)), 0, 2},  // the sum of squares wraps negative
        {CALL(integerSquareRoot(0)), 0, 0}, {CALL(integerSquareRoot(-9)), 0, 0},
    };
    check(cases);
    // Across the whole range, including just below and at every tested square.
    for (int64_t root = 1; root <= 46340; root += 7) {
        // The three probes are the value before a square, the square itself and the last value
        // before the next square. The stride of 7 ends at root 46334, so they fit in int32; at
        // 46340 the third would be 2147488280 and the cast would change it.
        for (int64_t a : {root * root - 1, root * root, root * root + 2 * root}) {
            if (a < 1) continue;
            int64_t r = integerSquareRoot(static_cast<int32_t>(a));
            // These two bounds together define the truncated root, so no second square root
            // routine is needed for comparison.
            EXPECT_TRUE(r * r <= a && (r + 1) * (r + 1) > a) << a << " -> " << r;
        }
    }
}

// With base 512 a full turn is 1024 units and sine and cosine are scaled by 512, so sin(128) is
// 512 * 0.7071 = 362.04, truncated to 362. c2d takes the arctangent of y / x and moves it by half
// a turn when x is negative: (-1, 1) gives -128 + 512 = 384. When x is 0 only the sign of y
// counts, which is why (0, 0) answers 256.
TEST_F(MathRoutines, TrigonometryWithTheDefaultBase) {
    const Case cases[] = {
        {CALL(routineSin(v, 256)), 512, 0},
        {CALL(routineSin(v, -256)), -512, 0},
        {CALL(routineSin(v, 0)), 0, 0},
        {CALL(routineSin(v, 128)), 362, 0},
        {CALL(routineSin(v, 512)), 0, 0},
        {CALL(routineSin(v, 1152)), 362, 0},  // beyond a full turn
        {CALL(routineCos(v, 0)), 512, 0},
        {CALL(routineCos(v, 512)), -512, 0},
        {CALL(routineCos(v, 256)), 0, 0},
        {CALL(routineTan(v, 128)), 511, 0},  // pi is a little short: just below 1
        {CALL(routineTan(v, -128)), -511, 0},
        {CALL(routineTan(v, 0)), 0, 0},
        {CALL(routineTan(v, 256)), kMin, 0},  // out of range, no fault
        {CALL(routineR2x(v, 0, 100)), 100, 0},
        {CALL(routineR2x(v, 512, 100)), -100, 0},
        {CALL(routineR2x(v, 128, 1000)), 707, 0},
        {CALL(routineR2x(v, 128, -1000)), -707, 0},
        {CALL(routineR2y(v, 256, 100)), 100, 0},
        {CALL(routineR2y(v, 0, 100)), 0, 0},
        {CALL(routineR2y(v, -128, 1000)), -707, 0},
        {CALL(routineR2x(v, 0, kMin)), kMin, 0},
        {CALL(routineC2d(v, 1, 1)), 128, 0},
        {CALL(routineC2d(v, 0, 0)), 256, 0},
        {CALL(routineC2d(v, -1, 0)), 512, 0},
        {CALL(routineC2d(v, 0, -5)), -256, 0},
        {CALL(routineC2d(v, 1, -1)), -128, 0},
        {CALL(routineC2d(v, -1, 1)), 384, 0},
        {CALL(routineC2d(v, -1, -1)), -384, 0},
        {CALL(routineC2d(v, 5, 0)), 0, 0},
        {CALL(routineC2d(v, 1, kMax)), 255, 0},
        {CALL(routineC2d(v, kMin, kMin)), -384, 0},
    };
    check(cases);
}

// Far from zero an angle gives exactly what its equivalent in the first turn
// gives, with the default base and another one.
TEST_F(MathRoutines, EveryAngleGivesItsFirstTurnValue) {
    const Case cases[] = {
        {CALL(routineSin(v, 768)), -512, 0},
        {CALL(routineSin(v, 1792)), -512, 0},
        {CALL(routineSin(v, -256)), -512, 0},
        {CALL(routineCos(v, -8192)), 512, 0},
    };
    check(cases);
    // The two bases differ in kind: a turn of 1024 is a power of two and gets an index mask in
    // buildTable, a turn of 360 does not.
    for (int32_t base : {512, 180}) {
        routineSetAngleBase(vars, base);
        const int32_t turn = 2 * base;
        for (int32_t a = -8192; a < 8192; ++a) {
            // The remainder keeps the sign of a, so a turn is added before reducing again: for
            // base 512, -1 becomes -1 + 1024 = 1023.
            int32_t first = ((a % turn) + turn) % turn;
            ASSERT_EQ(routineSin(vars, a), routineSin(vars, first)) << "sin " << a << " base " << base;
            ASSERT_EQ(routineCos(vars, a), routineCos(vars, first)) << "cos " << a << " base " << base;
            ASSERT_EQ(routineR2x(vars, a, 100000), routineR2x(vars, first, 100000)) << "r2x " << a;
            ASSERT_EQ(routineR2y(vars, a, -100000), routineR2y(vars, first, -100000)) << "r2y " << a;
        }
    }
    // The largest angles and bases stay within one turn too.
    routineSetAngleBase(vars, 512);
    // kMin is a multiple of 1024 and so equals angle 0, while kMax leaves 1023.
    EXPECT_EQ(routineSin(vars, kMin), routineSin(vars, 0));
    EXPECT_EQ(routineCos(vars, kMax), routineCos(vars, 1023));
    // A turn is now 2^32 - 2 units, which fits only in 64 bits and is far beyond the table budget,
    // so the reference code answers. kMin plus one turn is 2^31 - 2, which is kMax - 1.
    routineSetAngleBase(vars, kMax);
    EXPECT_EQ(routineCos(vars, kMin), routineCos(vars, kMax - 1));
}

TEST_F(MathRoutines, AngleBaseChangesEveryLaterCall) {
    EXPECT_EQ(context.math.angleBase, 512);
    EXPECT_EQ(routineSetAngleBase(vars, 180), 180);
    // Exact equality is intended: the scale is one extended-precision division, and the tables are
    // looked up by the bits of this value.
    EXPECT_EQ(context.math.angleScale, 3.1415926535L / 180);
    // The order of these rows matters, since each setAngleBase applies to the rows after it. With
    // base kMax, c2d(-1, -1) truncates an eighth of a turn to 536870911 and subtracts kMax, giving
    // -1610612736.
    const Case cases[] = {
        {CALL(routineSin(v, 90)), 512, 0},          {CALL(routineC2d(v, 0, 1)), 90, 0},
        {CALL(routineC2d(v, 0, -1)), -90, 0},       {CALL(routineC2d(v, -1, 0)), 180, 0},
        {CALL(routineC2d(v, -1, -1)), -135, 0},     {CALL(routineCos(v, 60)), 256, 0},
        {CALL(routineSetAngleBase(v, 0)), 180, 0},  // n <= 0 keeps the base
        {CALL(routineSetAngleBase(v, -5)), 180, 0}, {CALL(routineSin(v, 90)), 512, 0},
        {CALL(routineSetAngleBase(v, 1)), 1, 0},    {CALL(routineC2d(v, 0, 1)), 0, 0},  // n / 2 truncated
        {CALL(routineCos(v, 1)), -512, 0},          {CALL(routineSetAngleBase(v, kMax)), kMax, 0},
        {CALL(routineC2d(v, -1, 0)), kMax, 0},      {CALL(routineC2d(v, -1, -1)), -1610612736, 0},
        {CALL(routineSin(v, kMax)), 0, 0},
    };
    check(cases);
    // The base outlives individual calls, so only a reset or another valid setAngleBase brings 512
    // back.
    resetMathState(context.math);
    EXPECT_EQ(context.math.angleBase, 512);
    EXPECT_EQ(routineSin(vars, 256), 512);
}

// The result is the first argument raised to n / d and truncated, so an exact root that came out
// slightly low would lose a whole unit; 1000000000 to the power 1/9 must give 10, not 9. A result
// too large for int32 gives kMin without calcerr, while a negative first argument or a zero
// divisor gives 0 with calcerr 2.
TEST_F(MathRoutines, PowersAreExactAtIntegerResults) {
    const Case cases[] = {
        {CALL(routinePow(v, 2, 10, 1)), 1024, 0},
        {CALL(routinePow(v, 2, 30, 1)), 1073741824, 0},
        {CALL(routinePow(v, 2, 31, 1)), kMin, 0},  // out of range, no fault
        {CALL(routinePow(v, 10, 9, 1)), 1000000000, 0},
        {CALL(routinePow(v, 2, 3, 2)), 2, 0},
        {CALL(routinePow(v, 7, 1, 2)), 2, 0},
        {CALL(routinePow(v, 9, 1, 2)), 3, 0},
        {CALL(routinePow(v, 27, 1, 3)), 3, 0},
        {CALL(routinePow(v, 16, 3, 4)), 8, 0},
        {CALL(routinePow(v, 100, 3, 2)), 1000, 0},
        {CALL(routinePow(v, 1000000, 1, 2)), 1000, 0},
        {CALL(routinePow(v, 1000000000, 1, 9)), 10, 0},
        {CALL(routinePow(v, 2147395600, 1, 2)), 46340, 0},
        {CALL(routinePow(v, 2147395599, 1, 2)), 46339, 0},
        {CALL(routinePow(v, 2, -1, -1)), 2, 0},  // a negative divisor flips the sign
        {CALL(routinePow(v, 10, -1, 1)), 0, 0},
        {CALL(routinePow(v, 1, -5, 3)), 1, 0},
        {CALL(routinePow(v, 1, kMax, 1)), 1, 0},
        {CALL(routinePow(v, 3, kMax, 1)), kMin, 0},
        {CALL(routinePow(v, 3, kMin, 1)), 0, 0},
        {CALL(routinePow(v, 0, 0, 1)), 1, 0},
        {CALL(routinePow(v, 0, 1, 2)), 0, 0},
        {CALL(routinePow(v, 0, -1, 1)), kMin, 0},  // infinite
        {CALL(routinePow(v, 5, 0, 7)), 1, 0},
        {CALL(routinePow(v, -1, 2, 1)), 0, 2},
        {CALL(routinePow(v, 2, 1, 0)), 0, 2},
    };
    check(cases);
    // The last row above leaves 2 here, which would fail the final check of this test.
    vars.slots[kSlotCalcerr] = 0;
    // Square and cube roots truncate exactly on and just below every power.
    for (int64_t root = 1; root <= 46340; ++root) {
        for (int64_t x : {root * root - 1, root * root}) {
            // One below a square the root must drop by one: 15 gives 3 and 16 gives 4.
            int64_t expected = x == root * root ? root : root - 1;
            ASSERT_EQ(routinePow(vars, static_cast<int32_t>(x), 1, 2), expected) << x;
        }
        int64_t cube = root * root * root;
        // Cubes fit only up to root 1290 (2146689000), but the loop has to go on because squares
        // fit up to 46340.
        if (cube > kMax) continue;
        ASSERT_EQ(routinePow(vars, static_cast<int32_t>(cube), 1, 3), root) << cube;
        ASSERT_EQ(routinePow(vars, static_cast<int32_t>(cube - 1), 1, 3), root - 1) << cube - 1;
        ASSERT_EQ(routinePow(vars, static_cast<int32_t>(cube), 2, 3), root * root) << cube;
    }
    EXPECT_EQ(vars.slots[kSlotCalcerr], 0);
}

// The result is max * (v / max)^(n / d): for (64, 256, 1, 2) that is 256 * sqrt(0.25) = 128. A
// zero max, a zero divisor or arguments of opposite sign answer -1, whereas an infinite or too
// large result gives kMin. The row 1 of 49 is there because 1/49 has no exact binary form, and
// multiplying back could land just under 1 and truncate to 0.
TEST_F(MathRoutines, GammaAnswersMinusOneWithoutCalcerr) {
    const Case cases[] = {
        {CALL(routineGamma(v, 5, 0, 1, 1)), -1, 0},
        {CALL(routineGamma(v, -5, 10, 1, 1)), -1, 0},
        {CALL(routineGamma(v, 5, -10, 1, 1)), -1, 0},
        {CALL(routineGamma(v, 5, 10, 1, 0)), -1, 0},
        {CALL(routineGamma(v, 5, 10, 1, 1)), 5, 0},
        {CALL(routineGamma(v, -5, -10, 1, 1)), -5, 0},  // max < 0 scales to a negative result
        {CALL(routineGamma(v, 64, 256, 1, 2)), 128, 0},
        {CALL(routineGamma(v, 128, 255, 1, 2)), 180, 0},
        {CALL(routineGamma(v, 128, 255, 22, 10)), 55, 0},
        {CALL(routineGamma(v, 255, 255, 22, 10)), 255, 0},
        {CALL(routineGamma(v, 0, 255, 22, 10)), 0, 0},
        {CALL(routineGamma(v, 100, 255, 0, 1)), 255, 0},
        {CALL(routineGamma(v, 0, 255, -1, 1)), kMin, 0},
        {CALL(routineGamma(v, 10, 5, 31, 1)), kMin, 0},
        {CALL(routineGamma(v, 1, 49, 1, 1)), 1, 0},
    };
    check(cases);
    // An identity exponent gives v back, whatever rounding v / max needs, and
    // max * sqrt(v / max) is exactly sqrt(v * max).
    for (int32_t max = 1; max <= 300; ++max) {
        for (int32_t value = 0; value <= max; ++value) {
            ASSERT_EQ(routineGamma(vars, value, max, 1, 1), value) << value << "/" << max;
            // The product stays at or below 90000, so it cannot overflow; 64 of 256 compares with
            // the root of 16384, which is 128.
            ASSERT_EQ(routineGamma(vars, value, max, 1, 2), integerSquareRoot(value * max)) << value << "/" << max;
        }
    }
}

// The second and third arguments form the fraction x = n / d, and the fourth multiplies the
// function value before truncation. Functions 0 to 2 take x in units of pi and 3 to 5 answer in
// them, so 3 with 1/1 and 100 gives 50. Since pi is a little short, the tangent at 1/2 is finite,
// about 2.2e10: times 1 it is out of range, times 0 it is 0. calcerr 1 marks an unknown function,
// 2 a zero divisor or an argument outside the domain.
TEST_F(MathRoutines, FunctionFamilyAndItsDomains) {
    const Case cases[] = {
        {CALL(routineXmf(v, 0, 1, 2, 100)), 100, 0},
        {CALL(routineXmf(v, 0, -1, 6, 100)), -49, 0},
        {CALL(routineXmf(v, 1, 1, 1, 100)), -100, 0},
        {CALL(routineXmf(v, 2, 1, 4, 1000)), 999, 0},
        {CALL(routineXmf(v, 2, 1, 2, 1)), kMin, 0},
        {CALL(routineXmf(v, 2, 1, 2, 0)), 0, 0},
        {CALL(routineXmf(v, 3, 1, 1, 100)), 50, 0},
        {CALL(routineXmf(v, 3, -1, 2, 600)), -100, 0},
        {CALL(routineXmf(v, 3, 2, 1, 100)), 0, 2},
        {CALL(routineXmf(v, 4, -1, 1, 100)), 100, 0},
        {CALL(routineXmf(v, 4, 1, 1, 100)), 0, 0},
        {CALL(routineXmf(v, 4, -3, 2, 100)), 0, 2},
        {CALL(routineXmf(v, 5, 1, 1, 400)), 100, 0},
        {CALL(routineXmf(v, 5, kMax, 1, 1000)), 499, 0},
        {CALL(routineXmf(v, 6, 1, 4, 100)), 50, 0},
        {CALL(routineXmf(v, 6, -1, 4, 100)), 0, 2},
        {CALL(routineXmf(v, 6, -1, -4, 100)), 50, 0},
        {CALL(routineXmf(v, 6, 1, 100, 1000)), 100, 0},  // exact although 0.01 is not
        {CALL(routineXmf(v, 6, 9, 4, 2)), 3, 0},
        {CALL(routineXmf(v, 7, 4, 5, 100)), 60, 0},
        {CALL(routineXmf(v, 7, -15, 17, 255)), 120, 0},
        {CALL(routineXmf(v, 7, 0, 1, 100)), 100, 0},
        {CALL(routineXmf(v, 7, 1, 1, 100)), 0, 0},
        {CALL(routineXmf(v, 7, 5, 4, 100)), 0, 2},
        {CALL(routineXmf(v, 8, 1, 1, 100)), 0, 0},
        {CALL(routineXmf(v, 8, 1000, 1, 1000)), 6907, 0},
        {CALL(routineXmf(v, 8, 0, 1, 1)), 0, 2},
        {CALL(routineXmf(v, 8, -1, 1, 1)), 0, 2},
        {CALL(routineXmf(v, 9, 8, 1, 1)), 3, 0},
        {CALL(routineXmf(v, 9, 1, 1024, 1)), -10, 0},
        {CALL(routineXmf(v, 9, 0, 5, 1)), 0, 2},  // the logarithm of 0 is a domain fault
        {CALL(routineXmf(v, 12, 1, 1, 1)), 0, 1},
        {CALL(routineXmf(v, -1, 1, 1, 1)), 0, 1},
        {CALL(routineXmf(v, 0, 1, 0, 5)), 0, 2},
        {CALL(routineXmf(v, 12, 1, 0, 1)), 0, 2},  // the divisor is checked first
    };
    check(cases);
}

// A seed whose first draw is the largest value, 32767.
uint32_t seedDrawingTop() {
    // The search has no upper bound and ends only because some seed does draw 32767.
    for (uint32_t seed = 0;; ++seed) {
        SharedRandom probe;
        probe.seed(seed);
        if (probe.next() == 32767) return seed;
    }
}

// A draw is a + q * (b - a + 1) / 32767, with q from 0 to 32767. For q = 16838 and the range 0 to
// 99 that is 1683800 / 32767 = 51.4, so 51. Dividing by 32767 means that the largest q yields b +
// 1, which the rows below pin down.
TEST_F(MathRoutines, RandomNumbersUseTheSharedGenerator) {
    EXPECT_EQ(routineRst(vars, 1), 0);
    EXPECT_EQ(context.random.state(), 1u);
    EXPECT_EQ(routineRnd(vars, 0, 99), 51);  // q = 16838
    EXPECT_EQ(context.random.state(), 1103527590u);

    const int32_t top = static_cast<int32_t>(seedDrawingTop());
    struct Draw {
        int32_t a, b, expected;
    } draws[] = {
        {0, 99, 100},                                          // b + 1 only when q is 32767
        {5, 5, 6},          {-10, -1, 0}, {kMin, kMax, kMin},  // the range wraps to 0 entries
        {kMax, kMax, kMin},                                    // a + 1 wraps
    };
    for (const Draw& d : draws) {
        // Every row is seeded again because a draw advances the generator, and only the first draw
        // after this seed is 32767.
        routineRst(vars, top);
        EXPECT_EQ(routineRnd(vars, d.a, d.b), d.expected) << d.a << ".." << d.b;
    }

    routineRst(vars, -7);
    // A negative seed is stored with its bits unchanged.
    EXPECT_EQ(context.random.state(), static_cast<uint32_t>(-7));
    for (int k = 0; k < 10000; ++k) {
        int32_t r = routineRnd(vars, -3, 3);
        // The upper bound is 4, not 3, because the largest draw gives b + 1.
        ASSERT_TRUE(r >= -3 && r <= 4) << r;
    }
    EXPECT_EQ(vars.slots[kSlotCalcerr], 0);
}

// Serves both directions of the conversion. The setHLS test puts hue, lightness and saturation
// into r, g, b and the expected red, green and blue into the other three, so the member names
// mislead there.
struct HlsCase {
    int32_t r, g, b;
    int32_t hue, lightness, saturation;
};

// Hue divides the circle into 1024 units, so green lies at 341 and blue at 682. Lightness is half
// the sum of the largest and smallest channel. For (200, 150, 100) that is 150, and as this is
// above 128 the spread is measured against the room left at the top: 100 * 255 / (510 - 300) =
// 121.
TEST_F(MathRoutines, HueLightnessSaturationOfRgb) {
    const HlsCase cases[] = {
        {255, 0, 0, 0, 127, 255},      {0, 255, 0, 341, 127, 255},
        {0, 0, 255, 682, 127, 255},    {300, -20, 0, 0, 127, 255},  // arguments clamp to 0..255
        {100, 100, 100, 0, 100, 0},    {255, 255, 255, 0, 255, 0},
        {255, 128, 128, 0, 191, 255},  // lightness above 128
        {200, 150, 100, 85, 150, 121}, {128, 0, 255, 768, 127, 255},
        {255, 0, 128, 938, 127, 255},  {1, 254, 0, 340, 127, 255},
    };
    for (const HlsCase& c : cases) {
        resetMathState(context.math);  // each row converts afresh
        EXPECT_EQ(routineHue(vars, c.r, c.g, c.b), c.hue) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(routineLgt(vars, c.r, c.g, c.b), c.lightness) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(routineSat(vars, c.r, c.g, c.b), c.saturation) << c.r << "," << c.g << "," << c.b;
    }
    EXPECT_EQ(vars.slots[kSlotCalcerr], 0);
}

// Lightness was truncated on the way in, so the round trip is not exact: pure red has lightness
// 127, which comes back as 254 rather than 255.
TEST_F(MathRoutines, SetHlsWritesTheOutputChannels) {
    const HlsCase cases[] = {
        // h, l, s -> R, G, B
        {0, 127, 255, 254, 0, 0},     {1024, 127, 255, 254, 0, 0},  // hue wraps at 1024
        {341, 127, 255, 1, 254, 0},   {682, 127, 255, 0, 1, 254},
        {-1, 127, 255, 254, 0, 1},    {0, 200, 255, 255, 145, 145},  // lightness from 128 up
        {85, 150, 130, 204, 149, 96}, {500, 100, 0, 100, 100, 100},  // no saturation: grey
        {0, 300, -4, 255, 255, 255},                                 // clamped
    };
    for (const HlsCase& c : cases) {
        resetMathState(context.math);
        // A recognisable pattern in every slot shows afterwards which ones the routine wrote; with
        // zeros, a stray write of 0 would go unnoticed.
        std::memset(&vars, 0x55, sizeof vars);
        EXPECT_EQ(routineSetHLS(vars, c.r, c.g, c.b), 0);
        EXPECT_EQ(vars.slots[kSlotR], c.hue) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(vars.slots[kSlotG], c.lightness) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(vars.slots[kSlotB], c.saturation) << c.r << "," << c.g << "," << c.b;
        // The alpha slot must still hold the fill pattern, as must calcerr.
        EXPECT_EQ(vars.slots[kSlotA], 0x55555555);
        EXPECT_EQ(vars.slots[kSlotCalcerr], 0x55555555);
    }
}

// Each step uses a triple whose fresh conversion differs from the cached answer by one unit, so
// the result tells which of the two was used.
TEST_F(MathRoutines, ColourCacheLinksBothDirections) {
    // hue of the colour setHLS produced gives back the hue that was set,
    // although converting (1, 254, 0) afresh gives 340.
    routineSetHLS(vars, 341, 127, 255);
    EXPECT_EQ(routineHue(vars, 1, 254, 0), 341);
    resetMathState(context.math);
    EXPECT_EQ(routineHue(vars, 1, 254, 0), 340);

    // setHLS of the HLS triple just computed answers the cached RGB triple.
    EXPECT_EQ(routineHue(vars, 255, 0, 0), 0);
    routineSetHLS(vars, 0, 127, 255);
    // A fresh conversion of (0, 127, 255) gives 254, so 255 can only come from the triple
    // remembered by the hue call.
    EXPECT_EQ(vars.slots[kSlotR], 255);

    // A different triple replaces the entry.
    EXPECT_EQ(routineHue(vars, 0, 255, 0), 341);
    routineSetHLS(vars, 0, 127, 255);
    // The hue call for green took over the entry, so the same setHLS is converted afresh and gives
    // 254 again.
    EXPECT_EQ(vars.slots[kSlotR], 254);
}

uint16_t controlWord() {
    uint16_t cw;
    // The no-wait form stores the control word without first raising a pending floating-point
    // fault, so reading it cannot trap.
    asm volatile("fnstcw %0" : "=m"(cw));
    return cw;
}

// Pending exception flags are cleared first; if the new word unmasked one that was already set, a
// later x87 instruction would trap.
void loadControlWord(uint16_t cw) { asm volatile("fnclex\n\tfldcw %0" : : "m"(cw)); }

// A host may call with reduced precision, another rounding mode or unmasked faults. The routines
// must compute as usual under each, then hand back the caller's control word and leave no fault
// pending.
TEST_F(MathRoutines, HostFloatingPointSettingsDoNotChangeResults) {
    // Kept so that the thread's own setting can be restored before any expectation is evaluated.
    const uint16_t initial = controlWord();
    struct Setting {
        const char* name;
        uint16_t controlWord;
    } settings[] = {
        {"53-bit precision", 0x027F},
        {"24-bit precision, round up", 0x087F},
        {"overflow, zero-divide, invalid unmasked", 0x0372},
    };
    for (const Setting& setting : settings) {
        loadControlWord(setting.controlWord);
        // 53-bit precision alone would round these to 512 (sin and cos bring
        // their angle into the first turn first, xmf does not).
        int32_t sine = routineXmf(vars, 0, -59136, 512, 512);
        int32_t cosine = routineXmf(vars, 1, -59392, 512, 512);
        // Overflows to infinity inside; must not trap the caller afterwards.
        int32_t huge = routinePow(vars, 10, 100000, 3);
        int32_t root = routinePow(vars, 27, 1, 3);
        int32_t log = routineXmf(vars, 9, 1, 1024, 1);
        // Read before the probe and the restore, so that it shows the state the routines left
        // behind.
        uint16_t after = controlWord();
        // volatile keeps the multiplication from being folded at compile time, and long double
        // makes it an x87 operation, which is what would meet a pending fault.
        volatile long double probe = 1.5L;
        probe = probe * 2;  // traps here if a fault flag was left pending
        // Comes before the expectations so that the test framework and later tests do not run with
        // the altered settings.
        loadControlWord(initial);
        EXPECT_EQ(after, setting.controlWord) << setting.name;
        EXPECT_EQ(sine, 511) << setting.name;
        EXPECT_EQ(cosine, 511) << setting.name;
        EXPECT_EQ(huge, kMin) << setting.name;
        EXPECT_EQ(root, 3) << setting.name;
        EXPECT_EQ(log, -10) << setting.name;
    }
}

}  // namespace
}  // namespace tessel
