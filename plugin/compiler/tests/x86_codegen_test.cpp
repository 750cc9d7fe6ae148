// Code bytes of the generator's fixed encodings, and what the code computes
// when it runs on this processor.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "compiler/tests/compiler_test_support.h"
#include "contracts/variable_block.h"

namespace tessel::testing {
namespace {

TEST(CodeGenerator, MainSectionBytes) {
    struct Case {
        const char* source;
        const char* bytes;
    } cases[] = {
        {"R = 1;", "B8 01 00 00 00 89 46 00"},
        {"R = x + y * 3;", "8B 46 30 69 C0 03 00 00 00 03 46 2C 89 46 00"},
        {"R = x < y;", "8B 46 2C 3B 46 30 7C 04 31 C0 EB 05 B8 01 00 00 00 89 46 00"},
        {"R = x / y;", "8B 46 2C 8B 5E 30 09 DB 75 04 31 C0 EB 03 99 F7 FB 89 46 00"},
        {"R = x % y;", "8B 46 2C 8B 5E 30 09 DB 75 04 31 D2 EB 03 99 F7 FB 89 D0 89 46 00"},
        {"R = x / 3;", "8B 46 2C BB 03 00 00 00 99 F7 FB 89 46 00"},
        {"while (x) x--;",
         "8B 46 2C 09 C0 0F 84 17 00 00 00 FF 97 D0 00 00 00 09 C0 74 01 C3 8B 46 2C 48 89 46 2C E9 DE FF FF FF"},
        {"x++;", "8B 46 2C 40 89 46 2C"},
        {"mcx86 { 0x90, 144 }", "90 90"},
        {"mcx86 { 0x1CC }", "CC"},
        {"R = x << 33;", "8B 46 2C C1 E0 21 89 46 00"},
        {"R = x >> 1;", "8B 46 2C D1 F8 89 46 00"},
        {"R = x - (y << x);", "8B 46 2C 50 8B 46 30 8B 4E 2C D3 E0 89 C3 58 29 D8 89 46 00"},
        {"R = !x;", "8B 46 2C 09 C0 74 04 31 C0 EB 05 B8 01 00 00 00 89 46 00"},
        {"R = -x;", "8B 46 2C F7 D8 89 46 00"},
        {"R = ~x;", "8B 46 2C F7 D0 89 46 00"},
        {"R = x && y;", "8B 46 2C 09 C0 0F 84 07 00 00 00 8B 46 30 09 C0 75 04 31 C0 EB 05 B8 01 00 00 00 89 46 00"},
        {"R = x || y;", "8B 46 2C 09 C0 0F 85 07 00 00 00 8B 46 30 09 C0 74 07 B8 01 00 00 00 EB 02 31 C0 89 46 00"},
        {"R = x ? 1 : 2;", "8B 46 2C 09 C0 0F 84 0A 00 00 00 B8 01 00 00 00 E9 05 00 00 00 B8 02 00 00 00 89 46 00"},
        {"R = abs(x);", "8B 46 2C 50 FF 57 00 89 46 00"},
        {"R = x - abs(y);", "8B 46 2C 50 8B 5E 30 53 FF 57 00 89 C3 58 29 D8 89 46 00"},
        {"R = x + abs(y);", "8B 46 30 50 FF 57 00 03 46 2C 89 46 00"},
        {"R = xarray(1, 2, 3, 4, 5);",
         "B8 01 00 00 00 50 B8 02 00 00 00 50 B8 03 00 00 00 50 B8 04 00 00 00 50 B8 05 00 00 00 50 FF 97 C8 00 00 00 "
         "89 46 00"},
        {"q = 1; q += 2; q -= r; q &= 7;",
         "B8 01 00 00 00 89 86 8C 00 00 00 8B 86 8C 00 00 00 05 02 00 00 00 89 86 8C 00 00 00 "
         "8B 86 8C 00 00 00 2B 46 10 89 86 8C 00 00 00 8B 86 8C 00 00 00 25 07 00 00 00 89 86 8C 00 00 00"},
        {"R = x * (y + 1);", "8B 46 30 05 01 00 00 00 0F AF 46 2C 89 46 00"},
        {"R = (x + 1) * (y - 2);", "8B 46 2C 05 01 00 00 00 8B 5E 30 81 EB 02 00 00 00 0F AF C3 89 46 00"},
    };
    for (const Case& c : cases) {
        Compiled r = compile(c.source);
        ASSERT_EQ(r.status, 0) << c.source;
        EXPECT_EQ(r.mainHex(), c.bytes) << c.source;
    }
}

TEST(CodeGenerator, SectionLayoutAndEntries) {
    Compiled r = compile("init { q = 1; } pass1 { } R = q;");
    ASSERT_EQ(r.status, 0);
    // main, init, pass1 (empty), init1 (empty), one after another.
    EXPECT_EQ(r.hex(), "8B 86 8C 00 00 00 89 46 00 C3 B8 01 00 00 00 89 86 8C 00 00 00 C3 C3 C3");
    EXPECT_EQ(r.def().entryOffsets[entryIndex(Section::Main)], 0);
    EXPECT_EQ(r.def().entryOffsets[entryIndex(Section::Init)], 10);
    EXPECT_EQ(r.def().entryOffsets[entryIndex(Section::Pass1)], 22);
    EXPECT_EQ(r.def().entryOffsets[entryIndex(Section::Init1)], 23);
}

TEST(CodeGenerator, PredefinedVariableWarnings) {
    struct Case {
        const char* source;
        std::vector<std::string> warnings;
    } cases[] = {
        {"R = 1; G += 1; A++;", {}},
        {"x++;", {"Warning: Changing predefined variable \"x\" is a possible error cause!"}},
        {"a = b = 3;",
         {"Warning: Assignment to predefined variable \"a\" is a possible error cause!",
          "Warning: Assignment to predefined variable \"b\" is a possible error cause!"}},
        {"calcerr /= 2; r ^= 1;",
         {"Warning: Operation with result stored in predefined variable \"calcerr\" is a possible error cause!",
          "Warning: Operation with result stored in predefined variable \"r\" is a possible error cause!"}},
    };
    for (const Case& c : cases) {
        Compiled r = compile(c.source);
        EXPECT_EQ(r.status, 0) << c.source;
        EXPECT_EQ(r.sink.warnings(), c.warnings) << c.source;
    }
}

TEST(CodeGenerator, ErrorsOfTheGenerator) {
    struct Case {
        const char* source;
        const char* error;
    } cases[] = {
        {"q = 1 / 0;", "(1) ERROR: Division by constant 0 not allowed!"},
        {"R = x % 0;", "(1) ERROR: Division by constant 0 not allowed!"},
        {"q /= 0;", "(1) ERROR: Division by constant 0 not allowed!"},
        {"R = x << 256;", "(1) ERROR: shift value too exceeds range!"},
        {"R = x >> -1;", "(1) ERROR: shift value too exceeds range!"},
        {"R = sin(1, 2);", "(1) ERROR: Wrong number of arguments:\nsin: 2 instead of 1!\n"},
        {"R = rnd();", "(1) ERROR: Wrong number of arguments:\nrnd: 0 instead of 2!\n"},
        {"goto nowhere; R = 1;", "(1) ERROR: Label \"nowhere\" is not defined!"},
        {"break;", "(1) ERROR: BREAK statement outside repetitive block!"},
        {"break; while (x) x--;", "(1) ERROR: BREAK statement outside repetitive block!"},
        {"continue;", "(1) ERROR: CONTINUE statement outside repetitive block!"},
    };
    for (const Case& c : cases) {
        Compiled r = compile(c.source);
        EXPECT_EQ(r.status, -1) << c.source;
        EXPECT_EQ(r.sink.errors(), std::vector<std::string>{c.error}) << c.source;
        EXPECT_FALSE(r.state->compiledOk) << c.source;
    }
    // A generator error carries its construct's line, and the box selects the construct.
    Compiled late = compile("R = 1;\nq = 1 / 0;\n\n\n");
    EXPECT_EQ(late.sink.errors(), std::vector<std::string>{"(2) ERROR: Division by constant 0 not allowed!"});
    EXPECT_EQ(late.sink.carets, std::vector<int>{11});
    EXPECT_EQ(late.sink.selectionEnds, std::vector<int>{16});
}

TEST(CodeGenerator, JumpListLimits) {
    std::string gotos = "L: ;";
    for (int i = 0; i < 128; ++i) gotos += "goto L;";
    EXPECT_EQ(compile(gotos).status, 0);
    EXPECT_EQ(compile(gotos + "goto L;").sink.errors(), std::vector<std::string>{"(1) ERROR: Too many goto's!"});

    std::string breaks = "while (x) {";
    for (int i = 0; i < 64; ++i) breaks += "break;";
    EXPECT_EQ(compile(breaks + "}").status, 0);
    Compiled many = compile(breaks + "break; }");
    EXPECT_EQ(many.status, -1);
    EXPECT_EQ(many.sink.errors().size(), 1u);
}

TEST(CodeGenerator, CodeLimit) {
    // 25 nested loops emit 675 bytes from 1144 heap bytes: the code limit comes
    // before the heap limit and the parse stack stays small.
    std::string nested;
    for (int i = 0; i < 25; ++i) nested += "while (x) ";
    nested += ";";
    std::string fits, tooBig;
    for (int i = 0; i < 17; ++i) fits += nested;
    for (int i = 0; i < 19; ++i) tooBig += nested;

    Compiled ok = compile(fits);
    ASSERT_EQ(ok.status, 0);
    EXPECT_EQ(ok.def().codeLength, 17 * 675 + 4);

    Compiled r = compile(tooBig);
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.sink.errors(), std::vector<std::string>{"(1) ERROR: Generated code exceeds limit!"});
    EXPECT_FALSE(r.state->compiledOk);
    EXPECT_EQ(r.def().codeLength, kCodeLimit);
}

VariableBlock blockWith(std::initializer_list<std::pair<int, int32_t>> values) {
    VariableBlock v{};
    for (auto [slot, value] : values) v.slots[slot] = value;
    return v;
}

TEST(GeneratedCode, ComputesWhatTheLanguageSays) {
    struct Case {
        const char* source;
        int32_t x, y;
        int32_t R;
    } cases[] = {
        {"R = x / y;", 7, 0, 0},
        {"R = x % y;", 7, 0, 0},
        {"R = x / y;", -7, 2, -3},
        {"R = x % y;", -7, 2, -1},
        // Constant divisors that are powers of two, with negative dividends.
        {"R = x / 256;", -257, 0, -1},
        {"R = x % 256;", -257, 0, -1},
        {"R = x / 4 + x % 4 * 100;", 7, 0, 301},
        {"R = x % 4;", -7, 0, -3},
        {"R = x / 1 + x % 1;", -5, 0, -5},
        {"R = x / 1073741824;", INT_MIN, 0, -2},
        {"R = x % 64;", INT_MIN + 1, 0, -63},
        {"q = x; q /= y; R = q;", 9, 0, 0},
        {"R = x / (1 - 1);", 5, 0, 0},
        {"R = (x, y);", 3, 4, 4},
        {"q = 1; R = q + (q = 5);", 0, 0, 10},
        {"R = (q = 5) + q;", 0, 0, 10},
        {"q = 1; R = q - (q = 5);", 0, 0, -4},
        {"R = x << 33;", 3, 0, 6},
        {"R = x - (y << x);", 2, 3, -10},
        {"R = y >> x;", 1, -8, -4},
        {"R = x < y;", -1, 1, 1},
        {"R = x >= y;", -1, 1, 0},
        {"R = x == y;", 4, 4, 1},
        {"R = x != y;", 4, 4, 0},
        {"R = x && y;", 2, 3, 1},
        {"R = x && y;", 0, 3, 0},
        {"R = x || y;", 0, 0, 0},
        {"R = x || y;", 0, 9, 1},
        {"R = !x;", 0, 0, 1},
        {"R = x ? 10 : 20;", 0, 0, 20},
        {"R = x * y + 2147483647;", 1, 1, INT_MIN},
        {"R = add(x, y, 10);", 1, 2, 3},
        {"R = add(x, y, 2);", 5, 2, 2},
        {"R = x - abs(y);", 10, -3, 7},
        {"R = y - (x - abs(y) * 2);", 1, -3, 2},
        // Six nested non-commutative operators spill a register and still compute right.
        {"q1 = 1; q2 = 2; q3 = 3; q4 = 4; q5 = 5; R = x - (y - (q1 - (q2 - (q3 - (q4 - q5)))));", 100, 50, 53},
        {"R = x / (y - x / (y - 1));", 100, 7, -11},
        {"R = (x << 2) - (y >> (x - 9)) % 7;", 10, 100, 39},
        {"for (i = 0; ; i++) R = 1;", 0, 0, 0},
        {"for (i = 1; ; i++) { if (i > 9) break; R += 1; }", 0, 0, 9},
        {"while (x) { x--; if (x == 5) continue; R += 1; }", 8, 0, 7},
        {"q = 3; while (q) { q--; if (y) break; while (x) x--; R = 1; }", 4, 1, 0},
        {"goto L; R = 5; L: G = 1;", 0, 0, 0},
        {"q = 0; L: q++; if (q < 10) goto L; R = q;", 0, 0, 10},
        {"if (x) R = 1; else if (y) R = 2; else R = 3;", 0, 1, 2},
        {"R = -2147483647 - 1 == x;", INT_MIN, 0, 1},
        {"R = x << y;", 3, 33, 6},  // the count is taken modulo 32
        {"R = x / y;", 7, 0, 0},
        {"R = x % y;", 7, 0, 0},
        {"R = x / y;", -7, 2, -3},
        {"R = x % y;", -7, 2, -1},
        // Constant divisors that are powers of two, with negative dividends.
        {"R = x / 256;", -257, 0, -1},
        {"R = x % 256;", -257, 0, -1},
        {"R = x / 4 + x % 4 * 100;", 7, 0, 301},
        {"R = x % 4;", -7, 0, -3},
        {"R = x / 1 + x % 1;", -5, 0, -5},
        {"R = x / 1073741824;", INT_MIN, 0, -2},
        {"R = x % 64;", INT_MIN + 1, 0, -63},
        // Calls whose values and arguments lie deeper than the registers hold.
        {"q1 = 1; q2 = 2; q3 = 3; q4 = 4; q5 = 5; R = x - (y - (q1 - (q2 - (q3 - abs(q4 - q5)))));", 100, 50, 51},
        {"q1 = 1; q2 = 2; q3 = 3; R = q1 - (q2 - (q3 - (x - add(x, y, 100))));", 10, 20, 22},
        // A "for" without a condition tests what the statement before it left.
        {"x; for (;;) { R += 1; if (R > 3) break; }", 1, 0, 1},
        {"x; for (;;) { R += 1; if (R > 3) break; }", 0, 0, 0},
        {"while (x) x--; for (;;) R = 1;", 3, 0, 0},
        {"goto L; L: for (;;) R = 3;", 0, 0, 0},
        {"R = 5; for (; ; G++) { R++; if (R > 9) break; }", 0, 0, 10},
        {"for (G = 1; ; G = G - 1) R++;", 0, 0, 1},
    };
    for (const Case& c : cases) {
        Compiled r = compileRunnable(c.source);
        ASSERT_EQ(r.status, 0) << c.source;
        RunResult run = runSection(r, Section::Main, blockWith({{kSlotx, c.x}, {kSloty, c.y}}));
        EXPECT_EQ(run.vars.slots[kSlotR], c.R) << c.source;
    }
}

TEST(GeneratedCode, LoopChecksAndEarlyReturn) {
    Compiled gotoOnce = compileRunnable("goto L; R = 5; L: G = 1;");
    RunResult r = runSection(gotoOnce, Section::Main, {});
    EXPECT_EQ(r.loopChecks, 1);
    EXPECT_EQ(r.vars.slots[kSlotG], 1);
    EXPECT_EQ(r.vars.slots[kSlotR], 0);

    // A non-zero loop check leaves the section at once.
    Compiled forever = compileRunnable("while (1) R++; G = 7;");
    RunResult stopped = runSection(forever, Section::Main, {}, 50);
    EXPECT_EQ(stopped.vars.slots[kSlotR], 50);
    EXPECT_EQ(stopped.vars.slots[kSlotG], 0);

    // Both "for" clauses omitted: the call starts with EAX 0, so the body never runs.
    Compiled bare = compileRunnable("for (;;) R = 1;");
    EXPECT_EQ(runSection(bare, Section::Main, {}).vars.slots[kSlotR], 0);
}

TEST(GeneratedCode, SectionsShareUserVariablesAndLabels) {
    Compiled r = compileRunnable("init { q = 41; goto M; } q = q + 100; M: q++;");
    ASSERT_EQ(r.status, 0);
    RunResult init = runSection(r, Section::Init, {});
    // init jumped into the main code after the label and ran on to its return.
    EXPECT_EQ(userVariable(init, 0), 42);
}

}  // namespace
}  // namespace tessel::testing
