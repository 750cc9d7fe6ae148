// The compile driver: messages, outputs, options and the state it leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "compiler/tests/compiler_test_support.h"

namespace tessel::testing {
namespace {

TEST(CompileDriver, SuccessfulCompileOutputs) {
    Compiled r = compile("R = 1;");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.sink.list, (std::vector<std::string>{"Starting Compilation...", "Compilation completed!",
                                                     "Generated machine code size: 12 bytes (0% of 12288)"}));
    // MOV EAX,1 takes 5 bytes, the store through ESI 3 and the return 1, so main ends at 9. The
    // other three sections are empty and each is a lone C3, which gives the entries 9, 10 and 11
    // below.
    EXPECT_EQ(r.hex(), "B8 01 00 00 00 89 46 00 C3 C3 C3 C3");
    EXPECT_EQ(r.def().codeLength, 12);
    const int32_t entries[] = {0, 9, 10, 11};
    for (int i = 0; i < kSectionCount; ++i) EXPECT_EQ(r.def().entryOffsets[i], entries[i]) << i;
    EXPECT_TRUE(r.state->compiledOk);
    EXPECT_TRUE(r.sink.boxes.empty());
}

TEST(CompileDriver, SizeLinePercentages) {
    struct Case {
        int length;
        const char* line;
    } cases[] = {
        {12, "Generated machine code size: 12 bytes (0% of 12288)"},
        {6143, "Generated machine code size: 6143 bytes (49% of 12288)"},
        {6144, "Generated machine code size: 6144 bytes (50% of 12288)"},
        {12283, "Generated machine code size: 12283 bytes (99% of 12288)"},
    };
    // The percentage is truncated, not rounded: 6143 of 12288 is 49.99 and shows as 49, and 12283
    // is 99.96 and shows as 99.
    for (const Case& c : cases) EXPECT_EQ(codeSizeMessage(c.length), c.line);
}

TEST(CompileDriver, EmptySourceLeavesTheListAlone) {
    FilterState state;
    RecordingSink sink;
    sink.list = {"earlier line"};
    // Set beforehand so that the check below proves the flag is cleared even when there is nothing
    // to compile.
    state.compiledOk = true;
    EXPECT_EQ(CompileFilter(state, sink), 1);
    EXPECT_EQ(sink.list, std::vector<std::string>{"earlier line"});
    EXPECT_EQ(sink.clears, 0);
    EXPECT_FALSE(state.compiledOk);
}

TEST(CompileDriver, FailuresListMessagesInOrder) {
    struct Case {
        const char* source;
        std::vector<std::string> list;
    } cases[] = {
        {"q = 1 / 0;", {"Starting Compilation...", "(1) ERROR: Division by constant 0 not allowed!"}},
        {"z = 1;\n!{1x} R = ;",
         {"Starting Compilation...",
          "Warning: Usage of Varibles \"z\" and \"c\" is a possible error cause (if used like in Filter Factory)!",
          "(2) ERROR: Invalid options statement!", "(2) ERROR: syntax error"}},
        {"R = ;\n!{1x}", {"Starting Compilation...", "(1) ERROR: syntax error"}},
    };
    for (const Case& c : cases) {
        Compiled r = compile(c.source);
        EXPECT_EQ(r.status, -1) << c.source;
        EXPECT_EQ(r.sink.list, c.list) << c.source;
        EXPECT_EQ(r.sink.boxes.size(), r.sink.errors().size()) << c.source;  // one box per error
        EXPECT_FALSE(r.state->compiledOk);
    }
    // A parse failure generates no code.
    EXPECT_EQ(compile("R = 1; !{1x} G = 2;").def().codeLength, 0);
}

TEST(CompileDriver, ErrorBoxTextAndCaret) {
    // The first line and its line feed fill offsets 0 to 6 and G is at 7, so the bad parenthesis
    // is at 11 and the scan stops at 12.
    Compiled r = compile("R = 1;\nG = );");
    ASSERT_EQ(r.sink.boxes.size(), 1u);
    EXPECT_EQ(r.sink.boxes[0], "(2) syntax error\nunexpected ')' after '=', expecting a number, a name or '('\n");
    EXPECT_EQ(r.sink.carets[0], 12);  // the character after the offending ")"
    EXPECT_EQ(r.state->scanOffset, 12);
    Compiled atEnd = compile("R = x");
    EXPECT_EQ(atEnd.sink.carets, std::vector<int>{-1});  // the scan position is past the text
}

TEST(CompileDriver, RunOptionsAreNormalisedBeforeTheParse) {
    FilterState state;
    RecordingSink sink;
    std::strcpy(state.definition.sourceText, "R = 1;");
    state.definition.runOptions = 0x30010;  // both flags, storage 16
    EXPECT_EQ(CompileFilter(state, sink), 0);
    // Without an options statement the flags are dropped and a storage size below 256 is raised to
    // 256.
    EXPECT_EQ(state.definition.runOptions, 0x100u);
    state.definition.runOptions = 0x31000;  // storage 4096 is kept
    EXPECT_EQ(CompileFilter(state, sink), 0);
    EXPECT_EQ(state.definition.runOptions, 0x1000u);
}

TEST(CompileDriver, SameTextSameCode) {
    const char* source = "init { q = 3; } pass1 { s += r; } init1 { t = s / (X * Y); } R = r * q + t; L: G = g;";
    Compiled first = compile(source);
    // The code must be copied out as text here, because the second compile overwrites the state
    // that both results point to. The messages need no copy, as each result owns its sink.
    std::string code = first.hex();
    Compiled second = compile(source);
    EXPECT_EQ(second.hex(), code);
    EXPECT_EQ(second.sink.list, first.sink.list);
}

TEST(CompileDriver, AFailedCompileClearsCompiledOkAndVariableUse) {
    Compiled good = compile("R = x;");
    ASSERT_TRUE(good.state->compiledOk);
    Compiled bad = compile("R = ");
    EXPECT_FALSE(bad.state->compiledOk);
    // Slot 0 is R, scanned before the error. The mark that x left in the first compile must be
    // gone.
    for (int k = 0; k < kPredefinedSlots; ++k)
        EXPECT_EQ(bad.def().variableUse[sectionNumber(Section::Main)][k], k == 0) << k;
}

}  // namespace
}  // namespace tessel::testing
