// The dialog's arithmetic, checked against the worked cases of the dialog
// and preview behaviour.
#include <gtest/gtest.h>

#include "ui/dialog_logic.h"

namespace tessel {
namespace {

TEST(SliderStep, EveryNotificationCodeWithinTheRange) {
    struct Case {
        int code;
        int32_t v, lo, hi;
        int16_t thumb;
        int32_t expected;
    };
    const Case cases[] = {
        {0, 10, 0, 255, 0, 9},
        {0, 0, 0, 255, 0, 0},  // line up stops at lo
        {1, 10, 0, 255, 0, 11},
        {1, 255, 0, 255, 0, 255},  // line down stops at hi
        {2, 100, 0, 255, 0, 69},
        {2, 20, 0, 255, 0, 0},  // page up by (hi - lo) / 8 = 31
        {3, 100, 0, 255, 0, 131},
        {3, 250, 0, 255, 0, 255},  // page down; from 250 it stops at 255
        {4, 1, 0, 255, 77, 77},
        {5, 1, -100, 100, -42, -42},  // thumb positions are signed 16-bit
        {6, 50, -100, 100, 0, -100},
        {7, 50, -100, 100, 0, 100},  // top and bottom
        {8, 50, -100, 100, 9, 50},
        {3, -100, -100, 100, 0, -75},                // other codes; negative step truncates
        {3, 0, INT32_MIN, INT32_MAX, 0, 536870911},  // a range spanning the whole int32
    };
    for (const Case& c : cases)
        EXPECT_EQ(sliderStep(c.code, c.v, c.lo, c.hi, c.thumb), c.expected)
            << "code " << c.code << " from " << c.v << " in " << c.lo << ".." << c.hi;
}

TEST(Clamping, ValuesAndCountsFromStoredFilters) {
    EXPECT_EQ(clampToRange(500, -100, 100), 100);
    EXPECT_EQ(clampToRange(-500, -100, 100), -100);
    EXPECT_EQ(clampToRange(7, -100, 100), 7);
    EXPECT_EQ(clampCount(2, 6), 2);
    EXPECT_EQ(clampCount(99, 6), 6);
    EXPECT_EQ(clampCount(-3, 6), 0);
    EXPECT_EQ(clampCount(INT32_MIN, 6), 0);
}

TEST(Clamping, StoredSliderValuesComeIntoTheShownRange) {
    struct Case {
        int32_t lo, hi, stored, shown;
    };
    const Case cases[] = {
        {0, 255, 1000, 255},       {0, 255, -5, 0},  {0, 255, 100, 100}, {-100000, 100000, -99999, -32768},
        {0, 100000, 40000, 32767},                    // the trackbar's 16-bit positions
        {50, 10, 7, 50},           {50, 10, 60, 50},  // an upside-down range shows lo alone
    };
    for (const Case& c : cases) {
        FilterDefinition def;
        FilterSettings settings;
        for (int k = 0; k < kSliderCount; ++k) def.controls[k] = ControlSlot{{}, 1, 0, 255};
        def.controls[3] = ControlSlot{{}, 1, c.lo, c.hi};
        settings.ControlValues[3] = c.stored;
        settings.ControlValues[kSelectorSlot] = 9999;  // not a slider
        unsigned changed = clampSliderValues(def, settings);
        EXPECT_EQ(settings.ControlValues[3], c.shown) << c.stored << " in " << c.lo << ".." << c.hi;
        EXPECT_EQ(changed, c.stored == c.shown ? 0u : 1u << 3) << c.stored << " in " << c.lo << ".." << c.hi;
        EXPECT_EQ(settings.ControlValues[kSelectorSlot], 9999);
    }
}

TEST(FieldNumber, WholeTextMustBeANumber) {
    struct Case {
        const char* text;
        bool isNumber;
        int32_t value;
    };
    const Case cases[] = {
        {"42", true, 42},
        {"-100", true, -100},
        {"  7", true, 7},
        {"7-100", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"12a", false, 0},
        {"99999999999", true, INT32_MAX},
        {"-99999999999", true, INT32_MIN},
        {"0", true, 0},
    };
    for (const Case& c : cases) {
        int32_t value = 0;
        EXPECT_EQ(parseFieldNumber(c.text, value), c.isNumber) << '"' << c.text << '"';
        if (c.isNumber) {
            EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        }
    }
}

TEST(SelectorEntries, LinesSkippedCharactersAndLimits) {
    EXPECT_EQ(selectorEntries("One\r\nTwo\r\nThree"), (std::vector<std::string>{"One", "Two", "Three"}));
    // Leading blanks and control codes go, empty entries are dropped, a CR at the end ends the last entry.
    EXPECT_EQ(selectorEntries("  \tFirst\r\n\r\n   \r\n\x01Second\r\n"), (std::vector<std::string>{"First", "Second"}));
    // Blanks inside and at the end of an entry stay.
    EXPECT_EQ(selectorEntries("a b \r\n"), (std::vector<std::string>{"a b "}));
    EXPECT_TRUE(selectorEntries("").empty());
    std::string longLine(300, 'x');
    auto entries = selectorEntries(longLine.c_str());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].size(), kListTextLimit);
}

TEST(Zoom, LabelsAndTheFitScale) {
    EXPECT_EQ(zoomLabel(16, 1), "1:16");
    EXPECT_EQ(zoomLabel(1, 2), "1:1");
    EXPECT_EQ(zoomLabel(0, 2), "2:1");
    EXPECT_EQ(zoomLabel(-7, 2), "9:1");
    EXPECT_EQ(zoomLabel(4, 0), "N/A");
    EXPECT_EQ(fitScaleFor(100, 80, 128, 128), 1);
    EXPECT_EQ(fitScaleFor(129, 80, 128, 128), 2);
    EXPECT_EQ(fitScaleFor(1000, 600, 128, 128), 8);
    EXPECT_EQ(fitScaleFor(256, 1000, 128, 128), 8);
}

TEST(Zoom, StepsKeepTheCentreAndStopAtTheLimits) {
    struct Case {
        ZoomState from;
        bool zoomIn, shift;
        int fit, sampling;
        ZoomState expected;
    };
    const Case cases[] = {
        {{4, 0, 0}, true, false, 8, 1, {3, 21, 21}},     // centre 128,128 in image units stays
        {{4, 0, 0}, false, false, 8, 1, {5, -13, -13}},  // zoom out by one
        {{8, 0, 0}, false, false, 8, 1, {8, 0, 0}},      // at fitScale nothing more
        {{4, 0, 0}, false, true, 8, 1, {8, -32, -32}},   // Shift: straight to fitScale
        {{4, 0, 0}, true, true, 8, 1, {1, 192, 192}},    // Shift: straight to 1:1
        {{1, 0, 0}, true, false, 8, 1, {1, 0, 0}},       // integral sampling stops at 1:1
        {{1, 0, 0}, true, false, 8, 2, {0, 64, 64}},     // fractional sampling goes on to 2:1
        {{-8, 0, 0}, true, false, 8, 2, {-8, -4, -4}},   // 10:1 is the end (the centre rounds to 10 pixels)
        {{5, 7, 9}, true, false, 8, 0, {1, 7, 9}},       // without sampling the scale is 1
    };
    for (const Case& c : cases) {
        ZoomState z = zoomStep(c.from, c.zoomIn, c.shift, c.fit, c.sampling, 128, 128);
        EXPECT_EQ(z.scale, c.expected.scale) << "from " << c.from.scale << (c.zoomIn ? " in" : " out");
        EXPECT_EQ(z.scrollX, c.expected.scrollX) << "from " << c.from.scale;
        EXPECT_EQ(z.scrollY, c.expected.scrollY) << "from " << c.from.scale;
    }
}

TEST(ViewGeometry, SmallImagesAreCentredAndScrollStaysInside) {
    // 100 x 80 at scale 1 in 128 x 128: 14 and 24 grey pixels, dragging cannot move it.
    ViewGeometry g = viewGeometry(128, 128, 100, 80, 1, 30, -12);
    EXPECT_EQ(g.offsetX, 14);
    EXPECT_EQ(g.offsetY, 24);
    EXPECT_EQ(g.vw, 99);
    EXPECT_EQ(g.vh, 79);
    EXPECT_EQ(g.scrollX, 0);
    EXPECT_EQ(g.scrollY, 0);
    // Scale 4 on a 1000-pixel-wide image: dragging far right stops with the
    // last column at the view's right edge.
    g = viewGeometry(128, 128, 1000, 1000, 4, 5000, 3);
    EXPECT_EQ(g.offsetX, 0);
    EXPECT_EQ(g.scrollX, 250 - 1 - 127);
    EXPECT_EQ(g.scrollY, 3);
    EXPECT_EQ(previewToImage(g.scrollX + g.vw, 4), 996);
    // Magnified 3:1 (code -1): the scaled width is 3000.
    g = viewGeometry(128, 128, 1000, 1000, -1, 99999, 0);
    EXPECT_EQ(g.scrollX, 3000 - 1 - 127);
}

TEST(Coordinates, PreviewAndImageUnits) {
    EXPECT_EQ(previewToImage(10, 4), 40);
    EXPECT_EQ(previewToImage(10, -1), 3);
    EXPECT_EQ(imageToPreview(41, 4), 10);
    EXPECT_EQ(imageToPreview(3, -1), 9);
    EXPECT_EQ(previewToImage(7, 1), 7);
}

TEST(MetafileFrame, PlaceableHeaderFields) {
    std::vector<uint8_t> file(22, 0);
    const uint8_t header[] = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0xF6, 0xFF, 2, 0, 0x90, 1, 0x2C, 1, 0xA0, 5};
    std::copy(std::begin(header), std::end(header), file.begin());
    MetafileFrame frame{};
    ASSERT_TRUE(readMetafileFrame(file, frame));
    EXPECT_EQ(frame.left, -10);
    EXPECT_EQ(frame.top, 2);
    EXPECT_EQ(frame.right, 400);
    EXPECT_EQ(frame.bottom, 300);
    EXPECT_EQ(frame.unitsPerInch, 1440);
    file.resize(21);
    EXPECT_FALSE(readMetafileFrame(file, frame));
}

TEST(StandaloneFileName, TheNameAsAFileName) {
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"Zedururez", "Zedururez.8bf"},
        {"Warm: glow?", "Warm_ glow_.8bf"},
        {"a/b\\c*d\"e<f>g|h", "a_b_c_d_e_f_g_h.8bf"},
        {"Ends in dots..", "Ends in dots.8bf"},
        {"", "Standalone.8bf"},
        {"...", "Standalone.8bf"},
    };
    for (const auto& c : cases) EXPECT_EQ(standaloneFileName(c.name), c.file) << c.name;
}

}  // namespace
}  // namespace tessel
