#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "files/filter_factory.h"
#include "files/tests/test_support.h"

namespace tessel {
namespace {

using namespace tessel::testing;

constexpr const char* kNames = "!{fonlysel=1}\r\nR=255-r;\r\nG=g;\r\nB=b;\r\nA=255;\r\n";
constexpr const char* kSliders =
    "!{fonlysel=1}\r\n// Filter Factory sliders: ctl(0)=0 ctl(1)=255 ctl(2)=255 ctl(3)=0 ctl(4)=17 ctl(5)=99\r\n"
    "R=ctl(1)-ctl(0);\r\nG=ctl(4);\r\nB=val(5,0,255)+ctl(3);\r\nA=ctl(2);\r\n";

TEST(FilterFactory, FilesConvertAsShown) {
    const struct {
        const char* file;
        int result;
        const char* source;
    } cases[] = {
        {"example_join.afs", 0, "!{fonlysel=1}\r\nR=r+1;\r\nG=1+1;\r\nB=b\r\nb+2;\r\nA=a;\r\n"},
        {"example_names.afs", 0, "!{fonlysel=1}\r\nR=r+r;\r\nG=g*255/2;\r\nB=cnv_b(0,1,2,3,4)+255;\r\nA=a;\r\n"},
        {"names_cr.afs", 0, kNames},
        {"names_crlf.afs", 0, kNames},
        {"names_lf.afs", 0, kNames},
        {"sliders_cr.afs", 0, kSliders},
        {"sliders_crlf.afs", 0, kSliders},
        {"sliders_lf.afs", 0, kSliders},
        {"names_everywhere.afs", 0, "!{fonlysel=1}\r\nR=r;\r\nG=255-g;\r\nB=2*0+b\r\n+2-2;\r\nA=255;\r\n"},
        {"cut_after_sliders.afs", 0, "!{fonlysel=1}\r\nR=;\r\nG=;\r\nB=;\r\nA=;\r\n"},
        {"cut_in_sliders.afs", 2, ""},
        {"short_header.afs", 2, ""},
        {"module_1.08.tsm", 2, ""},
    };
    for (const auto& c : cases) {
        auto def = std::make_unique<FilterDefinition>();
        std::strcpy(def->sourceText, "old");
        EXPECT_EQ(ConvertFilterFactory(*def, fixture(c.file).c_str()), c.result) << c.file;
        EXPECT_STREQ(def->sourceText, c.source) << c.file;
    }
    auto def = std::make_unique<FilterDefinition>();
    std::strcpy(def->sourceText, "old");
    EXPECT_EQ(ConvertFilterFactory(*def, "/no/such.afs"), 1);
    EXPECT_STREQ(def->sourceText, "old");
}

TEST(FilterFactory, NamesAndEscapes) {
    const std::string header = "%RGB-1.0\r0\r0\r0\r0\r0\r0\r0\r0\r";
    const struct {
        std::string expressions;  // after the header, as in the file
        const char* source;
    } cases[] = {
        // Names are whole identifiers: ca and zz stay, z at the end of the data counts.
        {"ca+z+1\r\rzz+C+1\r\rI+U+V+1\r\rz", "R=ca+0+1;\r\nG=zz+255+1;\r\nB=255+255+255+1;\r\nA=3;\r\n"},
        // A name right before the CR that ends its channel is translated too.
        {"1+z\r\rc\r\rR\r\rcnv", "R=1+0;\r\nG=g;\r\nB=255;\r\nA=cnv_a;\r\n"},
        {"255-c\r\rc\r\rb\r\rC\r\r", "R=255-r;\r\nG=g;\r\nB=b;\r\nA=255;\r\n"},
        // The byte after \r is taken as it is, even a CR.
        {"1\\r\r\r2\r\r3\r\r4", "R=1\r\n\r2;\r\nG=3;\r\nB=4;\r\nA=;\r\n"},
        // A single line break joins two lines.
        {"r+\rg\r\rb\r\ra\r\rx", "R=r+g;\r\nG=b;\r\nB=a;\r\nA=x;\r\n"},
    };
    for (const auto& c : cases) {
        std::string text = header + c.expressions;
        auto def = std::make_unique<FilterDefinition>();
        ASSERT_EQ(convertFilterFactoryBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size(), *def), 0);
        EXPECT_EQ(std::string(def->sourceText), std::string("!{fonlysel=1}\r\n") + c.source) << c.expressions;
    }
}

// The same file with CR, CR LF and LF line ends, and line ends mixed.
TEST(FilterFactory, LineEndsAreAlike) {
    const char* const files[] = {
        "%RGB-1.0\r1\r2\r3\r4\r5\r6\r7\r8\rct\rl(0)+c\r\rz\r\rb\r\rC\r\r",
        "%RGB-1.0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\nct\r\nl(0)+c\r\n\r\nz\r\n\r\nb\r\n\r\nC\r\n\r\n",
        "%RGB-1.0\n1\n2\n3\n4\n5\n6\n7\n8\nct\nl(0)+c\n\nz\n\nb\n\nC\n\n",
        "%RGB-1.0\r\n1\n2\r3\r\n4\n5\r6\n7\r\n8\nct\r\nl(0)+c\n\r\nz\r\rb\n\nC\r\n\r\n",
    };
    for (const char* file : files) {
        auto def = std::make_unique<FilterDefinition>();
        ASSERT_EQ(convertFilterFactoryBytes(reinterpret_cast<const uint8_t*>(file), std::strlen(file), *def), 0)
            << file;
        EXPECT_STREQ(
            def->sourceText,
            "!{fonlysel=1}\r\n// Filter Factory sliders: ctl(0)=1\r\nR=ctl(0)+r;\r\nG=1;\r\nB=b;\r\nA=255;\r\n")
            << file;
    }
}

// Each slider line's value, and which sliders count as read.
TEST(FilterFactory, SlidersReadTakeTheFileValues) {
    const struct {
        const char* values;  // the eight slider lines
        const char* expressions;
        const char* comment;  // "" when none is written
        int32_t value[kSliderCount];
        bool read[kSliderCount];
    } cases[] = {
        // Nothing read: no comment, whatever the values.
        {"9\r0\r255\r7\r0\r0\r0\r0\r", "r\r\rg\r\rb\r\ra", "", {9, 0, 255, 7, 0, 0, 0, 0}, {}},
        // 0, 255, out of range on either side, blanks, no number at all.
        {"0\r255\r300\r-4\r 17\rx\r12ab\r99999999999\r",
         "ctl(0)+ctl( 1 )\r\rval(2,0,100)+val (3, 0, 9)\r\rctl(4)+ctl(5)+ctl(6)\r\rctl(7)",
         "// Filter Factory sliders: ctl(0)=0 ctl(1)=255 ctl(2)=255 ctl(3)=0 ctl(4)=17 ctl(5)=0 ctl(6)=12 "
         "ctl(7)=255\r\n",
         {0, 255, 255, 0, 17, 0, 12, 255},
         {true, true, true, true, true, true, true, true}},
        // A literal past 7 reads none; an index that is not a literal may read any.
        {"1\r2\r3\r4\r5\r6\r7\r8\r",
         "ctl(8)+val(9,0,1)\r\rctl(3)\r\rb\r\ra",
         "// Filter Factory sliders: ctl(3)=4\r\n",
         {1, 2, 3, 4, 5, 6, 7, 8},
         {false, false, false, true}},
        {"1\r2\r3\r4\r5\r6\r7\r8\r",
         "ctl(z+1)\r\rg\r\rb\r\ra",
         "// Filter Factory sliders: ctl(0)=1 ctl(1)=2 ctl(2)=3 ctl(3)=4 ctl(4)=5 ctl(5)=6 ctl(6)=7 ctl(7)=8\r\n",
         {1, 2, 3, 4, 5, 6, 7, 8},
         {true, true, true, true, true, true, true, true}},
        // A name that merely starts like ctl is no call.
        {"1\r2\r3\r4\r5\r6\r7\r8\r", "ctl2(0)+xctl(1)\r\rg\r\rb\r\ra", "", {1, 2, 3, 4, 5, 6, 7, 8}, {}},
    };
    for (const auto& c : cases) {
        std::string text = std::string("%RGB-1.0\r") + c.values + c.expressions;
        auto def = std::make_unique<FilterDefinition>();
        def->controls[6] = {"Kept", 0, -10, 10};
        def->defaultValues[6] = 3;
        FilterFactorySliders sliders;
        ASSERT_EQ(convertFilterFactoryBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size(), *def, &sliders),
                  0)
            << c.values;
        EXPECT_EQ(std::string(def->sourceText).substr(15, std::strlen(c.comment)), c.comment) << c.expressions;
        EXPECT_NE(std::string(def->sourceText).substr(15 + std::strlen(c.comment), 2), "//") << c.expressions;
        for (int k = 0; k < kSliderCount; ++k) {
            EXPECT_EQ(sliders.value[k], c.value[k]) << c.values << " slider " << k;
            EXPECT_EQ(sliders.read[k], c.read[k]) << c.expressions << " slider " << k;
            const ControlSlot& slot = def->controls[k];
            if (c.read[k]) {
                EXPECT_EQ(slot.enabled, 1);
                EXPECT_EQ(slot.lo, 0);
                EXPECT_EQ(slot.hi, 255);
                EXPECT_EQ(def->defaultValues[k], c.value[k]);
            } else if (k == 6) {
                EXPECT_EQ(slot.enabled, 0) << "a slider not read stays as it was";
                EXPECT_EQ(slot.lo, -10);
                EXPECT_EQ(def->defaultValues[6], 3);
            }
        }
    }
}

// Import for a run: the sliders read get the file's values, the others keep theirs.
TEST(FilterFactory, ImportSetsTheValuesOfTheSlidersRead) {
    auto state = std::make_unique<FilterState>();
    for (int32_t& v : state->settings.ControlValues) v = 42;
    ASSERT_EQ(ImportFilterFactory(*state, fixture("sliders_crlf.afs").c_str()), 0);
    const int32_t expected[kSliderCount] = {0, 255, 255, 0, 17, 99, 42, 42};
    for (int k = 0; k < kSliderCount; ++k) EXPECT_EQ(state->settings.ControlValues[k], expected[k]) << k;
    EXPECT_EQ(state->definition.controls[6].enabled, 0);

    auto untouched = std::make_unique<FilterState>();
    untouched->settings.ControlValues[0] = 42;
    EXPECT_EQ(ImportFilterFactory(*untouched, fixture("short_header.afs").c_str()), 2);
    EXPECT_EQ(untouched->settings.ControlValues[0], 42);
    EXPECT_EQ(untouched->definition.controls[0].enabled, 0);
}

}  // namespace
}  // namespace tessel
