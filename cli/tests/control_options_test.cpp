// The control options of library add and standalone: which texts each form
// takes (the label may hold commas), and what they do to a filter.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/control_options.h"

namespace tessel {
namespace {

// Runs the --slider and --check handlers over the given values.
struct Parsed {
    // Written by the handlers while parse runs.
    ControlOptions options;
    // Stays true when no row has the given name, so a misspelt option name in a test would look
    // accepted.
    bool accepted = true;
};

// Builds fresh rows for each value, so cases cannot affect one another. A lastCheck of 3 allows
// all check boxes; a standalone passes 2.
Parsed parse(const char* name, const char* value, int lastCheck = 3) {
    Parsed p;
    std::vector<Option> rows = controlOptionRows(p.options, lastCheck, 6);
    for (Option& row : rows)
        if (std::strcmp(row.name, name) == 0) {
            std::string error;
            p.accepted = row.handle(value, error);
        }
    return p;
}

// One value and what it should parse to. Label, lo and hi are compared only when described is set,
// and number only when haveValue is set.
struct SliderCase {
    const char* value;
    bool accepted;
    bool described;
    const char* label;
    long lo, hi;
    bool haveValue;
    long number;
};

TEST(ControlOptions, SliderForms) {
    // The range is read from the right, which lets "2=a,b,-5,5" keep "a,b" as its label. The
    // refused values cover a reversed range, an empty one, a bound below -32768, a label of 32
    // characters, slider 9, a missing value and a number too large.
    const SliderCase cases[] = {
        {"1=Size:,0,100", true, true, "Size:", 0, 100, false, 0},
        {"1=Size:,0,100,40", true, true, "Size:", 0, 100, true, 40},
        {"2=a,b,-5,5", true, true, "a,b", -5, 5, false, 0},
        {"2=a,b,-5,5,0", true, true, "a,b", -5, 5, true, 0},
        // A default outside the range would be no default: the label takes the first number.
        {"3=A,0,10,11", true, true, "A,0", 10, 11, false, 0},
        {"8=42", true, false, "", 0, 0, true, 42},
        {"8=-42", true, false, "", 0, 0, true, -42},
        {"1=A,5,2", false, false, "", 0, 0, false, 0},
        {"1=A,0,0", false, false, "", 0, 0, false, 0},
        {"1=A,-32769,0", false, false, "", 0, 0, false, 0},
        {"1=12345678901234567890123456789012,0,9", false, false, "", 0, 0, false, 0},
        {"9=1", false, false, "", 0, 0, false, 0},
        {"1=", false, false, "", 0, 0, false, 0},
        {"1=99999999999", false, false, "", 0, 0, false, 0},
    };
    for (const SliderCase& c : cases) {
        Parsed p = parse("--slider", c.value);
        EXPECT_EQ(p.accepted, c.accepted) << c.value;
        if (!c.accepted) continue;
        // An ASSERT, since the next line indexes the first element and must not run on an empty
        // list.
        ASSERT_EQ(p.options.sliders.size(), 1u) << c.value;
        const ControlOptions::Slider& s = p.options.sliders[0];
        EXPECT_EQ(s.described, c.described) << c.value;
        EXPECT_EQ(s.haveValue, c.haveValue) << c.value;
        if (c.described) {
            EXPECT_EQ(s.label, c.label) << c.value;
            EXPECT_EQ(s.lo, c.lo) << c.value;
            EXPECT_EQ(s.hi, c.hi) << c.value;
        }
        if (c.haveValue) {
            EXPECT_EQ(s.value, c.number) << c.value;
        }
    }
}

TEST(ControlOptions, CheckFormsAndLimit) {
    EXPECT_TRUE(parse("--check", "3=Keep").options.checks[0].described);
    // A lone 0 or 1 is a starting state, not a label.
    EXPECT_EQ(parse("--check", "2=1").options.checks[0].value, 1);
    EXPECT_EQ(parse("--check", "2=0").options.checks[0].value, 0);
    EXPECT_FALSE(parse("--check", "3=Keep", 2).accepted);  // a standalone shows two
    EXPECT_FALSE(parse("--check", "4=x").accepted);
}

TEST(ControlOptions, LabelsShowOnlyTheNamedControlsAndValuesAreClamped) {
    auto filter = std::make_unique<FilterState>();
    resetDefinition(filter->definition, filter->customCoordinates);
    // Slider 3 starts out shown, so the test can see that naming another slider with a label hides
    // it.
    filter->definition.controls[2].enabled = 1;
    ControlOptions o;
    std::vector<Option> rows = controlOptionRows(o, 3, 6);
    std::string error;
    // rows[0] is --slider and rows[1] is --check, so this test depends on the order of the rows.
    // Slider numbers start at 1 and controls at 0: slider 2 is controls[1].
    rows[0].handle("2=Wide:,-50,50", error);
    rows[0].handle("2=80", error);  // after the range it lies outside
    rows[0].handle("4=-3", error);  // outside the default 0..255
    rows[1].handle("1=1", error);
    applyControlOptions(o, *filter, "test");
    const FilterDefinition& def = filter->definition;
    EXPECT_EQ(def.controls[0].enabled, 0);
    EXPECT_EQ(def.controls[1].enabled, 1);
    EXPECT_EQ(def.controls[2].enabled, 0);
    EXPECT_STREQ(def.controls[1].label, "Wide:");
    // 80 is brought down to 50, the top of -50 to 50, both in the stored default and in the
    // current setting.
    EXPECT_EQ(def.defaultValues[1], 50);
    EXPECT_EQ(filter->settings.ControlValues[1], 50);
    // Slider 4 was given no range, so -3 is raised to 0, the bottom of 0 to 255.
    EXPECT_EQ(def.defaultValues[3], 0);
    EXPECT_EQ(filter->settings.ControlValues[checkBoxSlot(1)], 1);
    EXPECT_EQ(def.controls[checkBoxSlot(1)].enabled, 0);  // a value names no control to show
}

}  // namespace
}  // namespace tessel
