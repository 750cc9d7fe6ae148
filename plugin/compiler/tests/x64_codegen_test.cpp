// What only the x86-64 code generator has: its emitter's limit, the
// divisions it makes without a fault handler, and its refusal of raw 32-bit
// machine code. Its results in general are the shared GeneratedCode cases and
// the differential test against the 32-bit code.
#include <climits>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "compiler/tests/compiler_test_support.h"
#include "compiler/x64_emitter.h"
#include "contracts/variable_block.h"
#include "contracts/x64_code.h"

namespace tessel::testing {
namespace {

TEST(X64Emitter, StopsAtItsLimitWithoutWritingPastIt) {
    uint8_t code[16];
    std::memset(code, 0xEE, sizeof code);
    x64::Emitter e(code, 8);
    e.movRegImm(x64::R12, 1);  // 6 bytes
    EXPECT_FALSE(e.overflowed());
    e.movRegImm(x64::R13, 2);  // would end at 12
    e.ret();                   // would fit, but nothing follows an overflow
    EXPECT_TRUE(e.overflowed());
    EXPECT_EQ(e.length(), 6);
    EXPECT_EQ(code[6], 0xEE);
    EXPECT_EQ(code[8], 0xEE);
}

TEST(X64Code, RawMachineCodeIsRefusedWithItsReason) {
    const char* source = "R = 1;\nmcx86 { 0x90 }\nG = 2;";
    Compiled runnable = compileRunnable(source);
#ifdef TESSEL_NATIVE_X64
    EXPECT_EQ(runnable.status, -1);
    EXPECT_FALSE(runnable.state->compiledOk);
    EXPECT_EQ(runnable.sink.errors(),
              std::vector<std::string>{"(2) ERROR: mcx86 machine code runs only in the 32-bit plug-in"});
    ASSERT_EQ(runnable.sink.boxes.size(), 1u);
#else
    // The 32-bit build runs the block as stored, without a word about it.
    EXPECT_EQ(runnable.status, 0);
    EXPECT_EQ(runnable.state->definition.x64Code.length, 0);
    EXPECT_TRUE(runnable.sink.errors().empty());
#endif
    // The stored code is the 32-bit code, which holds the block as it is.
    Compiled stored = compile(source);
    ASSERT_EQ(stored.status, 0);
    EXPECT_NE(stored.mainHex().find("90"), std::string::npos);
}

// The 32-bit code gets these from the fault handler; the x86-64 and the
// i386 code compute them without dividing.
TEST(X64Code, DivisionsThatWouldFaultWrapOrGiveZero) {
    struct Case {
        const char* source;
        int32_t x, y, R;
    };
    const Case cases[] = {
        {"R = x / y;", INT_MIN, -1, INT_MIN},     {"R = x % y;", INT_MIN, -1, 0},
        {"R = x / -1;", INT_MIN, 0, INT_MIN},     {"R = x % -1;", 9, 0, 0},
        {"x /= y; R = x;", INT_MIN, -1, INT_MIN}, {"R = (x / y) + (x % y);", 17, 0, 0},
        {"R = 100 / (y - x / y);", 5, -1, 25},
    };
    for (const Case& c : cases) {
        Compiled r = compileRunnable(c.source);
        ASSERT_EQ(r.status, 0) << c.source;
        VariableBlock preset{};
        preset.slots[kSlotx] = c.x;
        preset.slots[kSloty] = c.y;
        EXPECT_EQ(runRecompiledSection(r, Section::Main, preset).vars.slots[kSlotR], c.R) << c.source;
    }
}

// Constant divisors are divided by multiplying: the same truncated quotient
// and remainder as a division for the dividends where rounding goes wrong
// first (the extremes, around multiples of the divisor, around zero).
TEST(X64Code, ConstantDivisorsGiveTheTruncatedQuotient) {
    const int32_t divisors[] = {3, 7, 10, 210, 255, 641, 65535, -3, -210, -256, 1000000007, INT_MAX, -INT_MAX};
    for (int32_t d : divisors) {
        std::string source = "R = x / " + std::to_string(d) + "; G = x % " + std::to_string(d) + ";";
        Compiled r = compileRunnable(source.c_str());
        ASSERT_EQ(r.status, 0) << source;
        const int64_t big = d < 0 ? -int64_t{d} : d;
        const int64_t dividends[] = {INT_MIN,  INT_MIN + 1, INT_MAX,      INT_MAX - 1, 0,         1,
                                     -1,       big,         -big,         big - 1,     1 - big,   big + 1,
                                     -big - 1, 5 * big - 1, -5 * big + 1, 123456789,   -123456789};
        for (int64_t wide : dividends) {
            if (wide < INT_MIN || wide > INT_MAX) continue;
            int32_t x = static_cast<int32_t>(wide);
            VariableBlock preset{};
            preset.slots[kSlotx] = x;
            VariableBlock out = runRecompiledSection(r, Section::Main, preset).vars;
            EXPECT_EQ(out.slots[kSlotR], x / d) << x << " / " << d;
            EXPECT_EQ(out.slots[kSlotG], x % d) << x << " % " << d;
        }
    }
}

// What the i386 target does its own way: deep values in frame slots beyond
// its two value registers, kept there across calls; arguments on the stack;
// the loop counter in the run context; constant divisors by a 32-bit
// multiply. In a 32-bit build runSection runs the stored code as well and
// checks that both leave the same variables.
TEST(X64Code, ValuesCallsLoopsAndDivisionsOfEveryTarget) {
    struct Case {
        const char* source;
        int32_t x, y, R;
    };
    const Case cases[] = {
        {"R = x + (y + (x + (y + (x + (y + 1)))));", 2, 3, 16},
        {"R = (x * 3 + y) * (x - (y * (x + 2) - (y + (x ^ 5))));", 4, 2, 14 * (4 - (12 - (2 + 1)))},
        {"R = x + abs(y - (x + abs(y * 2)));", 3, -4, 3 + 15},
        {"R = add(x + y, abs(y) * (x + (y - 1)), 1000) + (x + (y + add(1, 2, 3)));", 5, -2, 7 + 6},
        {"R = add(abs(x), abs(add(y, y, 100)), abs(-7) + abs(x + add(1, 1, 1)));", -3, 20, 9},
        {"for (k = 0; k < 50; k++) R = R + k * x; R = R / y;", 2, 7, 2450 / 7},
        {"i = 0; s = 0; while (i < 300) { j = 0; while (j < i % 7) { s = s + j; j++; } i++; } R = s;", 0, 0, 1490},
        {"R = x / 7 + x % 7 + x / -210 + x % 641 + y / 1000000007;", 123456789, -2147483647,
         123456789 / 7 + 123456789 % 7 + 123456789 / -210 + 123456789 % 641 + -2147483647 / 1000000007},
        {"R = (x * y) / 3 + (x - y) % 10;", -46341, 46341, 715826338 - 2},  // the product wraps
        {"k = 0; L: k = k + abs(x); if (k < 100) goto L; R = k;", -9, 0, 108},
    };
    for (const Case& c : cases) {
        Compiled r = compileRunnable(c.source);
        ASSERT_EQ(r.status, 0) << c.source;
        EXPECT_GT(r.state->definition.x64Code.length, 0) << c.source;
        VariableBlock preset{};
        preset.slots[kSlotx] = c.x;
        preset.slots[kSloty] = c.y;
        EXPECT_EQ(runSection(r, Section::Main, preset).vars.slots[kSlotR], c.R) << c.source;
    }
}

// Variables in registers through what could lose them: routine calls
// inside loops (EBP and EDI on i386, whose routine table then lies in the
// frame), calls whose computed arguments stay in their value registers, deep
// values beside a single value register, and a loop check that ends the
// section, which must leave the registers' variables in the block.
TEST(X64Code, RegisterVariablesSurviveCallsDeepValuesAndStops) {
    struct Case {
        const char* source;
        int32_t x, y;
        int32_t (*expected)(int32_t x, int32_t y);
    };
    const Case cases[] = {
        {"s = 0; for (k = 0; k < 30; k++) s = s + abs(k - x) * (k + 1); R = s;", 11, 0,
         [](int32_t x, int32_t) {
             int32_t s = 0;
             for (int32_t k = 0; k < 30; ++k) s += (k - x < 0 ? x - k : k - x) * (k + 1);
             return s;
         }},
        {"a = 0; b = 0; for (k = 0; k < 12; k++) { a = a + add(k * x, k + y, a - b + 40); b = b + a; } R = a ^ b;", 3,
         -5,
         [](int32_t x, int32_t y) {
             int32_t a = 0, b = 0;
             for (int32_t k = 0; k < 12; ++k) {
                 int32_t c = a - b + 40;
                 a += k * x + (k + y) < c ? k * x + (k + y) : c;
                 b += a;
             }
             return a ^ b;
         }},
        {"a = x; b = y; for (k = 0; k < 3; k++) { a = a + k; b = b + a; } "
         "R = (a * b) - (a - (b * (a + 2) - (b + (a ^ 5)))) + abs(a - b) * (b + 1);",
         4, 9,
         [](int32_t x, int32_t y) {
             int32_t a = x, b = y;
             for (int32_t k = 0; k < 3; ++k) {
                 a += k;
                 b += a;
             }
             return (a * b) - (a - (b * (a + 2) - (b + (a ^ 5)))) + (a - b < 0 ? b - a : a - b) * (b + 1);
         }},
        {"t = 0; for (i = 0; i < 5; i++) for (j = 0; j < 4; j++) t = t + add(i, j, 5) * abs(i - j); R = t + i * j;", 0,
         0,
         [](int32_t, int32_t) {
             int32_t t = 0;
             for (int32_t i = 0; i < 5; ++i)
                 for (int32_t j = 0; j < 4; ++j) t += (i + j < 5 ? i + j : 5) * (i - j < 0 ? j - i : i - j);
             return t + 5 * 4;
         }},
    };
    for (const Case& c : cases) {
        Compiled r = compileRunnable(c.source);
        ASSERT_EQ(r.status, 0) << c.source;
        EXPECT_GT(r.state->definition.x64Code.length, 0) << c.source;
        VariableBlock preset{};
        preset.slots[kSlotx] = c.x;
        preset.slots[kSloty] = c.y;
        EXPECT_EQ(runSection(r, Section::Main, preset).vars.slots[kSlotR], c.expected(c.x, c.y)) << c.source;
    }
    // Stopped by the loop check after some probes: s and k, both in
    // registers while the loop runs, reach the block as they were.
    for (const char* source :
         {"s = 0; k = 0; while (1) { s = s + k; k++; }", "s = 0; k = 0; L: s = s + k; k++; goto L;"}) {
        Compiled r = compileRunnable(source);
        ASSERT_EQ(r.status, 0) << source;
        RunResult stopped = runSection(r, Section::Main, VariableBlock{}, 3);
        const uint32_t k = static_cast<uint32_t>(userVariable(stopped, 1));
        EXPECT_GT(k, 0u) << source;
        EXPECT_EQ(static_cast<uint32_t>(userVariable(stopped, 0)), k * (k - 1) / 2) << source;
    }
}

// Loops laid out several times and the row code's copy of main do not fit
// for this program: it is made once more without them, and runs the same.
TEST(X64Code, CodeTooLongForItsFastFormIsMadeCompact) {
    std::string source = "s = 100000; ";
    for (int i = 0; i < 45; ++i)
        source += "for (k = 0; k < 4; k++) s = s + k / 7 + s / 9 + s % 11 + s / " + std::to_string(13 + i) + "; ";
    Compiled r = compileRunnable(source);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.state->definition.x64Code.mainRowEntry, -1);
    int32_t s = 100000;
    for (int i = 0; i < 45; ++i)
        for (int32_t k = 0; k < 4; ++k)
            s = static_cast<int32_t>(uint32_t(s) + uint32_t(k / 7) + uint32_t(s / 9) + uint32_t(s % 11) +
                                     uint32_t(s / (13 + i)));
    EXPECT_EQ(userVariable(runRecompiledSection(r, Section::Main, VariableBlock{}), 0), s);
}

}  // namespace
}  // namespace tessel::testing
