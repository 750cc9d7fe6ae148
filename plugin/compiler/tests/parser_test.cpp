// Grammar, precedence, tree shapes, the parse stack limit and the tree heap.
#include <gtest/gtest.h>

#include <string>

#include "compiler/tests/compiler_test_support.h"

namespace tessel::testing {
namespace {

// Pins the language's grammar and the parser's limits. Accepted sources go through parse, which
// yields the status, each section's tree as prefix text and the tree heap used; refused or very
// long ones go through compile, whose sink records the errors, boxes and messages. The limit tests
// grow a source with repeat until one more item, or a long name, no longer fits.
TEST(Parser, PrecedenceAndTreeShapes) {
    // In the tree text the operator comes first, "_" is an empty child and "((" a node for written
    // parentheses. Grouping differs from C: a && b || c is a && (b || c), and a | b & c is (a | b)
    // & c. An assignment also takes in a following comma, so abs(a = 1, b) assigns the pair unless
    // a = 1 has its own parentheses.
    struct Case {
        const char* source;
        const char* tree;  // the last main statement
    } cases[] = {
        {"R = a && b || c;", "(= R (&& a (|| b c)))"},
        {"R = a | b & c;", "(= R (& (| a b) c))"},
        {"R = a & b == c;", "(= R (& a (== b c)))"},
        {"R = a - b - c;", "(= R (- (- a b) c))"},
        {"R = a << b + c * d;", "(= R (<< a (+ b (* c d))))"},
        {"R = a < b == c > d;", "(= R (== (< a b) (> c d)))"},
        {"x = 1, y = 2;", "(= x (, 1 (= y 2)))"},
        {"a = b = 3;", "(= a (= b 3))"},
        {"R = abs(a = 1, b);", "(= R (abs (= a (, 1 b))))"},
        {"R = abs((a = 1), b);", "(= R (abs (, (( (= a 1)) b)))"},
        {"R = abs(c ? 1 : 2, 3);", "(= R (abs (, (? c 1 2) 3)))"},
        {"R = a ? b : c ? d : e;", "(= R (? a b (? c d e)))"},
        {"R = rnd();", "(= R (rnd _))"},
        {"x++;", "(++ x)"},
        {"++x;", "(++ x)"},
        {"q--;", "(-- q)"},
        {"R = -x * 2;", "(= R (* (neg x) 2))"},
        {"R = -(5);", "(= R (neg (( 5)))"},
        {"R = 2 + 3;", "(= R (+ 2 3))"},
        {"R = !x + ~y;", "(= R (+ (! x) (~ y)))"},
        {"if (a) if (b) R = 1; else R = 2;", "(if a (if b (= R 1) (= R 2)))"},
        {"if (a) { R = 1; G = 2; } else ;", "(if a (; (= R 1) (; (= G 2) _)) _)"},
        {"while (x) x--;", "(while x (-- x))"},
        {"for (;;) break;", "(for _ _ _ (break))"},
        {"for (i = 0; i < 3; i++) continue;", "(for (= i 0) (< i 3) (++ i) (continue))"},
        {"L: goto L;", "(label L (goto L))"},
        {"mcx86 { 0x90, 144 }", "(mcx86 (, 144 144))"},
        {";", "_"},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.source);
        EXPECT_EQ(p.status, 0) << c.source;
        EXPECT_EQ(p.lastMain, c.tree) << c.source;
    }
}

// A section is a chain of ";" nodes closed by "_", so an empty section is just "_". lastMain holds
// the final main statement without its chain, which is why R = q does not show.
TEST(Parser, SectionsAndTheMainChain) {
    Parsed p = parse("init { q = 1; } pass1 { q += r; } init1 { } R = q; G = 2;");
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.init, "(; (= q 1) _)");
    EXPECT_EQ(p.pass1, "(; (+= q r) _)");
    EXPECT_EQ(p.init1, "_");
    EXPECT_EQ(p.lastMain, "(= G 2)");
    EXPECT_EQ(parse("").lastMain, "_");
}

// The list and the box keep "syntax error" as their first line; the second
// says what was found after what and what was expected.
TEST(Parser, SyntaxErrors) {
    struct Case {
        const char* source;
        int column;  // of the construct the explanation is about
        const char* detail;
    };
    // All sources are one line, hence the fixed "(1)" below. When the text runs out, the column is
    // one past its last character: "R = x" has five characters and gives 6.
    const Case cases[] = {
        {"q %= 3;", 3, "the language has no '%=': write x = x % n for x %= n"},
        {"R = a < b < c;", 11, "unexpected '<' after 'b'"},
        {"R = a == b == c;", 12, "unexpected '==' after 'b'"},
        {"(a + b) = 3;", 9, "unexpected '=' after ')', expecting an operator or ';'"},
        {"init1 { } init { }", 11, "unexpected 'init' after '}'"},
        {"R = 1; init { }", 8, "unexpected 'init' after ';'"},
        {"pass1 { } init { }", 11, "unexpected 'init' after '}'"},
        {"R = x", 6, "unexpected end of the text after 'x', expecting an operator or ';'"},
        {"R = x +;", 8, "unexpected ';' after '+', expecting a number, a name or '('"},
        {"3 = R;", 3, "unexpected '=' after '3', expecting an operator or ';'"},
        {"R = abs(;", 9, "unexpected ';' after '(', expecting ')'"},
        {"mcx86 { x }", 9, "unexpected name 'x' after '{', expecting a number"},
        {"goto;", 5, "unexpected ';' after 'goto', expecting a label"},
        {"else R = 1;", 1, "unexpected 'else'"},
        {"{ R = 1;", 9, "unexpected end of the text after ';', expecting '}'"},
        {"R = 1; }", 8, "unexpected '}' after ';'"},
    };
    for (const Case& c : cases) {
        Compiled r = compile(c.source);
        EXPECT_EQ(r.status, -1) << c.source;
        // The list carries the bare error; the explanation goes to the box and to the message's
        // detail.
        EXPECT_EQ(r.sink.errors(), std::vector<std::string>{"(1) ERROR: syntax error"}) << c.source;
        EXPECT_EQ(r.sink.boxes, std::vector<std::string>{"(1) syntax error\n" + std::string(c.detail) + "\n"})
            << c.source;
        ASSERT_EQ(r.sink.messages.size(), 1u) << c.source;
        EXPECT_EQ(r.sink.messages[0].detail, c.detail) << c.source;
        EXPECT_EQ(r.sink.messages[0].place.column, c.column) << c.source;
    }
}

// The separator goes before each item except the first, so 72 operands are joined by 71 operators.
std::string repeat(const std::string& s, int n, const std::string& separator = "") {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? separator : "") + s;
    return out;
}

// Each pair of rows sits on both sides of the limit. The stack takes 142 statements but only 71
// "&&" or commas, so one such operator weighs as much as two statements.
TEST(Parser, StackLimitOf150Entries) {
    struct Case {
        std::string source;
        bool overflows;
    } cases[] = {
        {repeat("R = x + 1;", 142), false},
        {repeat("R = x + 1;", 143), true},
        {"R = " + repeat("x", 72, " && ") + ";", false},  // 71 "&&"
        {"R = " + repeat("x", 73, " && ") + ";", true},   // 72 "&&"
        {"mcx86 {" + repeat("1", 72, ",") + "}", false},
        {"mcx86 {" + repeat("1", 73, ",") + "}", true},
    };
    for (const Case& c : cases) {
        Compiled r = compile(c.source);
        if (c.overflows) {
            // Prints the length in place of the long source; it still identifies the row, as 142
            // statements of 10 characters give 1420 and 143 give 1430.
            EXPECT_EQ(r.status, -1) << c.source.size();
            EXPECT_EQ(r.sink.errors(), std::vector<std::string>{"(1) ERROR: yacc stack overflow"});
        } else {
            EXPECT_EQ(r.status, 0) << c.source.size();
        }
    }
}

// Sums suit this test because they group to the left and do not pile up on the parse stack, so
// hundreds of operands reach the heap limit first.
TEST(Parser, TreeHeapBudget) {
    // Six node copies of 22 bytes for one simple assignment.
    EXPECT_EQ(parse("R = x + 1;").heapUsed, 132);
    // User-variable names cost their length plus one.
    EXPECT_EQ(parse("qq = 1;").heapUsed, 3 + 4 * 22);

    // A long left-leaning sum exhausts the 32768 bytes: reported once, the compile fails.
    Compiled big = compile("R = " + repeat("x", 800, "+") + ";");
    EXPECT_EQ(big.status, -1);
    // Looks at the first error alone, since others may follow; the count below makes sure that
    // this one is not repeated.
    EXPECT_EQ(big.sink.errors().front(), "(1) ERROR: Memory heap overflow!");
    int overflowReports = 0;
    for (const std::string& e : big.sink.errors()) overflowReports += e == "(1) ERROR: Memory heap overflow!";
    EXPECT_EQ(overflowReports, 1);

    // One operand costs 88 bytes and two cost 132, as in the small programs above, so each further
    // one adds 44. 740 operands then need 88 + 739 * 44 = 32604 bytes, which fits, while 800 would
    // need 35244.
    Compiled fits = compile("R = " + repeat("x", 740, "+") + ";");
    EXPECT_EQ(fits.status, 0);

    // A user-variable name that no longer fits ends the token stream the same way.
    Compiled name = compile("R = " + repeat("x", 743, "+") + "; " + std::string(40, 'n') + " = 1;");
    // By the same sum 743 operands use 32736 bytes and leave 32, too few for the 41 that a name of
    // 40 letters costs.
    EXPECT_EQ(name.status, -1);
    EXPECT_EQ(name.sink.errors(), std::vector<std::string>{"(1) ERROR: Memory heap overflow!"});
}

}  // namespace
}  // namespace tessel::testing
