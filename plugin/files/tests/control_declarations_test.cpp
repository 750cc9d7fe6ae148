/*
 * Tests the controls block that a filter's source can hold in its leading comments, from text to
 * definition and back. The reading tests pass source text to readControlDeclarations and compare
 * the parsed controls and the problems with their line numbers. The writing tests put a block into
 * a source with replaceControlDeclarations, and one of them reads it back and compares the
 * controls. The last tests cover which controls a filter's code reads, and how declared and read
 * controls together set up a new filter and its starting values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "files/control_declarations.h"
#include "files/control_reads.h"

namespace tessel {
namespace {

// For tests that look at the problems alone; the parsed controls are dropped.
std::vector<DeclarationProblem> problemsOf(const std::string& source) {
    std::vector<DeclarationProblem> problems;
    readControlDeclarations(source.c_str(), problems);
    return problems;
}

TEST(ControlDeclarations, ReadsEveryKind) {
    // Takes in the variations a block may have: text before it, CRLF line ends, extra spaces, an
    // empty comment line, escaped quotes and a selector spread over two lines.
    const char* source =
        "// Demo: a header line before the block\r\n"
        "\r\n"
        "// controls\r\n"
        "// slider 1 \"Strength:\" 0..1000 = 300\r\n"
        "//   slider 3 \"Say \\\"hi\\\"\" -50..50 = -10:20\r\n"
        "//\r\n"
        "// slider 8 \"No default\" 1..2\r\n"
        "// check 2 \"Tint\" = on\r\n"
        "// check 3 \"Plain\"\r\n"
        "// selector \"Red\" \"Green\"\r\n"
        "// selector \"Blue\" = 2\r\n"
        "// colours 2\r\n"
        "// colour 2 = #FF8001\r\n"
        "// coordinates 3\r\n"
        "// point 3 = 120,80\r\n"
        "// end controls\r\n"
        "R = ctl(0);\r\n";
    std::vector<DeclarationProblem> problems;
    ControlDeclarations d = readControlDeclarations(source, problems);
    // The message is built only when the check fails, so problems[0] is not touched while the list
    // is empty.
    EXPECT_TRUE(problems.empty()) << problems[0].text;
    ASSERT_TRUE(d.present);
    // Declarations count from 1 and the arrays from 0, so slider 1 is sliders[0].
    EXPECT_TRUE(d.sliders[0].declared);
    EXPECT_EQ(d.sliders[0].label, "Strength:");
    EXPECT_EQ(d.sliders[0].lo, 0);
    EXPECT_EQ(d.sliders[0].hi, 1000);
    EXPECT_EQ(d.sliders[0].defaultValue, 300);
    EXPECT_EQ(d.sliders[0].span, 0);
    EXPECT_FALSE(d.sliders[1].declared);
    EXPECT_EQ(d.sliders[2].label, "Say \"hi\"");
    EXPECT_EQ(d.sliders[2].lo, -50);
    EXPECT_EQ(d.sliders[2].defaultValue, -10);
    // A default pair is kept as its first value and a distance: -10:20 gives -10 and 20 - (-10) =
    // 30. A single default, as in slider 1, has span 0.
    EXPECT_EQ(d.sliders[2].span, 30);
    // Slider 8 has a range but no '=', which must stay distinct from any real default.
    EXPECT_EQ(d.sliders[7].defaultValue, kNoDefault);
    EXPECT_FALSE(d.checks[0].declared);
    EXPECT_TRUE(d.checks[1].on);
    EXPECT_TRUE(d.checks[2].declared);
    EXPECT_FALSE(d.checks[2].on);
    // Both selector lines add to one list, each entry closed by CRLF. The index after '=' counts
    // from 0 over the whole list, so 2 is Blue.
    EXPECT_EQ(d.selectorText, "Red\r\nGreen\r\nBlue\r\n");
    EXPECT_EQ(d.selected, 2);
    EXPECT_EQ(d.colourCount, 2);
    EXPECT_TRUE(d.colourDeclared[1]);
    // Red comes first in the text but sits in the lowest byte here: FF, 80, 01 becomes 0x0180FF.
    EXPECT_EQ(d.colours[1], 0x0180FFu);  // 0x00BBGGRR
    EXPECT_EQ(d.coordinateCount, 3);
    EXPECT_EQ(d.points[2].x, 120);
    EXPECT_EQ(d.points[2].y, 80);
}

struct NoBlockCase {
    const char* label;
    const char* source;
};

TEST(ControlDeclarations, OnlyLeadingCommentsHoldTheBlock) {
    // None of these has a block, and that is no mistake in the source, so no problem may be
    // reported either.
    const NoBlockCase cases[] = {
        {"empty", ""},
        {"code first", "R = 0;\n// controls\n// slider 1 \"A\" 0..9\n// end controls\n"},
        {"block comment first", "/* x */\n// controls\n// end controls\n"},
        {"a word after controls", "// controls of mine\n// slider 1 \"A\" 0..9\n"},
        {"inside a block comment", "/*\n// controls\n*/\n"},
    };
    for (const NoBlockCase& c : cases) {
        std::vector<DeclarationProblem> problems;
        ControlDeclarations d = readControlDeclarations(c.source, problems);
        EXPECT_FALSE(d.present) << c.label;
        EXPECT_TRUE(problems.empty()) << c.label;
    }
}

struct BadLineCase {
    const char* line;
    const char* expected;
};

TEST(ControlDeclarations, BadLinesAreNamedWithTheirLineAndTheRestCounts) {
    // Each line breaks one rule, many of them just past a limit: slider 0 and 9 around 1 to 8, a
    // label of 32 characters where 31 fit, a range end one beyond 16 bits.
    const BadLineCase cases[] = {
        {"sliders 1 \"A\" 0..9",
         "unknown declaration 'sliders 1 \"A\" 0..9' (slider, check, selector, colours, colour, coordinates, point)"},
        {"slider 0 \"A\" 0..9", "slider wants a number from 1 to 8"},
        {"slider 9 \"A\" 0..9", "slider wants a number from 1 to 8"},
        {"slider 1 A 0..9", "slider 1 needs a label in double quotes"},
        {"slider 1 \"A 0..9", "the label of slider 1 lacks its closing quote"},
        {"slider 1 \"12345678901234567890123456789012\" 0..9", "the label of slider 1 is longer than 31 characters"},
        {"slider 1 \"A\" 0-9", "slider 1 needs a range LO..HI"},
        {"slider 1 \"A\" 9..9", "the range of slider 1 must be -32768..32767 with LO below HI"},
        {"slider 1 \"A\" -32769..0", "the range of slider 1 must be -32768..32767 with LO below HI"},
        {"slider 1 \"A\" 0..32768", "the range of slider 1 must be -32768..32767 with LO below HI"},
        {"slider 1 \"A\" 0..9 =", "slider 1 wants a default after '='"},
        {"slider 1 \"A\" 0..9 = 10", "the default 10 of slider 1 is outside its range 0..9"},
        {"slider 1 \"A\" 0..9 = -1", "the default -1 of slider 1 is outside its range 0..9"},
        {"slider 1 \"A\" 0..9 = 2:10", "the default 10 of slider 1 is outside its range 0..9"},
        {"slider 1 \"A\" 0..9 = 2:", "slider 1 wants a number after ':'"},
        {"slider 1 \"A\" 0..9 = 2 x", "unexpected 'x' after the slider"},
        {"slider 2 \"B\" 0..9", "slider 2 is declared twice"},
        {"check 4 \"A\"", "check wants a number from 1 to 3"},
        {"check 1 \"A\" = yes", "check box 1 starts 'on' or 'off'"},
        {"selector \"\"", "a selector entry holds 1 to 127 characters"},
        {"selector \"A\" = x", "the selector wants an entry's index (from 0) after '='"},
        {"colours 7", "colours wants a number from 0 to 6"},
        {"coordinates -1", "coordinates wants a number from 0 to 6"},
        {"colour 1 #FF0000", "colour 1 wants '= #RRGGBB'"},
        {"colour 1 = #FF00", "colour 1 wants '= #RRGGBB'"},
        {"point 7 = 1,2", "point wants a number from 1 to 6"},
        {"point 1 = 1;2", "point 1 wants '= X,Y' with X and Y from 0 to 32767"},
    };
    for (const BadLineCase& c : cases) {
        // The tested line is always the fourth, between a good slider 2 above and a good check box
        // below, which show that reading goes on after a problem.
        std::string source = std::string("// Header\n// controls\n// slider 2 \"B\" 0..9 = 4\n// ") + c.line +
                             "\n// check 1 \"After\"\n// end controls\nR = 0;\n";
        std::vector<DeclarationProblem> problems;
        ControlDeclarations d = readControlDeclarations(source.c_str(), problems);
        // Asserted, not expected, because the lines below index problems[0].
        ASSERT_EQ(problems.size(), 1u) << c.line;
        EXPECT_EQ(problems[0].line, 4) << c.line;
        EXPECT_EQ(problems[0].text, c.expected) << c.line;
        // The good lines around it still count, and the bad one changed nothing.
        EXPECT_EQ(d.sliders[1].defaultValue, 4) << c.line;
        EXPECT_TRUE(d.checks[0].declared) << c.line;
        // Many of the bad lines are for slider 1, which must stay undeclared. In the case that
        // declares slider 2 twice, the first declaration's default of 4 must hold.
        EXPECT_FALSE(d.sliders[0].declared) << c.line;
    }
}

TEST(ControlDeclarations, AMissingEndIsReportedAtTheBlocksStart) {
    // The closing words stand behind code on their line, so they do not end the block. The text
    // starts with an empty line, which puts the block's first line at 2.
    auto problems = problemsOf("\n// controls\n// slider 1 \"A\" 0..9\nR = 0; // end controls\n");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].line, 2);
    EXPECT_EQ(problems[0].text, "the controls block has no '// end controls' line");
}

TEST(ControlDeclarations, SelectorTextIsLimited) {
    std::string source = "// controls\n";
    std::string entry(100, 'e');
    for (int k = 0; k < 6; ++k) source += "// selector \"" + entry + "\"\n";
    source += "// end controls\n";
    auto problems = problemsOf(source);
    ASSERT_EQ(problems.size(), 1u);  // five entries take 510 characters, the sixth overflows
    EXPECT_EQ(problems[0].line, 7);
    EXPECT_EQ(problems[0].text, "the selector entries hold more than 511 characters");
}

// A definition with controls of every kind written and read again gives the
// same controls.
TEST(ControlDeclarations, WrittenBlockReadsBackTheSameControls) {
    auto def = std::make_unique<FilterDefinition>();
    CoordinatePair points[kCoordinateCount];
    resetDefinition(*def, points);
    std::strcpy(def->sourceText, "R = r;\n");
    // Fills one slider slot; k counts from 0, so slot(1, ...) is slider 2.
    auto slot = [&](int k, const char* label, int32_t lo, int32_t hi, int32_t value, int32_t span) {
        std::strcpy(def->controls[k].label, label);
        def->controls[k].enabled = 1;
        def->controls[k].lo = lo;
        def->controls[k].hi = hi;
        def->defaultValues[k] = value;
        def->defaultSpans[k] = span;
    };
    def->controls[0].enabled = 0;
    // The quote and the backslash must be escaped when written and restored when read, and the
    // range takes both 16-bit ends.
    slot(1, "Quote \" and \\ back", -32768, 32767, -32768, 0);
    // A value of 10 with span 50 stands for the pair 10:60.
    slot(4, "Random:", 0, 100, 10, 50);
    slot(7, "None", 5, 6, kNoDefault, 0);
    std::strcpy(def->controls[checkBoxSlot(2)].label, "Second");
    def->controls[checkBoxSlot(1)].enabled = 0;
    def->controls[checkBoxSlot(3)].enabled = 0;
    def->controls[kSelectorSlot].enabled = 1;
    // Leading spaces, an empty line and a last line without an end are put in on purpose; the
    // check on selectorText below shows what becomes of them.
    std::strcpy(def->selectorText, "One\r\n  Two\r\n\r\nThree");
    def->colourCount = 0;
    def->coordinateCount = 4;

    // The block must read back the same with either line end.
    for (const char* eol : {"\n", "\r\n"}) {
        std::string block = writeControlDeclarations(*def, eol);
        std::string source = replaceControlDeclarations(def->sourceText, block);
        // The source had no block, so the new one goes in front and the text after it is
        // unchanged.
        EXPECT_EQ(source, block + "R = r;\n");
        std::vector<DeclarationProblem> problems;
        ControlDeclarations d = readControlDeclarations(source.c_str(), problems);
        EXPECT_TRUE(problems.empty()) << block;

        auto back = std::make_unique<FilterDefinition>();
        std::strcpy(back->sourceText, source.c_str());
        setControlsFromSource(*back, points, d);
        // Sliders hold slots 0 to 7 and are the only ones compared by range and default below; the
        // other slots are compared by label and enabled flag.
        for (int k : {0, 1, 2, 3, 4, 5, 6, 7, 10, 13, 14, 15}) {
            EXPECT_STREQ(back->controls[k].label, def->controls[k].label) << k;
            EXPECT_EQ(back->controls[k].enabled, def->controls[k].enabled) << k;
            if (k < kSliderCount) {
                EXPECT_EQ(back->controls[k].lo, def->controls[k].lo) << k;
                EXPECT_EQ(back->controls[k].hi, def->controls[k].hi) << k;
                EXPECT_EQ(back->defaultValues[k], def->defaultValues[k]) << k;
                EXPECT_EQ(back->defaultSpans[k], def->defaultSpans[k]) << k;
            }
        }
        // Reading back gives the entries in tidy form: spaces trimmed, the empty line gone and
        // each entry closed by CRLF.
        EXPECT_STREQ(back->selectorText, "One\r\nTwo\r\nThree\r\n");
        EXPECT_EQ(back->colourCount, 0);
        EXPECT_EQ(back->coordinateCount, 4);
    }
}

TEST(ControlDeclarations, ReplacingKeepsTheRestOfTheText) {
    const std::string block = "// controls\n// check 1 \"New\"\n// end controls\n";
    // In turn: a block below a heading is replaced where it stands; a source without one gets it
    // in front; a block with no end line is replaced up to the code; a block at the very end of
    // the text gains the new block's line end.
    struct Case {
        const char* before;
        const char* after;
    } cases[] = {
        {"// Head\n// controls\n// slider 1 \"Old\" 0..9\n// end controls\nR = 0;\n",
         "// Head\n// controls\n// check 1 \"New\"\n// end controls\nR = 0;\n"},
        {"R = 0;", "// controls\n// check 1 \"New\"\n// end controls\nR = 0;"},
        {"// controls\n// slider 1 \"Old\" 0..9\nR = 0;\n",
         "// controls\n// check 1 \"New\"\n// end controls\nR = 0;\n"},
        {"// controls\n// end controls", "// controls\n// check 1 \"New\"\n// end controls\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(replaceControlDeclarations(c.before, block), c.after) << c.before;
}

struct ReadCase {
    const char* source;
    const char* sliders;  // '1' for each slider read
    const char* checks;
    bool selector;
};

TEST(ControlReads, FindsWhatTheCodeReads) {
    // A plain number as argument marks one control, while a variable or a sum such as 1 + 1 marks
    // them all. Comments, numbers out of range and longer names such as xctl mark nothing.
    const ReadCase cases[] = {
        {"R = ctl(0) + val(3, 0, 9);", "10010000", "000", false},
        {"R = ctl ( 1 ) ; G = chk(2) + sel(0);", "01000000", "001", true},
        {"R = ctl(k);", "11111111", "000", false},
        {"R = ctl(1 + 1);", "11111111", "000", false},
        {"R = chk(i);", "00000000", "111", false},
        {"// ctl(4)\n/* chk(0) sel(0) */ R = r;", "00000000", "000", false},
        {"R = ctl(9) + xctl(2) + ctlx(3);", "00000000", "000", false},
        {"R = ctl(/* the strength */ 5);", "00000100", "000", false},
    };
    for (const ReadCase& c : cases) {
        ControlReads reads = controlsReadBy(c.source);
        std::string sliders, checks;
        // Gives one digit per control, so a mismatch shows at a glance which one is wrong.
        for (bool b : reads.sliders) sliders += b ? '1' : '0';
        for (bool b : reads.checks) checks += b ? '1' : '0';
        EXPECT_EQ(sliders, c.sliders) << c.source;
        EXPECT_EQ(checks, c.checks) << c.source;
        EXPECT_EQ(reads.selector, c.selector) << c.source;
    }
}

TEST(ControlDeclarations, ANewFilterEnablesWhatIsReadOrDeclared) {
    auto def = std::make_unique<FilterDefinition>();
    CoordinatePair points[kCoordinateCount];
    // Slider 4 is only declared, while slider 2 and check box 1 are only read, by ctl(1) and
    // chk(0). Either one is enough to enable a control.
    std::strcpy(def->sourceText, "// controls\n// slider 4 \"Four\" 0..9 = 3\n// end controls\nR = ctl(1) + chk(0);\n");
    std::vector<DeclarationProblem> problems;
    setControlsFromSource(*def, points, readControlDeclarations(def->sourceText, problems));
    std::string enabled;
    // The order puts the eight sliders first, then 15, 14, 13, so that check box 1 leads its
    // group, as the 1 in "100" shows.
    for (int k : {0, 1, 2, 3, 4, 5, 6, 7, 15, 14, 13, 10}) enabled += def->controls[k].enabled ? '1' : '0';
    EXPECT_EQ(enabled,
              "01010000"
              "100"
              "0");
    // A slider that is read but not declared gets a label made from its number, counted from 1.
    EXPECT_STREQ(def->controls[1].label, "Slider 2:");
    EXPECT_EQ(def->controls[3].hi, 9);

    // The declared values a run starts from.
    auto state = std::make_unique<FilterState>();
    std::strcpy(state->definition.sourceText,
                "// controls\n// slider 1 \"A\" 0..100 = 40\n// check 2 \"B\" = on\n// selector \"x\" \"y\" = 1\n"
                "// colour 3 = #010203\n// point 2 = 5,6\n// end controls\n");
    ControlDeclarations d = readControlDeclarations(state->definition.sourceText, problems);
    // The definition is set up first, then applyDeclaredValues fills in the starting values from
    // the same parsed declarations.
    setControlsFromSource(state->definition, state->customCoordinates, d);
    SharedRandom random;
    applyDeclaredValues(d, *state, random);
    // Slider 1 has a single default and no pair, so the value expected is exactly 40.
    EXPECT_EQ(state->settings.ControlValues[0], 40);
    EXPECT_EQ(state->settings.ControlValues[checkBoxSlot(2)], 1);
    EXPECT_EQ(state->settings.ControlValues[kSelectorSlot], 1);
    // #010203 has blue 03 in the highest of the three bytes, hence 0x030201.
    EXPECT_EQ(state->settings.colours[2], 0x030201u);
    EXPECT_EQ(state->customCoordinates[1].x, 5);
    EXPECT_EQ(state->customCoordinates[1].y, 6);
    EXPECT_TRUE(problems.empty());
}

}  // namespace
}  // namespace tessel
