// The compiler options' OK checks, in their order and with their messages,
// and the texts the fields show again for what was stored.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "ui/options_logic.h"

namespace tessel {
namespace {

// A definition as a new filter has it: sliders 0..255, no defaults.
std::unique_ptr<FilterDefinition> newDefinition() {
    auto def = std::make_unique<FilterDefinition>();
    for (int k = 0; k < kSliderCount; ++k) {
        // These labels have no colon, which tells them apart from the "Slider 3:" that
        // applyOptions puts in for an empty label.
        std::snprintf(def->controls[k].label, sizeof def->controls[k].label, "Slider %d", k + 1);
        def->controls[k].hi = 255;
    }
    return def;
}

// Every case starts from a fresh definition and edits its own fields, so the message returned
// belongs to that edit. An empty message means applyOptions accepted the fields.
TEST(OptionsChecks, EachCheckWithItsMessage) {
    struct Case {
        const char* what;
        std::function<void(OptionsFields&)> edit;
        const char* message;
    };
    const Case cases[] = {
        {"storage 255", [](OptionsFields& f) { f.storage = "255"; }, kStorageRangeMessage},
        {"storage 256", [](OptionsFields& f) { f.storage = "256"; }, ""},
        {"storage 65535", [](OptionsFields& f) { f.storage = "65535"; }, ""},
        {"storage 65536", [](OptionsFields& f) { f.storage = "65536"; }, kStorageRangeMessage},
        {"storage not a number", [](OptionsFields& f) { f.storage = "lots"; }, kStorageRangeMessage},
        {"range 0..0", [](OptionsFields& f) { f.sliders[2].hi = "0"; }, kSliderRangeMessage},
        {"range -32768..32767",
         [](OptionsFields& f) {
             // Both ends of the signed 16-bit range are accepted; one below it, as in the next
             // case, is refused.
             f.sliders[7].lo = "-32768";
             f.sliders[7].hi = "32767";
         },
         ""},
        {"range below -32768", [](OptionsFields& f) { f.sliders[0].lo = "-32769"; }, kSliderRangeMessage},
        {"a disabled row is checked too",
         [](OptionsFields& f) {
             f.sliders[5].enabled = false;
             f.sliders[5].hi = "x";
         },
         kNumericInputMessage},
        {"empty lo", [](OptionsFields& f) { f.sliders[1].lo = ""; }, kNumericInputMessage},
        {"colours 7", [](OptionsFields& f) { f.colourCount = "7"; }, kColourCountMessage},
        {"colours -1", [](OptionsFields& f) { f.colourCount = "-1"; }, kColourCountMessage},
        {"default 10:300", [](OptionsFields& f) { f.sliders[0].defaultText = "10:300"; }, kDefaultRangeMessage},
        {"default 300 alone", [](OptionsFields& f) { f.sliders[0].defaultText = "300"; }, ""},
        {"coordinates 7", [](OptionsFields& f) { f.coordinateCount = "7"; }, kCoordinateCountMessage},
        {"coordinates empty", [](OptionsFields& f) { f.coordinateCount = ""; }, kCoordinateCountMessage},
    };
    for (const Case& c : cases) {
        auto def = newDefinition();
        OptionsFields fields = optionsFromDefinition(*def);
        c.edit(fields);
        EXPECT_EQ(applyOptions(fields, *def), c.message) << c.what;
    }
}

TEST(OptionsChecks, DefaultsAndLabelsComeBackAsTheyWereTyped) {
    auto def = newDefinition();
    def->runOptions = 0x00030010;  // storage 16 shows as 256; the option bits stay
    OptionsFields fields = optionsFromDefinition(*def);
    EXPECT_EQ(fields.storage, "256");
    EXPECT_EQ(fields.sliders[0].defaultText, "0");
    // A default of two numbers is stored as its start and its span: 10:20 gives 10 and 20 - 10 =
    // 10.
    fields.sliders[0].defaultText = "10:20";
    fields.sliders[1].defaultText = "300";
    // Blanks alone count as no default and are stored as kNoDefault, which shows again as an empty
    // field.
    fields.sliders[2].defaultText = "  ";
    fields.sliders[2].label = "";
    fields.sliders[3].defaultText = "-5 : 7";  // the colon must follow the first number
    fields.checks[0].label = "Mirror";
    fields.selectorText = "One\r\nTwo\r\nThree";
    fields.selectorEnabled = true;
    ASSERT_EQ(applyOptions(fields, *def), "");
    // Storage 256 is 0x0100 in the low half; the 0x0003 above it is carried over from the earlier
    // runOptions.
    EXPECT_EQ(def->runOptions, 0x00030100u);
    EXPECT_EQ(def->defaultValues[0], 10);
    EXPECT_EQ(def->defaultSpans[0], 10);
    // A single number is not held to the slider's range: 300 is stored though hi is 255, while
    // 10:300 is refused.
    EXPECT_EQ(def->defaultValues[1], 300);
    EXPECT_EQ(def->defaultValues[2], kNoDefault);
    EXPECT_EQ(def->defaultValues[3], -5);
    EXPECT_EQ(def->defaultSpans[3], 0);
    // An emptied label is replaced by a numbered one, counted from 1, so index 2 becomes 3.
    EXPECT_STREQ(def->controls[2].label, "Slider 3:");
    // The first check box's label lives in control slot 15, not among the sliders.
    EXPECT_STREQ(def->controls[15].label, "Mirror");
    EXPECT_EQ(def->controls[kSelectorSlot].enabled, 1);
    EXPECT_STREQ(def->selectorText, "One\r\nTwo\r\nThree");

    // Reading the definition back must give the typed form, so the span is added to the start
    // again: 10 + 10 shows as 10:20.
    OptionsFields again = optionsFromDefinition(*def);
    EXPECT_EQ(again.sliders[0].defaultText, "10:20");
    EXPECT_EQ(again.sliders[1].defaultText, "300");
    EXPECT_EQ(again.sliders[2].defaultText, "");
    EXPECT_EQ(again.sliders[2].label, "Slider 3:");
    EXPECT_EQ(again.checks[0].label, "Mirror");
}

// applyOptions stores while it checks and does not roll back. The second slider's 10:300 stops it,
// so storage, colour count and the first slider are already new, while the third slider and the
// coordinate count keep their old values.
TEST(OptionsChecks, AFailureKeepsWhatWasStoredBeforeIt) {
    auto def = newDefinition();
    OptionsFields fields = optionsFromDefinition(*def);
    fields.storage = "1000";
    fields.colourCount = "2";
    fields.sliders[0].label = "First";
    fields.sliders[0].defaultText = "1:2";
    fields.sliders[1].label = "Second";
    fields.sliders[1].defaultText = "10:300";
    fields.sliders[2].label = "Third";
    fields.coordinateCount = "4";
    EXPECT_EQ(applyOptions(fields, *def), kDefaultRangeMessage);
    EXPECT_EQ(def->runOptions & kStorageSizeMask, 1000u);
    EXPECT_EQ(def->colourCount, 2);
    EXPECT_EQ(def->defaultSpans[0], 1);
    EXPECT_STREQ(def->controls[1].label, "Second") << "the failing row's label is stored before its default";
    EXPECT_STREQ(def->controls[2].label, "Slider 3") << "rows after it are not";
    EXPECT_EQ(def->coordinateCount, 1);
}

// Overlong text is cut and not refused: applyOptions still returns the empty message, with 40
// label characters cut to 31, 600 of selector text to 511 and 300 of background path to 255.
TEST(OptionsChecks, LongTextsAreCutToTheirFields) {
    auto def = newDefinition();
    OptionsFields fields = optionsFromDefinition(*def);
    fields.sliders[0].label = std::string(40, 'L');
    fields.selectorText = std::string(600, 's');
    fields.background = std::string(300, 'b');
    ASSERT_EQ(applyOptions(fields, *def), "");
    EXPECT_EQ(std::strlen(def->controls[0].label), 31u);
    EXPECT_EQ(std::strlen(def->selectorText), 511u);
    EXPECT_EQ(std::strlen(def->backgroundPath), 255u);
}

}  // namespace
}  // namespace tessel
