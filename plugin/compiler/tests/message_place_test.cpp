// Every compile message points at its construct: line, column, the bytes the
// console underlines and the dialog selects, and the message text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/tests/compiler_test_support.h"

namespace tessel::testing {
namespace {

// Compiles small wrong or doubtful programs and compares the message each one draws with a table:
// text, explanation, line, column and the exact source bytes. The main test looks up the first
// message of the expected kind in the recording sink and, for errors, goes on to the plain error
// list, the message box and the selection made for the user. Two further tests pin the source line
// kept with a message and the line reported when the generated code grows too long. The string
// builders make the sources that go past a count limit by one.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int k = 0; k < n; ++k) out += s;
    return out;
}

std::string numbered(const std::string& before, const std::string& after, int n) {
    std::string out;
    for (int k = 0; k < n; ++k) out += before + std::to_string(k) + after;
    return out;
}

struct Case {
    std::string source;
    MessageKind kind;
    int line;
    // Counted from 1, and not always where the construct begins: for "R = r % 0;" it is 7, the
    // operator, while the bytes "r % 0" start at column 5.
    int column;
    std::string construct;  // the bytes the message is about
    std::string text;
    std::string detail;  // a syntax error's explanation
};

// Takes the first match in recorded order, or null if there is none. The pointer leads into the
// sink's own vector, so the sink must outlive it and record nothing more in the meantime.
const CompileMessage* firstOfKind(const RecordingSink& sink, MessageKind kind) {
    for (const CompileMessage& m : sink.messages)
        if (m.kind == kind) return &m;
    return nullptr;
}

// Both strings must stay above kCases, which copies them: objects at namespace scope are
// initialised in the order they are defined. The table adds a "b" to these 255 letters, and the
// message covers just the 255.
const std::string kLongName(255, 'a');
const std::string kLongLabel(32, 'L');

const Case kCases[] = {
    // The generator's errors, on the first, a middle and the last line, and in other sections.
    {"R = r % 0;\nG = g;", MessageKind::Error, 1, 7, "r % 0", "Division by constant 0 not allowed!", ""},
    {"R = r;\nR = r / 0;\nG = g;\nB = b;\nA = a;\nx = 1;", MessageKind::Error, 2, 7, "r / 0",
     "Division by constant 0 not allowed!", ""},
    {"R = r;\nG = g;\nB = b;\nR = mix(r, g);\nA = a;\nx = 1;\ny = 2;", MessageKind::Error, 4, 5, "mix(r, g)",
     "Wrong number of arguments:\nmix: 2 instead of 4!\n", ""},
    {"R = r;\nG = g;\nB = b << 256;", MessageKind::Error, 3, 7, "b << 256", "shift value too exceeds range!", ""},
    {"init {\n  q = 1;\n  q /= 0;\n}\nR = q;", MessageKind::Error, 3, 3, "q /= 0",
     "Division by constant 0 not allowed!", ""},
    {"pass1 { break; }\nR = 1;", MessageKind::Error, 1, 9, "break;", "BREAK statement outside repetitive block!", ""},
    {"R = 1;\nwhile (R) { R--; }\ncontinue;", MessageKind::Error, 3, 1, "continue;",
     "CONTINUE statement outside repetitive block!", ""},
    {"R = 1;\ngoto away;\nG = 2;", MessageKind::Error, 2, 6, "goto away;", "Label \"away\" is not defined!", ""},
    {"L: ;\n" + repeat("goto L;\n", 129), MessageKind::Error, 130, 6, "goto L;", "Too many goto's!", ""},
    {"while (1) {\n" + repeat("break;\n", 65) + "}", MessageKind::Error, 66, 1, "break;",
     "Too many break statements pending (at most 64 in one loop)!", ""},
    // The generator's warnings.
    {"R = r;\nx = 5;\nG = g;", MessageKind::Warning, 2, 1, "x",
     "Warning: Assignment to predefined variable \"x\" is a possible error cause!", ""},
    {"init { y += 2; }\nR = r;", MessageKind::Warning, 1, 8, "y",
     "Warning: Operation with result stored in predefined variable \"y\" is a possible error cause!", ""},
    {"R = r;\nG = g;\n--X;", MessageKind::Warning, 3, 3, "X",
     "Warning: Changing predefined variable \"X\" is a possible error cause!", ""},
    // The lexer's.
    {"R = r;\nG = 4294967296;", MessageKind::Warning, 2, 5, "4294967296",
     "Warning: Numeric overflow: \"4294967296\" results in 0!", ""},
    {"R = r;\n  z = 1;\nG = z;", MessageKind::Warning, 2, 3, "z",
     "Warning: Usage of Varibles \"z\" and \"c\" is a possible error cause (if used like in Filter Factory)!", ""},
    {"R = r;\n!{ssize=70000}\nG = g;", MessageKind::Error, 2, 3, "ssize=70000", "Invalid ssize value!", ""},
    {"!{fonlysel=2}\nR = r;", MessageKind::Error, 1, 3, "fonlysel=2", "Invalid value for fonlysel!", ""},
    {"R = r; !{speed=3}", MessageKind::Error, 1, 10, "speed=3", "unknown run option: speed=3", ""},
    {"R = r;\n!{ +ssize=1}", MessageKind::Error, 2, 4, "+", "Invalid options statement!", ""},
    {"R = " + kLongName + "b;", MessageKind::Error, 1, 5, kLongName, "Identifier too long", ""},
    {"R = 1;\n" + kLongLabel + ": G = 2;", MessageKind::Error, 2, 1, kLongLabel, "Label name too long(>32)!", ""},
    {"R = 1;\n" + numbered("L", ": ;\n", 17), MessageKind::Error, 18, 1, "L16", "Too many labels defined!", ""},
    {"R = 1;\n" + numbered("v", " = 1;\n", 32), MessageKind::Error, 33, 1, "v31", "Too many variables defined!", ""},
    // Syntax errors: the common mistakes, and one the parser explains by its tokens.
    {"R = r;\nR = 0.3 * r;\nG = g;", MessageKind::Error, 2, 6, "0.3", "syntax error",
     "numbers are whole numbers: write 3 * r / 10 for 0.3 * r"},
    {"R = r;\nG = g;\nB = sqrt(b);", MessageKind::Error, 3, 5, "sqrt", "syntax error",
     "unknown function 'sqrt' - the functions are listed in the manual's function page"},
    {"R = clamp(r, 0, 255);", MessageKind::Error, 1, 5, "clamp", "syntax error",
     "unknown function 'clamp' - the functions are listed in the manual's function page"},
    {"init {\n  int k = 1;\n}\nR = k;", MessageKind::Error, 2, 3, "int", "syntax error",
     "'int' is not needed: a name becomes a variable where it is first used, and every variable holds a whole "
     "number"},
    {"R = 'red';", MessageKind::Error, 1, 5, "'red'", "syntax error",
     "the language has no strings: every value is a whole number"},
    {"R = r;\nG = \"green\" + g;", MessageKind::Error, 2, 5, "\"green\"", "syntax error",
     "the language has no strings: every value is a whole number"},
    {"R = r + * g;", MessageKind::Error, 1, 9, "*", "syntax error",
     "unexpected '*' after '+', expecting a number, a name or '('"},
};

TEST(MessagePlaces, EveryMessageAtItsConstruct) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.source.substr(0, 60));
        Compiled r = compile(c.source);
        const CompileMessage* m = firstOfKind(r.sink, c.kind);
        // Ends the whole test, not just this row, because the lines below read through m.
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->text, c.text);
        EXPECT_EQ(m->detail, c.detail);
        EXPECT_EQ(m->place.line, c.line);
        EXPECT_EQ(m->place.column, c.column);
        // Has to come before the casts: a negative offset would become a huge size_t and make
        // substr throw.
        ASSERT_GE(m->place.begin, 0);
        // The place is a half-open range, so its length is end minus begin and end itself lies one
        // past the construct.
        EXPECT_EQ(
            c.source.substr(static_cast<size_t>(m->place.begin), static_cast<size_t>(m->place.end - m->place.begin)),
            c.construct);
        // A warning row is finished here; the failed status, the error list and the box are
        // expected for errors alone.
        if (c.kind != MessageKind::Error) continue;
        EXPECT_EQ(r.status, -1);
        ASSERT_FALSE(r.sink.errors().empty());
        EXPECT_EQ(r.sink.errors()[0], "(" + std::to_string(c.line) + ") ERROR: " + c.text);
        ASSERT_FALSE(r.sink.boxes.empty());
        // With a start position of 0, rfind can match only at the beginning, which makes this a
        // prefix test. A syntax error's explanation may follow the matched text.
        EXPECT_EQ(r.sink.boxes[0].rfind("(" + std::to_string(c.line) + ") " + c.text + "\n", 0), 0u);
        // The dialog selects the construct; a syntax error keeps the scan position's character.
        if (c.text == "syntax error") {
            // Here the selection is tied to the scan position, not to the construct whose place
            // was checked above, so the two may differ.
            EXPECT_EQ(r.sink.carets[0], r.state->scanOffset);
            EXPECT_EQ(r.sink.selectionEnds[0], r.state->scanOffset + 1);
        } else {
            EXPECT_EQ(r.sink.carets[0], m->place.begin);
            EXPECT_EQ(r.sink.selectionEnds[0], m->place.end);
        }
    }
}

// The line the console shows under the message is the construct's own
// line, counted by LF as the lexer counts; a lone CR breaks no line.
TEST(MessagePlaces, TheLineTextIsTheConstructsLine) {
    struct Line {
        const char* source;
        int line;
        int column;
        // Index in the source of the line's first byte: "R = r;\r\n" is 8 bytes long, so the
        // second line starts at 8.
        int lineOffset;
        const char* lineText;
    };
    // A tab counts as one column, which puts the slash of the first row at 8. The CR of a CR LF
    // pair is left out of the line text, while a lone CR appears there as a space, even at the
    // very end.
    const Line lines[] = {
        {"R = r;\r\n\tG = g / 0;\r\nB = b;", 2, 8, 8, "\tG = g / 0;"},
        {"R = r;\n\nG = g / 0;", 3, 7, 8, "G = g / 0;"},
        {"R = r;\rG = g / 0;\n", 1, 14, 0, "R = r; G = g / 0;"},
        {"R = r;\nG = g / 0;\r", 2, 7, 7, "G = g / 0; "},
    };
    for (const Line& l : lines) {
        Compiled r = compile(l.source);
        ASSERT_EQ(r.sink.messages.size(), 1u) << l.source;
        const SourcePlace& place = r.sink.messages[0].place;
        EXPECT_EQ(place.line, l.line) << l.source;
        EXPECT_EQ(place.column, l.column) << l.source;
        EXPECT_EQ(place.lineOffset, l.lineOffset) << l.source;
        EXPECT_EQ(place.lineText, l.lineText) << l.source;
    }
}

// Code that does not fit points where it ran out, not past the end: 25
// nested loops make 675 bytes, so 18 lines of them fit and the 19th does not.
TEST(MessagePlaces, CodeOverTheLimitPointsWhereItRanOut) {
    std::string nested;
    for (int i = 0; i < 25; ++i) nested += "while (x) ";
    std::string source;
    for (int line = 0; line < 20; ++line) source += nested + ";\n";
    Compiled r = compile(source);
    // Comparing the whole list also proves that the overflow is reported once, although the source
    // goes on after it.
    EXPECT_EQ(r.sink.errors(), std::vector<std::string>{"(19) ERROR: Generated code exceeds limit!"});
    ASSERT_EQ(r.sink.messages.size(), 1u);
    EXPECT_EQ(r.sink.messages[0].place.line, 19);
}

}  // namespace
}  // namespace tessel::testing
