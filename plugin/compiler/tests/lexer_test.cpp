// Tokens, literals, names, limits and the options statement, observed through
// the code and messages of whole compiles.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "compiler/tests/compiler_test_support.h"

namespace tessel::testing {
namespace {

// The value a constant expression compiles to: "R = EXPR;" gives MOV EAX, imm.
int32_t constantOf(const std::string& expr) {
    Compiled c = compile("R = " + expr + ";");
    EXPECT_EQ(c.status, 0) << expr;
    // B8 is MOV EAX with an immediate. An expression that was not folded to one constant would
    // normally begin with other code, so this check also tests the folding.
    EXPECT_EQ(c.def().codeBuffer[0], 0xB8) << expr;
    uint32_t v = 0;
    // The immediate is stored low byte first: 1F 00 00 00 reads back as 31.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(c.def().codeBuffer[static_cast<size_t>(1 + i)]) << (8 * i);
    return static_cast<int32_t>(v);
}

TEST(Lexer, NumbersAndFoldedConstants) {
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"0x", 0},
        {"0x1F", 31},
        {"0XfF", 255},
        {"010", 10},
        {"4294967295", -1},
        {"0xFFFFFFFF", -1},
        {"2147483648", INT_MIN},
        {"99999999999", 1215752191},
        {"0x123456789", 591751049},
        {"D", 1024},
        {"-D", -1024},
        {"cmax", 255},
        {"vmin", 0},
        {"-5", -5},
        {"- -5", 5},
        {"!0", 1},
        {"!7", 0},
        {"~0", -1},
        {"-2147483648", INT_MIN},
    };
    // Values wrap at 32 bits: 99999999999 less 23 times 4294967296 is 1215752191, and 0x123456789
    // keeps its low eight digits, 0x23456789. A leading zero does not mean octal, so 010 is 10.
    // Negating 2147483648 gives INT_MIN again.
    for (const Case& c : cases) EXPECT_EQ(constantOf(c.text), c.value) << c.text;
}

TEST(Lexer, NumericOverflowWarnings) {
    struct Case {
        const char* source;
        const char* warning;  // nullptr: none
    } cases[] = {
        {"R = 99999999999;", "Warning: Numeric overflow: \"99999999999\" results in 1215752191!"},
        {"R = 0x123456789;", "Warning: Numeric overflow: \"123456789\" results in 591751049!"},
        {"R = 4294967295;", "Warning: Numeric overflow: \"4294967295\" results in -1!"},
        {"R = 21474836480;", "Warning: Numeric overflow: \"21474836480\" results in 0!"},
        {"R = 2147483648;", nullptr},
        {"R = 0xFFFFFFFF;", nullptr},
    };
    // An overflow only warns, and the compile succeeds with the wrapped value: 21474836480 is 5
    // times 4294967296 and gives 0. Decimal 4294967295 warns although 0xFFFFFFFF, with the same
    // bits, does not. The warning quotes hex digits without their 0x.
    for (const Case& c : cases) {
        Compiled r = compile(c.source);
        EXPECT_EQ(r.status, 0) << c.source;
        std::vector<std::string> expected;
        if (c.warning) expected.push_back(c.warning);
        EXPECT_EQ(r.sink.warnings(), expected) << c.source;
    }
}

TEST(Lexer, NumberEndsAtFirstNonDigit) {
    // "12ab" is 12 followed by the identifier ab: a syntax error after the number.
    EXPECT_EQ(compile("R = 12ab;").sink.errors(), std::vector<std::string>{"(1) ERROR: syntax error"});
    // "0x" with no digit is 0 and scanning goes on after the x.
    EXPECT_EQ(compile("R = 0xg;").status, -1);
}

TEST(Lexer, CommentsAndEndOfText) {
    // Taken as a string at once, since the compiles below replace the code in the shared state.
    std::string plain = compile("R = 1;").hex();
    struct Case {
        const char* source;
    } same[] = {
        {"R = 1; /. anything R = 2; ((("},
        {"R = 1; /* never closed R = 2;"},
        {"// line comment\nR = 1; // another"},
        {"/* a\nblock */ R = 1;"},
        {"R = 1;\r\n\t\v\f "},
    };
    // Both "/." and an unclosed block comment swallow the rest of the text, so the broken or
    // second statement behind them never reaches the parser.
    for (const Case& c : same) {
        Compiled r = compile(c.source);
        EXPECT_EQ(r.status, 0) << c.source;
        EXPECT_EQ(r.hex(), plain) << c.source;
    }
    Compiled blank = compile("  /* only */ // comments\n");
    EXPECT_EQ(blank.status, 0);
    // A text of comments alone is a valid program: each of the four sections is just a return.
    EXPECT_EQ(blank.hex(), "C3 C3 C3 C3");
}

TEST(Lexer, LineNumbersCountLineFeedsOnly) {
    struct Case {
        const char* source;
        const char* error;
    } cases[] = {
        {"/* one\ntwo\nthree */\nR = ;", "(4) ERROR: syntax error"},
        {"R = 1;\r\rR = ;", "(1) ERROR: syntax error"},
        {"// c\nR = 1;\n\n)", "(4) ERROR: syntax error"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compile(c.source).sink.errors(), std::vector<std::string>{c.error}) << c.source;
}

TEST(Lexer, IdentifierAndNameLimits) {
    // The longest accepted identifier has 255 characters.
    std::string name255(255, 'q'), name256(256, 'q');
    EXPECT_EQ(compile(name255 + " = 1;").status, 0);
    Compiled tooLong = compile(name256 + " = 1;");
    EXPECT_EQ(tooLong.status, -1);
    EXPECT_EQ(tooLong.sink.errors().front(), "(1) ERROR: Identifier too long");

    // The longest accepted label has 31 characters, shorter than the limit for identifiers.
    std::string label31(31, 'L'), label32(32, 'L');
    EXPECT_EQ(compile(label31 + ": R = 1;").status, 0);
    EXPECT_EQ(compile(label32 + ": R = 1;").sink.errors(),
              std::vector<std::string>{"(1) ERROR: Label name too long(>32)!"});

    std::string vars31, vars32;
    // The first 31 definitions, v0 to v30, go to vars31 and only v31 goes to vars32. Each text is
    // therefore harmless alone, and joined they define 32 variables, one too many.
    for (int i = 0; i < 32; ++i) (i < 31 ? vars31 : vars32) += "v" + std::to_string(i) + " = 1; ";
    EXPECT_EQ(compile(vars31).status, 0);
    EXPECT_EQ(compile(vars31 + vars32).sink.errors(),
              std::vector<std::string>{"(1) ERROR: Too many variables defined!"});

    std::string labels16;
    // L0 to L15 use up the 16 labels, so L16 below is the seventeenth. The semicolon gives each
    // label an empty statement to stand before.
    for (int i = 0; i < 16; ++i) labels16 += "L" + std::to_string(i) + ": ;";
    EXPECT_EQ(compile(labels16).status, 0);
    EXPECT_EQ(compile(labels16 + "L16: ;").sink.errors(),
              std::vector<std::string>{"(1) ERROR: Too many labels defined!"});
}

TEST(Lexer, LabelsDependOnThePreviousToken) {
    // "a:b" at the start of a statement defines label a; after "?" it is a conditional.
    Parsed def = parse("a:b = 1;");
    EXPECT_EQ(def.status, 0);
    EXPECT_EQ(def.lastMain, "(label a (= b 1))");
    Parsed cond = parse("R = x ? a:b;");
    EXPECT_EQ(cond.status, 0);
    EXPECT_EQ(cond.lastMain, "(= R (? x a b))");
    // A predefined variable can also name a label, without losing its meaning as a variable in the
    // statement that follows.
    Parsed named = parse("R: R = 1;");
    EXPECT_EQ(named.lastMain, "(label R (= R 1))");
    // The same goes for a built-in function's name, here also as the target of a goto that comes
    // before its label.
    EXPECT_EQ(parse("goto abs; abs: R = 1;").status, 0);
}

TEST(Lexer, OptionsStatement) {
    struct Case {
        const char* source;
        uint32_t options;
        const char* error;  // nullptr: compiles
    } cases[] = {
        {"!{ssize=512,fonlysel=1} R = 1;", 0x10200, nullptr},
        {"!{ssize=512 fonlysel=1} R = 1;", 0x200, nullptr},
        {"!{outsidesel=1} R = 1;", 0x20100, nullptr},
        {"!{fonlysel=1, outsidesel=1} R = 1;", 0x20100, nullptr},
        {"!{outsidesel=0,fonlysel=1}", 0x10100, nullptr},
        {"R = 1; !{ ssize = 2000 } G = 2;", 0x100, "(1) ERROR: unknown run option: ssize = 2000 "},
        {"!{ssize=  -0} R = 1;", 0x0, nullptr},
        {"!{ssize=100}", 0x64, nullptr},
        {"R = !{ssize=1000}1;", 0x3E8, nullptr},
        {"!{ssize=70000} R = 1;", 0x100, "(1) ERROR: Invalid ssize value!"},
        {"!{fonlysel=2}", 0x100, "(1) ERROR: Invalid value for fonlysel!"},
        {"!{outsidesel=-1}", 0x100, "(1) ERROR: Invalid value for outsidesel!"},
        {"!{1x}", 0x100, "(1) ERROR: Invalid options statement!"},
        {"!{size=3}", 0x100, "(1) ERROR: unknown run option: size=3"},
        {"!{ssize=}", 0x100, "(1) ERROR: unknown run option: ssize="},
        {"!{", 0x100, "(1) ERROR: Invalid options statement!"},
    };
    // The low 16 bits hold ssize, 0x10000 is fonlysel and 0x20000 is outsidesel; each compile
    // starts from 0x100. Items are split at commas, so without one the fonlysel after 512 has no
    // effect. Setting outsidesel after fonlysel leaves only outsidesel on. An ssize of 100 stays
    // 0x64, as the minimum of 256 is applied before the parse and not to the statement.
    for (const Case& c : cases) {
        Compiled r = compile(c.source);
        // Checked for failing texts too: a rejected item must leave the options it found.
        EXPECT_EQ(r.def().runOptions, c.options) << c.source;
        if (c.error) {
            EXPECT_EQ(r.status, -1) << c.source;
            EXPECT_EQ(r.sink.errors(), std::vector<std::string>{c.error}) << c.source;
        } else {
            EXPECT_EQ(r.status, 0) << c.source;
        }
    }
}

TEST(Lexer, OptionErrorsDoNotStopScanning) {
    // A bad item is ignored and the statement goes on; the parse reports further errors.
    Compiled r = compile("!{ssize=70000, fonlysel=1} R = ;");
    // The rejected ssize leaves storage at 0x100, while the valid item behind it still sets its
    // flag.
    EXPECT_EQ(r.def().runOptions, 0x10100u);
    EXPECT_EQ(r.sink.errors(),
              (std::vector<std::string>{"(1) ERROR: Invalid ssize value!", "(1) ERROR: syntax error"}));
    // An over-long item stays within its buffer.
    Compiled longItem = compile("!{ssize=" + std::string(300, '1') + "} R = 1;");
    EXPECT_EQ(longItem.sink.errors(), std::vector<std::string>{"(1) ERROR: Invalid ssize value!"});
}

TEST(Lexer, WarningsForZAndC) {
    Compiled r = compile("z = 1; R = z + c;");
    const std::string w =
        "Warning: Usage of Varibles \"z\" and \"c\" is a possible error cause (if used like in Filter Factory)!";
    EXPECT_EQ(r.status, 0);
    // One warning for each occurrence and not for each name: z is scanned twice and c once.
    EXPECT_EQ(r.sink.warnings(), (std::vector<std::string>{w, w, w}));
}

TEST(Lexer, VariableUseMarksTheSectionBeingScanned) {
    Compiled r = compile("init { q = r; } pass1 { q = x; } init1 { q = Y; } R = msk + calcerr;");
    ASSERT_EQ(r.status, 0);
    // Writes a section's flags as one character per predefined slot, so a wrong mark shows its
    // position in the failure text.
    auto row = [&](Section s) {
        std::string flags;
        for (int k = 0; k < kPredefinedSlots; ++k) flags += r.def().variableUse[sectionNumber(s)][k] ? '1' : '0';
        return flags;
    };
    // Only r is marked, in slot 4; q is a user variable and has no slot in this table.
    EXPECT_EQ(row(Section::Init), "00001000000000000000000000000000000");
    EXPECT_EQ(row(Section::Pass1), "00000000000100000000000000000000000");
    EXPECT_EQ(row(Section::Init1), "00000000000000001000000000000000000");
    // The assigned R in slot 0 is marked like the two names that are read, so writing counts as
    // use.
    EXPECT_EQ(row(Section::Main), "10000000000000000000000000010100000");
}

TEST(Lexer, ModuloAssignIsScannedButNotAccepted) {
    // The single error comes from the parser; the lexer adds no message of its own for this
    // operator.
    EXPECT_EQ(compile("q %= 3;").sink.errors(), std::vector<std::string>{"(1) ERROR: syntax error"});
    EXPECT_EQ(compile("R = 1 @ 2;").status, -1);
    EXPECT_EQ(compile("R = \xC3;").status, -1);  // bytes 128-255 are single-character tokens
}

}  // namespace
}  // namespace tessel::testing
